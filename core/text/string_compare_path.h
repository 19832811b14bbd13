// The scans behind String::Compare, inside the library only.
//
// On x86-64 the comparison looks for the deciding byte a granule (32 bytes) at a time, with AVX2
// where the processor has it and with SSE2 otherwise; other builds go byte by byte. Every path
// gives the result of the byte-by-byte rule.
#pragma once

namespace VornCore {
namespace detail {

// The scans a comparison can use. Until the library's initialisation has picked the best one, a
// comparison uses SSE2 (bytes where SSE2 is missing).
enum class ComparePath { kSse2, kAvx2, kBytes };

// The path that the build and the processor allow at best, chosen when the library loads.
ComparePath DetectedComparePath();

// Test seam: every later comparison takes path, so that each path can be run on a host that
// would choose another. False, and nothing changed, when the build or the processor lacks it
// (kBytes is always there). SetComparePathForTesting(DetectedComparePath()) goes back. The test
// programs link the library's static build, so neither function is exported: this header is not
// installed and they are no part of the library's interface.
bool SetComparePathForTesting(ComparePath path);

} // namespace detail
} // namespace VornCore
