// String::FuzzyCompare: the Ratcliff/Obershelp (gestalt pattern matching) similarity.
//
// The matched count is built by the recursive rule: find the longest common run of two ranges,
// count it, and repeat on the parts before and after it. Among runs of the same length the one
// that starts earliest in the first range wins, then the one earliest in the second.
//
// The longest run of a pair of ranges is found by dynamic programming over run ends instead of
// trying every pair of starts: cell (i, j) holds the length of the common run that ends at i in
// the first range and at j in the second. A longest run of length K ending at (i, j) starts at
// (i - K + 1, j - K + 1), so the earliest start pair is the first cell, in row order, that
// reaches the final maximum; keeping the first cell of a row that beats the best so far, and
// replacing the best only by a strictly longer run, yields exactly that cell. Each step costs
// O(n * m) time and O(m) memory; the ranges are kept on an explicit stack, so deep splits cannot
// exhaust the call stack.
#include <VornCore/string.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace VornCore {
namespace {

struct Ranges {
  uint32_t begin1, end1; // half-open range in the first text
  uint32_t begin2, end2; // half-open range in the second text
};

struct Run {
  uint32_t start1, start2, length;
};

// Cell is uint16_t while both texts are shorter than 65536 characters (twice the lanes per
// vector step), uint32_t otherwise. prev and cur hold at least end2 - begin2 + 1 cells.
template <typename Cell>
Run LongestRun(const unsigned char* t1, const unsigned char* t2, const Ranges& r, Cell* prev,
               Cell* cur) {
  const uint32_t width = r.end2 - r.begin2;
  const unsigned char* row2 = t2 + r.begin2;
  std::fill(prev, prev + width + 1, Cell{0});
  cur[0] = 0; // a run cannot continue from before the range
  Run best{0, 0, 0};
  for (uint32_t i = r.begin1; i < r.end1; ++i) {
    const unsigned char c = t1[i];
    Cell rowMax = 0;
    for (uint32_t k = 0; k < width; ++k) {
      // Branch-free (a mask instead of a choice), so that the row runs in vector lanes.
      const auto same = static_cast<Cell>(-static_cast<int>(row2[k] == c));
      const auto length = static_cast<Cell>((prev[k] + 1) & same);
      cur[k + 1] = length;
      rowMax = std::max(rowMax, length);
    }
    if (rowMax > best.length) {
      uint32_t k = 0;
      while (cur[k + 1] != rowMax) ++k;
      best.length = rowMax;
      best.start1 = i + 1 - rowMax;
      best.start2 = r.begin2 + k + 1 - rowMax;
    }
    std::swap(prev, cur);
  }
  return best;
}

template <typename Cell>
uint64_t MatchedCharacters(const unsigned char* t1, uint32_t length1, const unsigned char* t2,
                           uint32_t length2) {
  std::vector<Cell> rows(2 * (std::size_t{length2} + 1));
  Cell* const prev = rows.data();
  Cell* const cur = rows.data() + length2 + 1;
  std::vector<Ranges> pending;
  pending.push_back({0, length1, 0, length2});
  uint64_t matched = 0;
  while (!pending.empty()) {
    const Ranges r = pending.back();
    pending.pop_back();
    if (r.begin1 == r.end1 || r.begin2 == r.end2) continue;
    const Run run = LongestRun(t1, t2, r, prev, cur);
    if (run.length == 0) continue;
    matched += run.length;
    pending.push_back({run.start1 + run.length, r.end1, run.start2 + run.length, r.end2});
    pending.push_back({r.begin1, run.start1, r.begin2, run.start2});
  }
  return matched;
}

} // namespace

uint32_t String::FuzzyCompare(const String& other) const {
  const uint32_t length1 = GetLength();
  const uint32_t length2 = other.GetLength();
  // Two empty texts are identical; the score of identical texts is 100.
  if (length1 == 0 && length2 == 0) return 100;
  if (length1 == 0 || length2 == 0) return 0;
  const auto* t1 = reinterpret_cast<const unsigned char*>(m_text);
  const auto* t2 = reinterpret_cast<const unsigned char*>(other.m_text);
  const uint64_t matched = (length1 <= UINT16_MAX && length2 <= UINT16_MAX)
                               ? MatchedCharacters<uint16_t>(t1, length1, t2, length2)
                               : MatchedCharacters<uint32_t>(t1, length1, t2, length2);
  return static_cast<uint32_t>(200u * matched / (uint64_t{length1} + length2));
}

} // namespace VornCore
