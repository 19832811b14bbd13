// CArrayInt and CArrayByte: growth, the integer operations, the byte-buffer operations.
#include <VornCore/int_arrays.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using VornCore::CArrayByte;
using VornCore::CArrayInt;
using VornCore::String;

namespace {

// Adding one at a time fixes the capacity as well: two values fill a block of 2, three leave a
// free slot in a block of 4.
CArrayInt Ints(std::initializer_list<unsigned> values) {
  CArrayInt a;
  for (unsigned v : values) a.Add(v);
  return a;
}

std::vector<unsigned> Values(const CArrayInt& a) {
  return std::vector<unsigned>(a.GetEntries(), a.GetEntries() + a.Size());
}

// The bytes go in as one run with an explicit length, so zero bytes would be kept. Four bytes fill
// their block exactly, which the tests of growth use.
CArrayByte Bytes(const std::string& bytes) {
  CArrayByte a;
  a.Add(bytes.data(), static_cast<int>(bytes.size()));
  return a;
}

std::string Content(const CArrayByte& a) {
  // GetEntries may be null when the size is 0, so that case never touches the pointer. Otherwise
  // the length comes from Size, since the bytes carry no terminator to rely on.
  return a.Size() == 0 ? std::string()
                       : std::string(a.GetEntries(), static_cast<std::size_t>(a.Size()));
}

// Compares instead of subtracting, because an unsigned difference wraps: 0 - 4000000000 gives
// 294967296, which as an int would claim that 0 sorts after 4000000000.
int Ascending(unsigned a, unsigned b) { return a < b ? -1 : (a > b ? 1 : 0); }

} // namespace

TEST(CArrayInt, NewArrayAndGrowth) {
  CArrayInt a;
  EXPECT_EQ(a.Size(), 0);
  EXPECT_EQ(a.SizeMax(), 0);
  EXPECT_EQ(a.GetEntries(), nullptr);
  const int expected[] = {2, 2, 4, 4, 8};
  for (int i = 0; i < 5; ++i) {
    a.Add(static_cast<unsigned>(i));
    EXPECT_EQ(a.SizeMax(), expected[i]) << "after add number " << i + 1;
  }
  // Eight slots of four bytes are counted although five are in use.
  EXPECT_EQ(a.GetUsedRam(), 8 * 4 + static_cast<int>(sizeof(CArrayInt)));
  // Nine elements exceed the block of 8, so the capacity doubles to 16. The values of the four
  // newly exposed slots are not checked.
  a.ForceNewSize(9);
  EXPECT_EQ(a.SizeMax(), 16);
  EXPECT_EQ(Values(a).size(), 9u);
  EXPECT_EQ(a[4], 4u) << "growth keeps the elements";
  a.ForceNewSize(-3);
  EXPECT_EQ(a.Size(), 9);
}

