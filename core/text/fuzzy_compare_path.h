// The matched count behind String::FuzzyCompare, inside the library only.
//
// Three searches find the longest common run of a pair of ranges: the cuts of the long maximal
// runs found up front, and for ranges without one dynamic programming or a suffix automaton. All
// give the same run.
#pragma once

#include <cstdint>

namespace VornCore {
namespace detail {

enum class FuzzySearch {
  kBySize,         // long runs when the texts are large enough to gain and repeat little enough
                   // to keep the search linear; what FuzzyCompare uses
  kLongRunsAlways, // long runs whatever the texts' size and repetition (no budgets)
  kShortRunsOnly,  // dynamic programming for every pair of ranges
  kAutomatonOnly,  // a suffix automaton of the second range for every pair of ranges
};

// The number of matched characters of the gestalt rule for t1[0, length1) against
// t2[0, length2). Not exported (the test programs link the static build): this header is not
// installed and the function is no part of the library's interface.
uint64_t FuzzyMatchedCharacters(const unsigned char* t1, uint32_t length1, const unsigned char* t2,
                                uint32_t length2, FuzzySearch search);

} // namespace detail
} // namespace VornCore
