// CCompressor::UncompressZIP of the input into destinations whose sizes the input gives, checked
// against zlib's own uncompress; what it gives back is compressed again (also into a destination
// of the input's size) and must come back unchanged.
//
// Input: bytes 0-2 the destination capacity (23 bits little-endian, shifted down by 8 unless bit
// 0 of byte 3 is set; bit 7 of byte 2 makes it negative instead), bits 1-7 of byte 3 the capacity
// for the second compression, byte 4 the mode, byte 5 a damage, then the source. With bit 0 of the
// mode set the source is first compressed by zlib (so that most streams are whole), then cut short
// by bits 1-7 of the mode in bytes, and one bit of it at the position byte 5 gives is flipped
// (none for 0). Every destination is a block of exactly its capacity, so a write past it is an
// overrun.
#include "fuzz_support.h"

#include <VornCore/compressor.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using VornCore::CCompressor;

namespace {

// A block of exactly size bytes (a vector may keep spare room behind its end).
std::unique_ptr<unsigned char[]> Exact(size_t size) {
  return std::unique_ptr<unsigned char[]>(new unsigned char[size == 0 ? 1 : size]);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  VornFuzz::QuietLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  const bool negative = (data[2] & 0x80) != 0;
  // Mostly up to 32 KiB; when bit 0 of byte 3 is set, up to 8 MiB.
  const int capacity = static_cast<int>(data[0] | (data[1] << 8) | ((data[2] & 0x7f) << 16)) >>
                       ((data[3] & 1) != 0 ? 0 : 8);
  const int smallCapacity = data[3] >> 1;
  const uint8_t* source = data + 6;
  int sourceLength = static_cast<int>(size - 6);
  std::unique_ptr<unsigned char[]> damaged;
  if ((data[4] & 1) != 0) {
    std::vector<unsigned char> stream(compressBound(static_cast<uLong>(sourceLength)));
    uLongf streamLength = stream.size();
    if (compress(stream.data(), &streamLength, source, static_cast<uLong>(sourceLength)) != Z_OK)
      std::abort();
    streamLength -= std::min<uLongf>(streamLength, data[4] >> 1);
    if (data[5] != 0 && streamLength != 0)
      stream[data[5] % streamLength] ^= static_cast<unsigned char>(1u << (data[5] & 7));
    // A block of the exact size, so that a read past the stream is an overrun too.
    damaged = Exact(streamLength);
    if (streamLength != 0) std::memcpy(damaged.get(), stream.data(), streamLength);
    source = damaged.get();
    sourceLength = static_cast<int>(streamLength);
  }

  if (negative) {
    unsigned char one[1];
    int length = -capacity - 1;
    VORN_FUZZ_CHECK(!CCompressor::UncompressZIP(one, &length, source, sourceLength));
    VORN_FUZZ_CHECK(length == -capacity - 1);
    return 0;
  }

  auto destination = Exact(static_cast<size_t>(capacity));
  int length = capacity;
  const bool ok = CCompressor::UncompressZIP(destination.get(), &length, source, sourceLength);

  // zlib itself, into a destination of the same capacity.
  auto truth = Exact(static_cast<size_t>(capacity));
  uLongf truthLength = static_cast<uLongf>(capacity);
  const bool truthOk =
      uncompress(truth.get(), &truthLength, source, static_cast<uLong>(sourceLength)) == Z_OK;
  VORN_FUZZ_CHECK(ok == truthOk);
  if (!ok) {
    VORN_FUZZ_CHECK(length == capacity);
    return 0;
  }
  VORN_FUZZ_CHECK(static_cast<uLongf>(length) == truthLength && length <= capacity);
  VORN_FUZZ_CHECK(length == 0 || std::memcmp(destination.get(), truth.get(), length) == 0);

  // The char overload gives the same.
  auto chars = Exact(static_cast<size_t>(capacity));
  int charLength = capacity;
  VORN_FUZZ_CHECK(CCompressor::UncompressZIP(reinterpret_cast<char*>(chars.get()), &charLength,
                                             reinterpret_cast<const char*>(source), sourceLength));
  VORN_FUZZ_CHECK(charLength == length &&
                  (length == 0 || std::memcmp(chars.get(), destination.get(), length) == 0));

  // Compressed again with room enough, and back.
  const auto bound = static_cast<int>(compressBound(static_cast<uLong>(length)));
  auto packed = Exact(static_cast<size_t>(bound));
  int packedLength = bound;
  VORN_FUZZ_CHECK(CCompressor::CompressZIP(packed.get(), &packedLength, destination.get(), length));
  VORN_FUZZ_CHECK(packedLength > 2 && packed[0] == 120 && packed[1] == 156);
  auto back = Exact(static_cast<size_t>(length));
  int backLength = length;
  VORN_FUZZ_CHECK(CCompressor::UncompressZIP(back.get(), &backLength, packed.get(), packedLength));
  VORN_FUZZ_CHECK(backLength == length &&
                  (length == 0 || std::memcmp(back.get(), destination.get(), length) == 0));

  // Into a destination of the input's size: whole, or refused with the capacity kept.
  auto small = Exact(static_cast<size_t>(smallCapacity));
  int smallLength = smallCapacity;
  if (CCompressor::CompressZIP(small.get(), &smallLength, destination.get(), length)) {
    VORN_FUZZ_CHECK(smallLength == packedLength && smallLength <= smallCapacity);
    VORN_FUZZ_CHECK(std::memcmp(small.get(), packed.get(), smallLength) == 0);
  } else {
    VORN_FUZZ_CHECK(smallLength == smallCapacity && smallCapacity < packedLength);
  }
  return 0;
}
