// What lets the containers and String work with the standard library: ranges and moves of the
// arrays, String's views, stream output and hash.
#include <VornCore/array.h>
#include <VornCore/int_arrays.h>
#include <VornCore/math_arrays.h>
#include <VornCore/string.h>

#include "text/tracked.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iomanip>
#include <numeric>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace VornCore;
using VornTest::Tracked;

// Algorithms, range-for and the vector constructor all take the Array's own begin() and end(), so
// one wrong bound would show up in several checks here.
TEST(ArrayRange, CoversTheLiveElementsOnly) {
  Array<int> values;
  EXPECT_EQ(values.begin(), values.end()) << "no block: an empty range";
  for (int v : {5, 3, 9, 1}) values.Add(v);
  values.DeleteLastEntry(); // the slot keeps 1, outside the range
  std::vector<int> seen(values.begin(), values.end());
  EXPECT_EQ(seen, (std::vector<int>{5, 3, 9}));
  // Sorting through the writable range rearranges the Array's own slots, so 5, 3, 9 must read back
  // as 3, 5, 9 without the deleted 1 slipping in.
  std::sort(values.begin(), values.end());
  EXPECT_EQ(std::vector<int>(values.begin(), values.end()), (std::vector<int>{3, 5, 9}));

  Array<String> kept;
  kept.Add("b").Add("A");
  // The const reference selects the const begin() and end(), which a non-const Array would not
  // exercise.
  const Array<String>& names = kept;
  std::string joined;
  for (const String& name : names) joined += name.Get();
  EXPECT_EQ(joined, "bA");
  // The const range finds with the element's own equality (case ignored for String).
  EXPECT_NE(std::find(names.begin(), names.end(), String("a")), names.end());

  Array<CVector3> points;
  points.Add(CVector3(1, 2, 3)).Add(CVector3(4, 5, 6));
  float sum = 0;
  // 2 + 5 is exact in a float, so the sum can be compared with plain equality.
  for (CVector3& p : points) sum += p.y;
  EXPECT_EQ(sum, 7.0f);
}

TEST(ArrayRange, IntegerAndByteArrays) {
  CArrayInt ints;
  EXPECT_EQ(ints.begin(), ints.end());
  for (unsigned v : {4u, 8u, 15u}) ints.Add(v);
  EXPECT_EQ(std::accumulate(ints.begin(), ints.end(), 0u), 27u);
  const CArrayInt& constInts = ints;
  EXPECT_EQ(constInts.end() - constInts.begin(), 3);

  CArrayByte bytes;
  // The length 5 leaves out the literal's terminator, so DeleteIndex(0) must shift four characters
  // down and leave "hunk".
  bytes.Add("chunk", 5);
  bytes.DeleteIndex(0);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "hunk");
  std::transform(bytes.begin(), bytes.end(), bytes.begin(),
                 [](char c) { return static_cast<char>(std::toupper(c)); });
  const CArrayByte& constBytes = bytes;
  EXPECT_EQ(std::string(constBytes.begin(), constBytes.end()), "HUNK");
}

TEST(ArrayMove, TakesTheBlockAndLeavesTheSourceEmpty) {
  // The counter is static, so it is cleared before the inner scope and checked after it, once the
  // destructors of source, moved and target have run.
  Tracked::live = 0;
  {
    Array<Tracked> source;
    for (int i = 0; i < 5; ++i) source.Add(Tracked(i));
    Tracked* block = source.GetEntries();
    const int capacity = source.SizeMax();
    const int liveBefore = Tracked::live;
    // Reset comes after the fill, so that copies made by Add do not count against the move. The
    // later check against liveBefore relies on Reset leaving the live count alone.
    Tracked::Reset();

    Array<Tracked> moved(std::move(source));
    EXPECT_EQ(moved.GetEntries(), block) << "the block itself changes hands";
    EXPECT_EQ(moved.Size(), 5);
    EXPECT_EQ(moved.SizeMax(), capacity);
    EXPECT_EQ(Tracked::assignments, 0) << "no element is copied";
    EXPECT_EQ(Tracked::live, liveBefore) << "no element is made or destroyed";
    EXPECT_EQ(source.Size(), 0);
    EXPECT_EQ(source.SizeMax(), 0);
    EXPECT_EQ(source.GetEntries(), nullptr);
    source.Add(Tracked(9)); // the source stays usable
    EXPECT_EQ(source[0].value, 9);

    Array<Tracked> target;
    target.Add(Tracked(100));
    // The target already owns a block, so this move must release that one as well as take over the
    // other. The live count goes up 2 for source's new block, up 2 for target's first, then down 2
    // here.
    target = std::move(moved);
    EXPECT_EQ(target.GetEntries(), block);
    EXPECT_EQ(target[4].value, 4);
    EXPECT_EQ(moved.GetEntries(), nullptr);
    EXPECT_EQ(moved.Size(), 0);
    EXPECT_EQ(Tracked::live, liveBefore + 2)
        << "target's old block (2 slots) released, the source's new one (2 slots) made";

    // A second name for the same object makes the next line a self-move. An assignment that
    // released its own block before taking the other would lose all five elements.
    Array<Tracked>& self = target;
    target = std::move(self);
    EXPECT_EQ(target.Size(), 5) << "moving to itself changes nothing";
    EXPECT_EQ(target.GetEntries(), block);
  }
  EXPECT_EQ(Tracked::live, 0) << "every block released exactly once";
}