TEST(CArrayInt, RemovalAndInsertion) {
  struct Case {
    const char* operation;
    void (*apply)(CArrayInt&);
    std::vector<unsigned> expected;
  };
  // Plain removal moves the last element into the gap, so Delete(1) gives 3,2, while
  // DeleteWithOrder(1) gives 2,3. InsertWithOrder takes the value first and the position second:
  // position 3 appends, position 4 is ignored. The lambdas return nothing, so they check the bool
  // results themselves.
  const Case cases[] = {
      {"DeleteIndex(0)", [](CArrayInt& a) { a.DeleteIndex(0); }, {3, 2}},
      {"DeleteIndex(2)", [](CArrayInt& a) { a.DeleteIndex(2); }, {1, 2}},
      {"DeleteIndex(3)", [](CArrayInt& a) { a.DeleteIndex(3); }, {1, 2, 3}},
      {"DeleteIndexWithOrder(0)", [](CArrayInt& a) { a.DeleteIndexWithOrder(0); }, {2, 3}},
      {"DeleteIndexWithOrder(-1)", [](CArrayInt& a) { a.DeleteIndexWithOrder(-1); }, {1, 2, 3}},
      {"Delete(2)", [](CArrayInt& a) { EXPECT_TRUE(a.Delete(2)); }, {1, 3}},
      {"Delete(1)", [](CArrayInt& a) { EXPECT_TRUE(a.Delete(1)); }, {3, 2}},
      {"Delete(7)", [](CArrayInt& a) { EXPECT_FALSE(a.Delete(7)); }, {1, 2, 3}},
      {"DeleteWithOrder(1)", [](CArrayInt& a) { EXPECT_TRUE(a.DeleteWithOrder(1)); }, {2, 3}},
      {"DeleteWithOrder(7)", [](CArrayInt& a) { EXPECT_FALSE(a.DeleteWithOrder(7)); }, {1, 2, 3}},
      {"InsertWithOrder(9, 1)", [](CArrayInt& a) { a.InsertWithOrder(9, 1); }, {1, 9, 2, 3}},
      {"InsertWithOrder(9, 3)", [](CArrayInt& a) { a.InsertWithOrder(9, 3); }, {1, 2, 3, 9}},
      {"InsertWithOrder(9, 4)", [](CArrayInt& a) { a.InsertWithOrder(9, 4); }, {1, 2, 3}},
      {"AddUnique(2)", [](CArrayInt& a) { a.AddUnique(2); }, {1, 2, 3}},
      {"AddUnique(4)", [](CArrayInt& a) { a.AddUnique(4); }, {1, 2, 3, 4}},
      {"DeleteLastEntry()", [](CArrayInt& a) { a.DeleteLastEntry(); }, {1, 2}},
  };
  for (const Case& c : cases) {
    CArrayInt a = Ints({1, 2, 3});
    c.apply(a);
    EXPECT_EQ(Values(a), c.expected) << c.operation;
  }
  // Two elements fill the block of 2, so inserting at the front has to grow and then shift both.
  CArrayInt full = Ints({1, 2});
  full.InsertWithOrder(0, 0);
  EXPECT_EQ(Values(full), (std::vector<unsigned>{0, 1, 2}));
  EXPECT_EQ(full.SizeMax(), 4) << "a full array grows before the shift";
}

TEST(CArrayInt, SearchAndContains) {
  const CArrayInt a = Ints({4, 5, 4});
  EXPECT_EQ(a.Find(4), 0);
  EXPECT_EQ(a.Find(5), 1);
  EXPECT_EQ(a.Find(6), -1);
  // A start value that is neither a position nor -1 reveals any write by the failed search.
  int index = -42;
  EXPECT_FALSE(a.Contains(6, &index));
  EXPECT_EQ(index, -42) << "an absent value leaves the caller's variable alone";
  EXPECT_TRUE(a.Contains(5, &index));
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(a.Contains(4, nullptr));
}

TEST(CArrayInt, AssignmentAndCopies) {
  CArrayInt big;
  big.ForceNewSize(16);
  big.Clear();
  const CArrayInt three = Ints({1, 2, 3});
  // Three elements fit the 16 slots already there, so the assignment keeps the block.
  big = three;
  EXPECT_EQ(big.SizeMax(), 16);
  EXPECT_EQ(big.Size(), 3);
  EXPECT_EQ(Values(big), Values(three));
  CArrayInt& alias = big;
  // Source and target are one object here, so the elements must survive any preparation of the
  // target.
  big = alias;
  EXPECT_EQ(Values(big), (std::vector<unsigned>{1, 2, 3}));

  auto* source = new CArrayInt(three);
  CArrayInt copy(*source);
  EXPECT_NE(copy.GetEntries(), source->GetEntries());
  // Each array is changed after the copy and neither change may show in the other. The copy is
  // read again once the source has been deleted.
  copy[0] = 100;
  source->Add(4);
  EXPECT_EQ(Values(*source), (std::vector<unsigned>{1, 2, 3, 4}));
  delete source;
  EXPECT_EQ(Values(copy), (std::vector<unsigned>{100, 2, 3}));

  copy.Empty();
  EXPECT_EQ(copy.SizeMax(), 0);
  EXPECT_EQ(copy.GetEntries(), nullptr);
}

