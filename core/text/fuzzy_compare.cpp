// String::FuzzyCompare: the Ratcliff/Obershelp (gestalt pattern matching) similarity.
//
// The matched count is built by the recursive rule: find the longest common run of two ranges,
// count it, and repeat on the parts before and after it. Among runs of the same length the one
// that starts earliest in the first range wins, then the one earliest in the second.
//
// The longest run of a pair of ranges (a box) is found in one of two ways:
//
// - Long runs. Every common run lies on one diagonal (second position minus first) inside a
//   maximal run, one that can be extended neither left nor right in the whole texts. The maximal
//   runs of at least kSeedLength characters are found once, up front, from an index of the
//   second text's kSeedLength-grams. Cut to a box, such a run is a common run of the box; a run
//   of the box that cannot be extended inside the box is exactly the cut of the maximal run
//   around it. So when any maximal run keeps at least kSeedLength characters inside the box, the
//   longest cut is the box's longest run, and among equally long cuts the earliest start pair is
//   the rule's choice. Each box keeps the list of maximal runs whose cut is that long; the list
//   of a part is taken from the list of its box, because the part lies inside the box. No run
//   can reach into both parts: it would pass the chosen run's corner and be longer than it.
//
// - Short runs. A box whose list is empty has no common run of kSeedLength characters. A small
//   box is searched by dynamic programming over run ends: cell (i, j) holds the length of the
//   common run that ends at i in the first range and at j in the second. A longest run of length
//   K ending at (i, j) starts at (i - K + 1, j - K + 1), so the earliest start pair is the first
//   cell, in row order, that reaches the final maximum; keeping the first cell of a row that
//   beats the best so far, and replacing the best only by a strictly longer run, yields exactly
//   that cell. O(n * m) time and O(m) memory, in vector lanes. A large box is searched with a
//   suffix automaton of its second range, through which the first range is streamed: O(n + m)
//   time and memory. The first position of the first range where the longest run ends gives the
//   earliest start there, and the earliest end of that run in the second range, which the
//   automaton keeps per state, the earliest start there. In texts that share much, boxes without
//   long runs are the small gaps between them.
//
// Texts with very many repeated kSeedLength-grams (long runs of one character, short periods)
// would make the index quadratic; past a work and a size budget the long-run search is dropped
// and every box takes one of the short-run searches, so time stays linear per box and memory
// linear. The boxes are kept on an explicit stack, so deep splits cannot exhaust the call stack.
#include <VornCore/string.h>

