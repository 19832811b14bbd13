// The library's own decoder of zlib streams (RFC 1950 around RFC 1951), which UncompressZIP tries
// before zlib's.
//
// It decodes the streams that every common compressor writes, and it decodes them as zlib's
// inflate does, byte for byte. For anything else (a damaged or cut stream, a destination too
// small, a Huffman code zlib accepts only as a special case, a preset dictionary) it stops and
// hands the stream over: by then it has written only bytes that zlib writes too, in the same
// places and with the same values, and nothing past them. So zlib's uncompress, run on the same
// destination after a hand-over, leaves it exactly as it would have left it alone.
#pragma once

#include <cstddef>

namespace VornCore {
namespace detail {

enum class InflateOutcome {
  kDecoded,    // the whole stream decoded and its check value matched
  kHandedOver, // zlib's decoder must finish (or refuse) this stream
};

// Decodes the zlib stream at source into destination, of capacity bytes. On kDecoded *written
// is the decoded length; bytes of the source after the stream are ignored, as zlib ignores
// them. Not exported (the test programs link the static build).
InflateOutcome InflateCommonStream(unsigned char* destination, std::size_t capacity,
                                   const unsigned char* source, std::size_t sourceLength,
                                   std::size_t* written);

} // namespace detail
} // namespace VornCore
