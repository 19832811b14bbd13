// A zlib stream of one block of the fixed Huffman code, written symbol by symbol, so that it may
// hold the codes the format reserves (length symbols 286 and 287, distance codes 30 and 31). The
// Adler-32 is that of the bytes a lenient decoder would give (286 and 287 read as 258, 30 and 31 as
// 24577), so only the reserved codes can make a strict decoder refuse the stream.
#pragma once

#include "support/deflate_bit_writer.h"

#include <cstddef>
#include <vector>

namespace VornTest {

class FixedHuffmanBlock {
public:
  using Bytes = std::vector<unsigned char>;

  FixedHuffmanBlock() {
    m_bits.Bits(1, 1); // the final block
    m_bits.Bits(1, 2); // of the fixed code
  }

  void Literal(unsigned char byte) {
    Symbol(byte);
    m_plain.push_back(byte);
  }
  // A match of length symbol 257..287 and distance code 0..31, their extra bits all zero: the
  // base length and distance of the codes.
  void Match(int lengthSymbol, int distanceCode) {
    Symbol(lengthSymbol);
    m_bits.Bits(0, kLengthExtra[lengthSymbol - 257]);
    m_bits.Code(static_cast<unsigned>(distanceCode), 5);
    m_bits.Bits(0, kDistanceExtra[distanceCode]);
    const size_t distance = static_cast<size_t>(kDistanceBase[distanceCode]);
    for (int i = 0; i < kLengthBase[lengthSymbol - 257]; ++i)
      m_plain.push_back(distance <= m_plain.size() ? m_plain[m_plain.size() - distance] : 0);
  }
  Bytes Finish() {
    Symbol(256);
    return m_bits.Finish(m_plain);
  }

private:
  static constexpr int kLengthBase[31] = {3,  4,   5,   6,   7,   8,   9,   10,  11, 13, 15,
                                          17, 19,  23,  27,  31,  35,  43,  51,  59, 67, 83,
                                          99, 115, 131, 163, 195, 227, 258, 258, 258};
  static constexpr int kLengthExtra[31] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                           3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 0, 0};
  static constexpr int kDistanceBase[32] = {1,    2,    3,    4,     5,     7,     9,     13,
                                            17,   25,   33,   49,    65,    97,    129,   193,
                                            257,  385,  513,  769,   1025,  1537,  2049,  3073,
                                            4097, 6145, 8193, 12289, 16385, 24577, 24577, 24577};
  static constexpr int kDistanceExtra[32] = {0,  0,  0,  0,  1,  1,  2,  2,  3,  3, 4,
                                             4,  5,  5,  6,  6,  7,  7,  8,  8,  9, 9,
                                             10, 10, 11, 11, 12, 12, 13, 13, 13, 13};

  void Symbol(int symbol) {
    if (symbol < 144)
      m_bits.Code(0x30u + static_cast<unsigned>(symbol), 8);
    else if (symbol < 256)
      m_bits.Code(0x190u + static_cast<unsigned>(symbol - 144), 9);
    else if (symbol < 280)
      m_bits.Code(static_cast<unsigned>(symbol - 256), 7);
    else
      m_bits.Code(0xc0u + static_cast<unsigned>(symbol - 280), 8);
  }

  DeflateBitWriter m_bits;
  Bytes m_plain;
};

} // namespace VornTest
