// CCompressor over zlib's one-shot functions. UncompressZIP first runs the library's own decoder,
// which finishes the common streams faster; whatever it hands over goes to zlib's uncompress on
// the same destination, so what UncompressZIP accepts, refuses and leaves in the destination is
// zlib's, see compressor.h.
#include <VornCore/compressor.h>

#include "inflate.h"

#include <zlib.h>

namespace VornCore {
namespace {

using OneShot = int (*)(Bytef*, uLongf*, const Bytef*, uLong);

// The four steps both operations share: capacity in, zlib's call, size out only on success. A
// null pointer is refused whatever the length; an empty block has an address all the same.
bool Run(OneShot call, unsigned char* destination, int* destinationLength,
         const unsigned char* source, int sourceLength) {
  if (destination == nullptr || destinationLength == nullptr || source == nullptr ||
      *destinationLength < 0 || sourceLength < 0)
    return false;
  uLongf length = static_cast<uLongf>(*destinationLength);
  if (call(destination, &length, source, static_cast<uLong>(sourceLength)) != Z_OK) return false;
  *destinationLength = static_cast<int>(length);
  return true;
}

int Compress(Bytef* destination, uLongf* length, const Bytef* source, uLong sourceLength) {
  return compress(destination, length, source, sourceLength);
}

int Uncompress(Bytef* destination, uLongf* length, const Bytef* source, uLong sourceLength) {
  std::size_t written = 0;
  if (detail::InflateCommonStream(destination, *length, source, sourceLength, &written) ==
      detail::InflateOutcome::kDecoded) {
    *length = static_cast<uLongf>(written);
    return Z_OK;
  }
  return uncompress(destination, length, source, sourceLength);
}

const unsigned char* Bytes(const char* p) { return reinterpret_cast<const unsigned char*>(p); }
unsigned char* Bytes(char* p) { return reinterpret_cast<unsigned char*>(p); }

} // namespace

bool CCompressor::CompressZIP(unsigned char* destination, int* destinationLength,
                              const unsigned char* source, int sourceLength) {
  return Run(&Compress, destination, destinationLength, source, sourceLength);
}

bool CCompressor::CompressZIP(char* destination, int* destinationLength, const char* source,
                              int sourceLength) {
  return Run(&Compress, Bytes(destination), destinationLength, Bytes(source), sourceLength);
}

bool CCompressor::UncompressZIP(unsigned char* destination, int* destinationLength,
                                const unsigned char* source, int sourceLength) {
  return Run(&Uncompress, destination, destinationLength, source, sourceLength);
}

bool CCompressor::UncompressZIP(char* destination, int* destinationLength, const char* source,
                                int sourceLength) {
  return Run(&Uncompress, Bytes(destination), destinationLength, Bytes(source), sourceLength);
}

} // namespace VornCore
