// CCompressor::UncompressZIP beside zlib's uncompress on the same source and a destination of the
// same capacity and the same prior content: the result, the length and every byte of the
// destination must agree, failures included (zlib leaves the output decoded before a fault in the
// destination). Any faster decoder put behind UncompressZIP has to pass this.
//
// Input: bytes 0-1 the capacity (little-endian), byte 2 the mode, byte 3 a parameter, then the
// payload. Mode % 3:
//   0  the payload is the source as it is;
//   1  the payload compressed by zlib at level (mode / 3) % 10 with the strategy bits 5-7 of the
//      mode pick (default, filtered, Huffman only, run lengths, fixed code), then cut short by the
//      parameter's low nibble in bytes, one bit flipped at a place the parameter's high nibble
//      picks (none for 0); with bit 4 of the mode set, up to 9 of the payload's first bytes
//      follow the stream;
//   2  one block of the fixed Huffman code built from the payload, two bytes a symbol: literals
//      and matches whose length symbol (257-287) and distance code (0-31) may be the reserved ones,
//      closed by a correct Adler-32 of the bytes a lenient decoder would give.
#include "fuzz_support.h"
#include "support/fixed_huffman_block.h"

#include <VornCore/compressor.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using VornCore::CCompressor;
using Bytes = std::vector<unsigned char>;

namespace {

// A block of exactly size bytes filled with a pattern, so a write past it is an overrun and a
// byte left unwritten is seen.
std::unique_ptr<unsigned char[]> Filled(size_t size) {
  std::unique_ptr<unsigned char[]> block(new unsigned char[size == 0 ? 1 : size]);
  for (size_t i = 0; i < (size == 0 ? 1 : size); ++i)
    block[i] = static_cast<unsigned char>(0x5a ^ i);
  return block;
}

Bytes Source(int mode, unsigned parameter, const uint8_t* payload, size_t size) {
  if (mode % 3 == 0) return Bytes(payload, payload + size);
  if (mode % 3 == 1) {
    static const int kStrategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE,
                                      Z_FIXED};
    z_stream z{};
    if (deflateInit2(&z, (mode / 3) % 10, Z_DEFLATED, 15, 8, kStrategies[(mode >> 5) % 5]) != Z_OK)
      std::abort();
    Bytes stream(deflateBound(&z, static_cast<uLong>(size)));
    z.next_in = const_cast<Bytef*>(payload);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = stream.data();
    z.avail_out = static_cast<uInt>(stream.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
    const uLongf length = z.total_out;
    deflateEnd(&z);
    stream.resize(length - std::min<uLongf>(length, parameter & 15));
    if ((parameter >> 4) != 0 && !stream.empty())
      stream[((parameter >> 4) * 7919u) % stream.size()] ^=
          static_cast<unsigned char>(1u << (parameter & 7));
    if ((mode & 0x10) != 0)
      stream.insert(stream.end(), payload, payload + std::min<size_t>(size, 9));
    return stream;
  }
  VornTest::FixedHuffmanBlock writer;
  for (size_t i = 0; i + 1 < size; i += 2) {
    if ((payload[i] & 0x80) == 0) {
      writer.Literal(payload[i + 1]);
    } else {
      writer.Match(257 + (payload[i] & 0x7f) % 31, payload[i + 1] % 32);
    }
  }
  return writer.Finish();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  VornFuzz::QuietLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > 65536) return 0;
  const int capacity = data[0] | (data[1] << 8);
  const Bytes stream = Source(data[2], data[3], data + 4, size - 4);
  // The source in a block of its exact size, so that a read past it is an overrun.
  auto source = Filled(stream.size());
  if (!stream.empty()) std::memcpy(source.get(), stream.data(), stream.size());
  const int sourceLength = static_cast<int>(stream.size());

  auto ours = Filled(static_cast<size_t>(capacity));
  int ourLength = capacity;
  const bool ourOk = CCompressor::UncompressZIP(ours.get(), &ourLength, source.get(), sourceLength);

  auto truth = Filled(static_cast<size_t>(capacity));
  uLongf truthLength = static_cast<uLongf>(capacity);
  const bool truthOk =
      uncompress(truth.get(), &truthLength, source.get(), static_cast<uLong>(sourceLength)) == Z_OK;

  VORN_FUZZ_CHECK(ourOk == truthOk);
  VORN_FUZZ_CHECK(ourLength == (truthOk ? static_cast<int>(truthLength) : capacity));
  VORN_FUZZ_CHECK(std::memcmp(ours.get(), truth.get(), capacity == 0 ? 1 : capacity) == 0);
  return 0;
}
