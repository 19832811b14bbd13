// The scans behind String::Compare and String::Find, inside the library only.
//
// On x86-64 the comparison looks for the deciding byte a granule (32 bytes) at a time, with AVX2
// where the processor has it and with SSE2 otherwise, and the searches read 16 bytes at a time
// with SSE2; other builds compare byte by byte and search with memchr and memcmp. Every path gives
// the result of the byte-by-byte rule.
#pragma once

namespace VornCore {
namespace detail {

// The scans a comparison can use. Until the library's initialisation has picked the best one, a
// comparison uses SSE2 (bytes where SSE2 is missing).
enum class ComparePath { kSse2, kAvx2, kBytes };

// The path that the build and the processor allow at best, chosen when the library loads.
ComparePath DetectedComparePath();

// Test seam: every later comparison takes path, and every later search the SSE2 scans for kAvx2
// and kSse2 or memchr and memcmp for kBytes, so that each path can be run on a host that would
// choose another. False, and nothing changed, when the build or the processor lacks it
// (kBytes is always there). SetComparePathForTesting(DetectedComparePath()) goes back. The test
// programs link the library's static build, so none of these functions is exported: this header is
// not installed and they are no part of the library's interface.
bool SetComparePathForTesting(ComparePath path);

// Makes the searches follow path (see above); called by SetComparePathForTesting.
void SelectSearchPath(ComparePath path);

} // namespace detail
} // namespace VornCore
