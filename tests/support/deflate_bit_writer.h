// The bits of a zlib stream written by hand, for tests that need blocks no compressor writes: the
// zlib header, bits packed from the low end of each byte, Huffman codes first bit first, and at
// the end the Adler-32 of the bytes the stream stands for.
#pragma once

#include <zlib.h>

#include <vector>

namespace VornTest {

class DeflateBitWriter {
public:
  using Bytes = std::vector<unsigned char>;

  DeflateBitWriter() : m_stream{0x78, 0x9c} {}

  void Bits(unsigned value, int count) {
    for (int i = 0; i < count; ++i) {
      m_pending |= ((value >> i) & 1u) << m_used;
      if (++m_used == 8) {
        m_stream.push_back(static_cast<unsigned char>(m_pending));
        m_pending = 0;
        m_used = 0;
      }
    }
  }
  void Code(unsigned code, int length) {
    for (int i = length - 1; i >= 0; --i) Bits(code >> i, 1);
  }
  // The stream, its last byte filled up with zero bits, closed by the check value of plain.
  Bytes Finish(const Bytes& plain) {
    Bytes stream = m_stream;
    if (m_used != 0) stream.push_back(static_cast<unsigned char>(m_pending));
    const uLong adler = adler32(1, plain.data(), static_cast<uInt>(plain.size()));
    for (int shift = 24; shift >= 0; shift -= 8)
      stream.push_back(static_cast<unsigned char>(adler >> shift));
    return stream;
  }

private:
  Bytes m_stream;
  unsigned m_pending = 0;
  int m_used = 0;
};

} // namespace VornTest