#include "fuzzy_compare_path.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace VornCore {
namespace {

// Long enough that natural texts repeat few grams by chance, short enough that the gaps left to
// the dynamic programming between shared passages stay small. Equal to the width of one load.
constexpr uint32_t kSeedLength = 8;

// Below this many cells the dynamic programming costs less than building the index.
constexpr uint64_t kSmallArea = 1u << 14;

// A box without long runs takes the suffix automaton (linear in the box's sides) rather than the
// dynamic programming (its area, in vector lanes) past this many cells per character.
constexpr uint64_t kAutomatonCellsPerCharacter = 256;

// The automaton numbers its states (two per character at most) in 32 bits and needs up to about
// 200 bytes per character; longer ranges take the dynamic programming.
constexpr uint64_t kAutomatonLimit = std::min<uint64_t>(uint64_t{1} << 30, SIZE_MAX / 256);

// Budgets of the long-run search, per character of the two texts: grams compared plus characters
// extended (time), and maximal runs kept (memory).
constexpr uint64_t kWorkPerCharacter = 32;
constexpr uint64_t kRunsPerCharacter = 1;

struct Run {
  uint32_t start1, start2, length;
};

struct Box {
  uint32_t begin1, end1; // half-open range in the first text
  uint32_t begin2, end2; // half-open range in the second text
  uint32_t firstRun;     // the box's maximal runs: runs[firstRun, firstRun + runCount)
  uint32_t runCount;
};

uint64_t LoadGram(const unsigned char* text) {
  uint64_t gram;
  std::memcpy(&gram, text, sizeof gram);
  return gram;
}

// The part of a maximal run that lies inside the box; length 0 when none does.
Run CutToBox(const Run& run, const Box& box) {
  uint32_t from = 0;
  if (box.begin1 > run.start1) from = box.begin1 - run.start1;
  if (box.begin2 > run.start2) from = std::max(from, box.begin2 - run.start2);
  uint32_t to = run.length;
  to = std::min(to, box.end1 > run.start1 ? box.end1 - run.start1 : 0u);
  to = std::min(to, box.end2 > run.start2 ? box.end2 - run.start2 : 0u);
  if (to <= from) return {0, 0, 0};
  return {run.start1 + from, run.start2 + from, to - from};
}

// Appends every maximal common run of at least kSeedLength characters to runs. False (runs
// then incomplete) when the texts repeat so much that the budgets are exceeded.
bool FindLongRuns(const unsigned char* t1, uint32_t length1, const unsigned char* t2,
                  uint32_t length2, bool budgeted, std::vector<Run>& runs) {
  if (length1 < kSeedLength || length2 < kSeedLength) return true;
  const uint64_t characters = uint64_t{length1} + length2;
  uint64_t workLeft = budgeted ? kWorkPerCharacter * characters : UINT64_MAX;
  // The box lists count runs in 32 bits.
  const uint64_t maxRuns =
      std::min<uint64_t>(budgeted ? kRunsPerCharacter * characters : UINT64_MAX, UINT32_MAX);

  // Open addressing from gram to the first of its starts in the second text; the later starts
  // of the same gram follow through nextStart, in increasing order. A slot keeps 32 bits of the
  // gram's hash beside the start, and the gram itself is read back from the second text, so the
  // table costs 8 bytes a slot. Lookups are prefetched a few grams ahead: the table outgrows the
  // caches long before the texts do, and each gram would otherwise wait for its own miss.
  constexpr uint32_t kNone = UINT32_MAX;
  const uint32_t grams2 = length2 - kSeedLength + 1;
  struct Slot {
    uint32_t check;
    uint32_t firstStart;
  };
  unsigned bits = 1;
  while ((uint64_t{1} << bits) < 2 * uint64_t{grams2}) ++bits;
  if ((uint64_t{1} << bits) > SIZE_MAX / sizeof(Slot)) return false; // beyond the address space
  const std::size_t mask = (std::size_t{1} << bits) - 1;
  std::vector<Slot> table(mask + 1, Slot{0, kNone});
  std::vector<uint32_t> nextStart(grams2);
  auto hashOf = [](uint64_t gram) { return gram * 0x9E3779B97F4A7C15u; };
  auto homeOf = [bits](uint64_t hash) { return static_cast<std::size_t>(hash >> (64 - bits)); };
  // All of the gram's bits take part in the check, so that grams rarely pass it by chance.
  auto checkOf = [](uint64_t hash) { return static_cast<uint32_t>(hash ^ (hash >> 32)); };
  auto slotOf = [&table, mask, t2, &homeOf, &checkOf](uint64_t gram, uint64_t hash) -> Slot& {
    const uint32_t check = checkOf(hash);
    std::size_t slot = homeOf(hash);
    while (table[slot].firstStart != kNone &&
           (table[slot].check != check || LoadGram(t2 + table[slot].firstStart) != gram)) {
      slot = (slot + 1) & mask;
    }
    return table[slot];
  };
  // A table that fits the first-level cache gains nothing from reading ahead.
  constexpr uint32_t kAhead = 16;
  const bool readAhead = table.size() * sizeof(Slot) > (std::size_t{1} << 16);
  for (uint32_t j = grams2; j-- > 0;) {
    if (readAhead && j >= kAhead)
      __builtin_prefetch(&table[homeOf(hashOf(LoadGram(t2 + j - kAhead)))], 1);
    const uint64_t gram = LoadGram(t2 + j);
    const uint64_t hash = hashOf(gram);
    Slot& slot = slotOf(gram, hash);
    slot.check = checkOf(hash);
    nextStart[j] = slot.firstStart;
    slot.firstStart = j;
  }

  const uint32_t grams1 = length1 - kSeedLength + 1;
  for (uint32_t i = 0; i < grams1; ++i) {
    if (readAhead && i + kAhead < grams1)
      __builtin_prefetch(&table[homeOf(hashOf(LoadGram(t1 + i + kAhead)))]);
    const uint64_t gram = LoadGram(t1 + i);
    for (uint32_t j = slotOf(gram, hashOf(gram)).firstStart; j != kNone; j = nextStart[j]) {
      if (workLeft == 0) return false;
      --workLeft;
      // Only a run that cannot be extended to the left starts a maximal run.
      if (i > 0 && j > 0 && t1[i - 1] == t2[j - 1]) continue;
      uint32_t length = kSeedLength;
      while (i + length < length1 && j + length < length2 && t1[i + length] == t2[j + length]) {
        ++length;
      }
      const uint32_t extended = length - kSeedLength;
      if (extended >= workLeft || runs.size() >= maxRuns) return false;
      workLeft -= extended;
      runs.push_back({i, j, length});
    }
  }
  return true;
}

// Cell is uint16_t while both texts are shorter than 65536 characters (twice the lanes per
// vector step), uint32_t otherwise. prev and cur hold at least end2 - begin2 + 1 cells.
template <typename Cell>
Run LongestRun(const unsigned char* t1, const unsigned char* t2, const Box& r, Cell* prev,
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

// The suffix automaton of a range of the second text: each substring of the range is a path of
// transitions from the root, and each state stands for the substrings that end at the same set
// of positions in the range. Built in time linear in the range (amortised, expected), then the
// first range is streamed through it, which keeps at every position the longest common run that
// ends there. Transitions live in one hash table, so memory is linear in the range whatever the
// alphabet; each state lists its transition characters, for copying when a state is split.
class RangeAutomaton {
public:
  Run LongestRun(const unsigned char* t1, const unsigned char* t2, const Box& box) {
    Build(t2, box.begin2, box.end2);
    // After each step t1[i + 1 - length, i] is the longest run ending at i that also occurs in
    // the second range, and it belongs to state, so its first occurrence there ends at firstEnd.
    uint32_t state = 0, length = 0;
    Run best{0, 0, 0};
    uint32_t bestState = 0;
    for (uint32_t i = box.begin1; i < box.end1; ++i) {
      const unsigned char c = t1[i];
      uint32_t next = Find(state, c);
      while (next == kNone && state != 0) {
        state = m_states[state].link;
        length = m_states[state].length;
        next = Find(state, c);
      }
      if (next == kNone) continue; // c is nowhere in the range: state is the root, length 0
      state = next;
      ++length;
      // Only a strictly longer run replaces the best, so the earliest start in t1 stays.
      if (length > best.length) {
        best.length = length;
        best.start1 = i + 1 - length;
        bestState = state;
      }
    }
    if (best.length > 0) best.start2 = m_states[bestState].firstEnd + 1 - best.length;
    return best;
  }

private:
  static constexpr uint32_t kNone = UINT32_MAX;
  static constexpr uint64_t kFree = UINT64_MAX;

  struct State {
    uint32_t length;    // of the longest substring of the state
    uint32_t link;      // the state of the longest suffix that ends at more positions
    uint32_t firstEnd;  // the earliest position where the state's substrings end
    uint32_t firstEdge; // the state's transition characters, through Edge::next
  };
  struct Edge {
    uint32_t next;
    unsigned char c;
  };
  struct Slot {
    uint64_t key; // state * 256 + character, kFree when unused
    uint32_t target;
  };

  void Build(const unsigned char* t2, uint32_t begin, uint32_t end) {
    const std::size_t size = end - begin;
    // A range of m characters makes at most 2m states and 3m transitions; the table stays at
    // most three quarters full.
    unsigned bits = 2;
    while ((std::size_t{1} << bits) < 4 * size + 4) ++bits;
    m_shift = 64 - bits;
    m_mask = (std::size_t{1} << bits) - 1;
    m_slots.assign(m_mask + 1, Slot{kFree, 0});
    m_edges.clear();
    m_states.clear();
    m_states.reserve(2 * size + 1);
    m_states.push_back({0, kNone, 0, kNone});
    uint32_t last = 0;
    for (uint32_t p = begin; p < end; ++p) {
      const unsigned char c = t2[p];
      const auto current = static_cast<uint32_t>(m_states.size());
      m_states.push_back({m_states[last].length + 1, 0, p, kNone});
      uint32_t state = last;
      while (state != kNone && Find(state, c) == kNone) {
        Add(state, c, current);
        state = m_states[state].link;
      }
      last = current;
      if (state == kNone) continue; // link stays the root
      const uint32_t target = Find(state, c);
      if (m_states[state].length + 1 == m_states[target].length) {
        m_states[current].link = target;
        continue;
      }
      // target also holds longer substrings that end elsewhere: split off the shorter ones.
      const auto clone = static_cast<uint32_t>(m_states.size());
      m_states.push_back(
          {m_states[state].length + 1, m_states[target].link, m_states[target].firstEnd, kNone});
      for (uint32_t e = m_states[target].firstEdge; e != kNone; e = m_edges[e].next) {
        Add(clone, m_edges[e].c, Find(target, m_edges[e].c));
      }
      while (state != kNone) {
        Slot& slot = SlotOf(state, c);
        if (slot.key == kFree || slot.target != target) break;
        slot.target = clone;
        state = m_states[state].link;
      }
      m_states[target].link = clone;
      m_states[current].link = clone;
    }
  }

  Slot& SlotOf(uint32_t state, unsigned char c) {
    const uint64_t key = uint64_t{state} << 8 | c;
    auto slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> m_shift);
    while (m_slots[slot].key != kFree && m_slots[slot].key != key) slot = (slot + 1) & m_mask;
    return m_slots[slot];
  }

  uint32_t Find(uint32_t state, unsigned char c) {
    const Slot& slot = SlotOf(state, c);
    return slot.key == kFree ? kNone : slot.target;
  }

  // A transition that state does not have yet.
  void Add(uint32_t state, unsigned char c, uint32_t target) {
    Slot& slot = SlotOf(state, c);
    slot.key = uint64_t{state} << 8 | c;
    slot.target = target;
    m_edges.push_back({m_states[state].firstEdge, c});
    m_states[state].firstEdge = static_cast<uint32_t>(m_edges.size() - 1);
  }

  std::vector<State> m_states;
  std::vector<Edge> m_edges;
  std::vector<Slot> m_slots;
  std::size_t m_mask = 0;
  unsigned m_shift = 0;
};

// The longest cut of the box's maximal runs, the earliest start pair among equals.
Run LongestCut(const std::vector<Run>& runs, const Box& box) {
  Run best{0, 0, 0};
  for (uint32_t k = box.firstRun; k < box.firstRun + box.runCount; ++k) {
    const Run cut = CutToBox(runs[k], box);
    if (cut.length > best.length ||
        (cut.length == best.length &&
         (cut.start1 < best.start1 || (cut.start1 == best.start1 && cut.start2 < best.start2)))) {
      best = cut;
    }
  }
  return best;
}

// Reorders the box's runs so that those still long inside the part before come first, then
// those long inside the part after; the rest are dropped. Sets both parts' lists.
void SplitRuns(std::vector<Run>& runs, const Box& box, Box& before, Box& after) {
  uint32_t low = box.firstRun;                 // [firstRun, low): before
  uint32_t mid = box.firstRun;                 // [low, mid): after
  uint32_t high = box.firstRun + box.runCount; // [mid, high): not yet seen
  while (mid < high) {
    if (CutToBox(runs[mid], before).length >= kSeedLength) {
      std::swap(runs[low++], runs[mid++]);
    } else if (CutToBox(runs[mid], after).length >= kSeedLength) {
      ++mid;
    } else {
      std::swap(runs[mid], runs[--high]);
    }
  }
  before.firstRun = box.firstRun;
  before.runCount = low - box.firstRun;
  after.firstRun = low;
  after.runCount = mid - low;
}

template <typename Cell>
uint64_t MatchedCharacters(const unsigned char* t1, uint32_t length1, const unsigned char* t2,
                           uint32_t length2, detail::FuzzySearch search) {
  using detail::FuzzySearch;
  const bool longRuns =
      search == FuzzySearch::kLongRunsAlways ||
      (search == FuzzySearch::kBySize && uint64_t{length1} * length2 > kSmallArea);
  std::vector<Run> runs;
  if (longRuns && !FindLongRuns(t1, length1, t2, length2, search == FuzzySearch::kBySize, runs)) {
    runs.clear();
    runs.shrink_to_fit();
  }
  std::vector<Cell> rows; // the dynamic programming's two rows, made on first use
  RangeAutomaton automaton;
  std::vector<Box> pending;
  pending.push_back({0, length1, 0, length2, 0, static_cast<uint32_t>(runs.size())});
  uint64_t matched = 0;
  while (!pending.empty()) {
    const Box box = pending.back();
    pending.pop_back();
    if (box.begin1 == box.end1 || box.begin2 == box.end2) continue;
    Run run;
    const uint64_t length1InBox = box.end1 - box.begin1;
    const uint64_t length2InBox = box.end2 - box.begin2;
    if (box.runCount > 0) {
      run = LongestCut(runs, box);
    } else if (length2InBox <= kAutomatonLimit &&
               (search == FuzzySearch::kAutomatonOnly ||
                (search == FuzzySearch::kBySize &&
                 length1InBox * length2InBox >
                     kAutomatonCellsPerCharacter * (length1InBox + length2InBox)))) {
      run = automaton.LongestRun(t1, t2, box);
    } else {
      if (rows.empty()) rows.resize(2 * (std::size_t{length2} + 1));
      run = LongestRun(t1, t2, box, rows.data(), rows.data() + length2 + 1);
    }
    if (run.length == 0) continue;
    matched += run.length;
    Box before{box.begin1, run.start1, box.begin2, run.start2, 0, 0};
    Box after{run.start1 + run.length, box.end1, run.start2 + run.length, box.end2, 0, 0};
    if (box.runCount > 0) SplitRuns(runs, box, before, after);
    pending.push_back(after);
    pending.push_back(before);
  }
  return matched;
}

} // namespace

uint64_t detail::FuzzyMatchedCharacters(const unsigned char* t1, uint32_t length1,
                                        const unsigned char* t2, uint32_t length2,
                                        FuzzySearch search) {
  if (length1 == 0 || length2 == 0) return 0;
  return (length1 <= UINT16_MAX && length2 <= UINT16_MAX)
             ? MatchedCharacters<uint16_t>(t1, length1, t2, length2, search)
             : MatchedCharacters<uint32_t>(t1, length1, t2, length2, search);
}

uint32_t String::FuzzyCompare(const String& other) const {
  const uint32_t length1 = GetLength();
  const uint32_t length2 = other.GetLength();
  // Two empty texts are identical; the score of identical texts is 100.
  if (length1 == 0 && length2 == 0) return 100;
  if (length1 == 0 || length2 == 0) return 0;
  const auto* t1 = reinterpret_cast<const unsigned char*>(m_text);
  const auto* t2 = reinterpret_cast<const unsigned char*>(other.m_text);
  const uint64_t matched =
      detail::FuzzyMatchedCharacters(t1, length1, t2, length2, detail::FuzzySearch::kBySize);
  return static_cast<uint32_t>(200u * matched / (uint64_t{length1} + length2));
}

} // namespace VornCore