TEST(CArrayInt, SortAscending) {
  std::mt19937 random(17);
  for (int trial = 0; trial < 30; ++trial) {
    CArrayInt a;
    std::vector<unsigned> expected;
    // Sizes go from 0 in the first trial to 203 in the last, so sorting an empty array is covered
    // too.
    for (int i = 0; i < trial * 7; ++i) {
      const unsigned v = static_cast<unsigned>(random()); // the full range: no difference trick
      a.Add(v);
      expected.push_back(v);
    }
    a.Sort(&Ascending);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Values(a), expected);
  }
}

TEST(CArrayByte, AddRunsOfBytes) {
  CArrayByte a;
  EXPECT_EQ(a.GetEntries(), nullptr);
  // A run of five jumps straight to the capacity that single adds would have reached: 2 and 4 are
  // too small, 8 fits.
  a.Add("hello", 5);
  EXPECT_EQ(a.Size(), 5);
  EXPECT_EQ(a.SizeMax(), 8);
  EXPECT_EQ(Content(a), "hello");
  EXPECT_EQ(a.GetUsedRam(), 8 + static_cast<int>(sizeof(CArrayByte)));
  // The pointer is valid in both calls, so the count alone makes them do nothing.
  a.Add("xyz", 0);
  a.Add("xyz", -2);
  EXPECT_EQ(Content(a), "hello") << "an empty or negative run changes nothing";
  a.Add('!');
  // The temporary string lives until the end of the full expression, so its bytes stay readable
  // during the call. Six bytes plus ten exceed 8 and fill a block of 16 exactly.
  a.Add(std::string(10, 'z').data(), 10);
  EXPECT_EQ(Content(a), "hello!zzzzzzzzzz");
  EXPECT_EQ(a.SizeMax(), 16);

  CArrayByte single;
  single.Add('a');
  EXPECT_EQ(single.SizeMax(), 2);
}

TEST(CArrayByte, AddRunFromItsOwnBlock) {
  // The run lies in the array's own block: growth must not release it before it is copied.
  struct Case {
    const char* start; // held in a block of the smallest capacity
    int from;
    int count;
    const char* expected;
    int capacity;
  };
  // The start text fixes the capacity before the call: abc sits in 4 slots, so three more bytes
  // make 6 and force 8, while one more byte still fits. In the growing cases the run has to be
  // read from the old block.
  const Case cases[] = {
      {"ab", 0, 2, "abab", 4},                  // full: grows
      {"abcd", 1, 3, "abcdbcd", 8},             // full: grows
      {"abcdefgh", 2, 6, "abcdefghcdefgh", 16}, // full: grows
      {"abc", 0, 3, "abcabc", 8},               // grows
      {"abc", 2, 1, "abcc", 4},                 // fits
      {"abcde", 1, 3, "abcdebcd", 8},           // fits
  };
  for (const Case& c : cases) {
    CArrayByte a = Bytes(c.start);
    // The source pointer is computed before the call and still refers to the old block if the call
    // grows the array.
    a.Add(a.GetEntries() + c.from, c.count);
    EXPECT_EQ(Content(a), c.expected) << c.start << ", from " << c.from << ", " << c.count;
    EXPECT_EQ(a.SizeMax(), c.capacity) << c.start << ", from " << c.from << ", " << c.count;
  }

  CArrayByte doubled = Bytes("0123");
  // Every pass appends the whole array to itself while it is full: size and capacity go from 4 to
  // 8, 16 and 32.
  for (int i = 0; i < 3; ++i) doubled.Add(doubled.GetEntries(), doubled.Size());
  std::string expected;
  for (int i = 0; i < 8; ++i) expected += "0123";
  EXPECT_EQ(Content(doubled), expected);
  EXPECT_EQ(doubled.SizeMax(), 32);
}

