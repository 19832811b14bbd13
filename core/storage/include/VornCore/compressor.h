// CCompressor: one-call compression and decompression of memory blocks in the zlib format
// (RFC 1950: zlib header, deflate stream, Adler-32 check value), for example of the block that
// CIOStorage::Collapse returns before it is written to a file.
//
// Compression is zlib's one-shot compress (default level), so the compressed bytes are zlib's.
// Nothing is kept between calls (the decoder's tables, about 20 KB, are on the caller's stack), so
// every call is re-entrant.
//
// Lengths are in and out: on entry *destinationLength is the capacity of destination; on success
// it becomes the number of bytes written. On failure (destination too small, no memory, a source
// that is not one complete zlib stream, a null or negative argument) the call returns false and
// *destinationLength keeps the capacity passed in. Nothing is logged.
//
// UncompressZIP gives exactly what zlib's uncompress gives, on every source: bytes after a whole
// stream are ignored, and after a failure the destination holds the output decoded before the
// fault, the rest of it untouched. The library decodes the streams every common compressor
// writes itself, about twice as fast as zlib; every other source (damaged or cut, a destination
// too small, a code zlib takes only as a special case or refuses, such as the reserved length and
// distance codes of the fixed Huffman code, a preset dictionary) it hands to zlib's uncompress on
// the same destination, having written only output zlib writes too.
//
// The compressed block does not record the uncompressed size: keep it (or a bound) elsewhere to
// size the destination of UncompressZIP. A destination of the source length plus 0.1 per cent
// plus 12 bytes always holds the compressed form.
#pragma once

#include <VornCore/export.h>

namespace VornCore {

class VORN_CORE_API CCompressor {
public:
  CCompressor() {}

  static bool CompressZIP(char* destination, int* destinationLength, const char* source,
                          int sourceLength);
  static bool CompressZIP(unsigned char* destination, int* destinationLength,
                          const unsigned char* source, int sourceLength);

  static bool UncompressZIP(char* destination, int* destinationLength, const char* source,
                            int sourceLength);
  static bool UncompressZIP(unsigned char* destination, int* destinationLength,
                            const unsigned char* source, int sourceLength);
};

} // namespace VornCore
