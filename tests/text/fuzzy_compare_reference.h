// The gestalt matching rule as written, kept beside the fast String::FuzzyCompare to check it
// (tests) and to time it (benchmarks): try every start pair, the first text's start in the outer
// loop and the second's in the inner one, replace the best only by a strictly longer run, then
// count the parts after and before the run the same way. Cubic per step and obviously right.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace VornTest {

inline uint64_t ReferenceMatched(const std::string& a, std::size_t a0, std::size_t a1,
                                 const std::string& b, std::size_t b0, std::size_t b1) {
  if (a0 >= a1 || b0 >= b1) return 0;
  std::size_t bestLength = 0, bestA = 0, bestB = 0;
  // A start with no more than bestLength characters left cannot give a longer run.
  for (std::size_t i = a0; i + bestLength < a1; ++i) {
    for (std::size_t j = b0; j + bestLength < b1; ++j) {
      std::size_t k = 0;
      while (i + k < a1 && j + k < b1 && a[i + k] == b[j + k]) ++k;
      if (k > bestLength) {
        bestLength = k;
        bestA = i;
        bestB = j;
      }
    }
  }
  if (bestLength == 0) return 0;
  return bestLength + ReferenceMatched(a, bestA + bestLength, a1, b, bestB + bestLength, b1) +
         ReferenceMatched(a, a0, bestA, b, b0, bestB);
}

// Two empty texts are identical and score 100.
inline uint32_t ReferenceScore(const std::string& a, const std::string& b) {
  if (a.empty() && b.empty()) return 100;
  const uint64_t matched = ReferenceMatched(a, 0, a.size(), b, 0, b.size());
  return static_cast<uint32_t>(200 * matched / (a.size() + b.size()));
}

} // namespace VornTest