TEST(CArrayByte, DeleteIndexKeepsTheOrder) {
  struct Case {
    int index;
    const char* expected;
  };
  // Here DeleteIndex shifts the later bytes down, unlike the method of the same name in CArrayInt:
  // removing index 0 from abc gives bc, not cb.
  const Case cases[] = {{1, "ac"}, {0, "bc"}, {2, "ab"}, {3, "abc"}, {-1, "abc"}};
  for (const Case& c : cases) {
    CArrayByte a = Bytes("abc");
    a.DeleteIndex(c.index);
    EXPECT_EQ(Content(a), c.expected) << "DeleteIndex(" << c.index << ")";
  }
}

TEST(CArrayByte, DeleteRange) {
  struct Case {
    int count, start;
    const char* expected;
  };
  // The count comes first, then the start: {2, 1} removes b and c. A count beyond the end is cut
  // to what is left, so {3, 2} removes two bytes. A start at the size or below zero, or a count of
  // zero or less, changes nothing.
  const Case cases[] = {
      {2, 1, "ad"},   {10, 0, ""},     {0, 2, "abcd"},
      {1, 3, "abc"},  {4, 0, ""},      {3, 2, "ab"}, // runs past the end: stops there
      {1, 4, "abcd"}, {1, -1, "abcd"}, {-1, 0, "abcd"},
  };
  for (const Case& c : cases) {
    CArrayByte a = Bytes("abcd");
    a.DeleteRange(c.count, c.start);
    EXPECT_EQ(Content(a), c.expected) << "DeleteRange(" << c.count << ", " << c.start << ")";
    EXPECT_EQ(a.SizeMax(), 4) << "removal keeps the block";
  }
}

TEST(CArrayByte, CheckStroredSizeAndCheckChunk) {
  const CArrayByte a = Bytes("ABCDE");
  EXPECT_TRUE(a.CheckStroredSize(a.Size()));
  // Five bytes lie in a block of 8, so a sixth would fit the capacity; the check goes by the size.
  EXPECT_FALSE(a.CheckStroredSize(a.Size() + 1));
  EXPECT_TRUE(a.CheckStroredSize(0));

  struct Case {
    const char* tag; // null: a String without text
    int offset;
    bool found;
  };
  // The tag has to lie wholly inside the array: DEF at offset 3 agrees in two bytes but needs a
  // third. An empty tag matches even at offset 5, the end, but not at 6. Unlike comparing Strings,
  // this distinguishes upper and lower case.
  const Case cases[] = {
      {"ABCD", 0, true}, {"BCD", 1, true},   {"abcd", 0, false},   {"DEF", 3, false},
      {"E", 4, true},    {"", 5, true},      {"", 6, false},       {nullptr, 5, true},
      {"AB", -1, false}, {"ABCDE", 0, true}, {"ABCDEF", 0, false},
  };
  for (const Case& c : cases) {
    // A null tag becomes a String without text, which must behave like the empty one at offset 5.
    const String tag = c.tag != nullptr ? String(c.tag) : String();
    EXPECT_EQ(a.CheckChunk(tag, c.offset), c.found)
        << "CheckChunk(" << (c.tag != nullptr ? c.tag : "<none>") << ", " << c.offset << ")";
  }
}

TEST(CArrayByte, AssignmentAndCopies) {
  CArrayByte big;
  big.ForceNewSize(16);
  big.Clear();
  const CArrayByte three = Bytes("xyz");
  big = three;
  EXPECT_EQ(big.SizeMax(), 16);
  EXPECT_EQ(Content(big), "xyz");

  CArrayByte copy(three);
  // The copy of three bytes gets 4 slots, the smallest capacity that holds them.
  EXPECT_EQ(copy.SizeMax(), 4);
  // The write goes to the copy's own block, so the source still reads xyz.
  copy[0] = 'X';
  EXPECT_EQ(Content(three), "xyz");
  EXPECT_EQ(Content(copy), "Xyz");

  copy.DeleteLastEntry();
  EXPECT_EQ(Content(copy), "Xy");
  copy.Empty();
  EXPECT_EQ(copy.GetEntries(), nullptr);
  EXPECT_EQ(copy.Size(), 0);
}