TEST(StringView, ViewsTheTextAndBuildsFromAView) {
  EXPECT_EQ(String().View().data(), nullptr) << "no text: a view without data";
  // string_view equality compares characters, not pointers, so this holds for any empty view; the
  // data() check above is what tells no text from empty text.
  EXPECT_EQ(String("").View(), std::string_view(""));
  String name("Model.pcb");
  EXPECT_EQ(name.View(), "Model.pcb");
  EXPECT_EQ(name.View().data(), name.Get()) << "a view of the String's own characters";
  // SetAt takes the character first and the index second; index 5 is the point in "Model.pcb".
  name.SetAt('\0', 5);
  EXPECT_EQ(name.View(), "Model") << "the view ends where the text does";

  struct Case {
    const char* what;
    std::string_view view;
    bool valid;
    std::string text;
  };
  // The explicit length 5 keeps the zero byte inside the std::string. The String built from it
  // must stop at that zero and report length 2.
  const std::string withZero("ab\0cd", 5);
  const Case cases[] = {
      {"a default view", std::string_view(), false, ""},
      {"an empty view with data", std::string_view("xyz", 0), true, ""},
      {"part of a longer text", std::string_view("abcdef").substr(1, 3), true, "bcd"},
      {"a view holding a zero byte", withZero, true, "ab"},
  };
  for (const Case& c : cases) {
    const String s(c.view);
    EXPECT_EQ(s.IsValid(), c.valid) << c.what;
    EXPECT_EQ(s.GetLength(), c.text.size()) << c.what;
    EXPECT_EQ(std::string(s.View()), c.text) << c.what;
  }
  const std::string source = "from std::string";
  EXPECT_TRUE(String(std::string_view(source)) == "FROM STD::STRING");
}

TEST(StringStream, WritesTheTextWithTheStreamsWidth) {
  std::ostringstream out;
  String text("abc");
  const String constant("const");
  // The non-const and the const String must both be written as text, although the class also
  // converts to char* and const char*. The bars after String() prove that writing no text leaves
  // the stream usable.
  out << text << '|' << constant << '|' << String() << '|' << String("");
  EXPECT_EQ(out.str(), "abc|const||");

  std::ostringstream padded;
  // A stream's width falls back to 0 after each formatted write, so setw is repeated, while the
  // fill and std::left persist. "ab" is right-aligned to "****ab", "cd" left-aligned to "cd**".
  padded << std::setw(6) << std::setfill('*') << String("ab") << std::left << std::setw(4)
         << String("cd") << '|';
  EXPECT_EQ(padded.str(), "****abcd**|") << "padded as a const char* is";
}

TEST(StringHash, EqualStringsHashAlike) {
  // Equality ignores ASCII case and takes no text as empty: each group must hash alike.
  const std::vector<std::vector<String>> groups = {
      {String(), String(""), String(std::string_view("\0x", 2))},
      {String("Name"), String("NAME"), String("name"), String(std::string_view("nAmE\0z", 6))},
      {String("Path/To/File_1.PCB"), String("path/to/file_1.pcb")},
      {String("\xC4\xE4"), String("\xC4\xE4")},
  };
  std::hash<String> hash;
  for (const auto& group : groups) {
    for (const String& s : group) {
      // Fatal on purpose: if the texts were not equal, comparing their hashes would prove nothing.
      ASSERT_TRUE(s == group[0]) << "the group's own premise: " << s << " == " << group[0];
      EXPECT_EQ(hash(s), hash(group[0])) << "\"" << s << "\" and \"" << group[0] << "\"";
    }
  }
  // Bytes 128-255 are not letters: they are not folded, so these differ and (very likely) hash
  // apart; so do texts that differ in one letter.
  EXPECT_FALSE(String("\xC4") == String("\xE4"));
  EXPECT_NE(hash(String("\xC4")), hash(String("\xE4")));
  EXPECT_NE(hash(String("name1")), hash(String("name2")));

  // A changed text hashes anew (nothing stale is kept), also after a writable accessor.
  String changing("abc");
  const std::size_t before = hash(changing);
  // The write turns the text into "xbc", which equals "XBC" with case ignored, so both must now
  // give one hash.
  changing.Get()[0] = 'x';
  EXPECT_EQ(hash(changing), hash(String("XBC")));
  EXPECT_NE(hash(changing), before);

  std::unordered_map<String, int> counts;
  // The map needs hash and equality to agree: three spellings of mesh must land on one key,
  // leaving two entries. The size is checked before the next look-up because operator[] would
  // insert a missing key.
  for (const char* word : {"Mesh", "MESH", "mesh", "Light"}) ++counts[String(word)];
  EXPECT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts[String("mEsH")], 3);
}
