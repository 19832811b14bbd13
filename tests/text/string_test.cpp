// String: states, building, comparison, searching, cutting and appending.
#include <VornCore/string.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <strings.h>
#include <type_traits>

using VornCore::String;

namespace {

// The text of a String for messages and comparisons; a String without text shows as "<none>".
std::string Text(const String& s) { return s.IsValid() ? std::string(s.Get()) : "<none>"; }

// Turns any difference into -1, 0 or 1, since strcasecmp promises the sign of its result and not
// its size: -5 gives 0 - 1 = -1.
int Sign(int value) { return (value > 0) - (value < 0); }

// Builds a String from a table entry in which null stands for "no text".
String Make(const char* s) { return s != nullptr ? String(s) : String(); }

} // namespace

// Arrays of names stay compact: a String is its text pointer and nothing else.
static_assert(sizeof(String) == sizeof(char*));
// A virtual method would put a table pointer into each object and break the size above; this check
// names that cause directly.
static_assert(!std::is_polymorphic_v<String>);

// Three states are told apart here: no text (null pointer), the empty text (a block holding just
// the zero) and real text. IsEmpty is true for the first two, so IsValid is what separates them.
TEST(String, StatesOfNewStrings) {
  const String none;
  EXPECT_FALSE(none.IsValid());
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(none.GetLength(), 0u);
  EXPECT_EQ(none.Get(), nullptr);

  const String fromNull(static_cast<const char*>(nullptr));
  EXPECT_FALSE(fromNull.IsValid());

  const String empty("");
  EXPECT_TRUE(empty.IsValid());
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.Length(), 0u);

  const String text("ab");
  EXPECT_TRUE(text.IsValid());
  EXPECT_FALSE(text.IsEmpty());
  EXPECT_EQ(text.GetLength(), 2u);
  EXPECT_STREQ(static_cast<const char*>(text), "ab");
}

TEST(String, SetCopiesTextThatLiesInsideItself) {
  String s("hello");
  // The source points into the String's own block, so Set has to finish reading it before the old
  // block is released or overwritten.
  EXPECT_TRUE(s.Set(s.Get() + 2));
  EXPECT_EQ(Text(s), "llo");

  const String& alias = s;
  s = alias;
  EXPECT_EQ(Text(s), "llo") << "self-assignment must keep the text";
  EXPECT_TRUE(s.Set(s));
  EXPECT_EQ(Text(s), "llo");

  // Same overlap with a count: one past the start of "llo", two bytes long, gives "lo".
  EXPECT_TRUE(s.Set(s.Get() + 1, 2));
  EXPECT_EQ(Text(s), "lo");

  s = s.Get();
  EXPECT_EQ(Text(s), "lo");
}

TEST(String, SetWithCountCopiesExactlyThatManyBytes) {
  String s;
  // The literal holds an embedded zero, so the count and not the zero decides how much is copied.
  // GetLength then reports 1 although three bytes and a final zero are stored.
  ASSERT_TRUE(s.Set("a\0b", 3));
  EXPECT_EQ(s.GetLength(), 1u) << "the length is counted up to the first zero";
  EXPECT_EQ(s[2], 'b') << "the bytes behind an embedded zero are copied too";
  EXPECT_EQ(s[3], '\0');
  EXPECT_EQ(s.Compare("A"), 0) << "comparison stops at the first zero";
  EXPECT_EQ(s.Compare(String("a")), 0);

  ASSERT_TRUE(s.Set("xyz", 2));
  EXPECT_EQ(Text(s), "xy");
  // A count of 0 leaves a valid empty text, unlike the null source below, which removes the text
  // altogether.
  ASSERT_TRUE(s.Set("xyz", 0));
  EXPECT_TRUE(s.IsValid());
  EXPECT_EQ(Text(s), "");

  // A null source wins over its count: the call succeeds and leaves the String without text,
  // instead of reading five bytes.
  EXPECT_TRUE(s.Set(nullptr, 5));
  EXPECT_FALSE(s.IsValid());

  s = "keep";
  EXPECT_FALSE(s.Set("abc", -1)) << "a negative count is refused";
  EXPECT_EQ(Text(s), "keep");
}

TEST(String, CopiesAreIndependent) {
  String a("name");
  String b(a);
  String c;
  c = a;
  // The edits go to the copies while the source is checked afterwards, so a shared block would
  // show up as a changed "name".
  b.SetAt('N', 0);
  c.ToUpper();
  EXPECT_EQ(Text(a), "name");
  EXPECT_EQ(Text(b), "Name");
  EXPECT_EQ(Text(c), "NAME");
  EXPECT_NE(a.Get(), b.Get());

  String none;
  String copyOfNone(none);
  EXPECT_FALSE(copyOfNone.IsValid()) << "no text stays no text";
  // At this point c still holds "NAME", so assigning a String without text must drop the old text
  // and not merely skip the copy.
  c = none;
  EXPECT_FALSE(c.IsValid());

  // Checked is just what the target of each move holds; the state of the source after a move is
  // not fixed by this test.
  String moved(std::move(a));
  EXPECT_EQ(Text(moved), "name");
  c = std::move(moved);
  EXPECT_EQ(Text(c), "name");
}

// Formats with SetFormat and with snprintf; the format stays a literal for the format checks.
#define EXPECT_FORMATS_LIKE_SNPRINTF(...)                                                          \
  do {                                                                                             \
    char expected[256];                                                                            \
    std::snprintf(expected, sizeof expected, __VA_ARGS__);                                         \
    String s("old");                                                                               \
    ASSERT_TRUE(s.SetFormat(__VA_ARGS__)) << #__VA_ARGS__;                                         \
    EXPECT_EQ(Text(s), expected) << #__VA_ARGS__;                                                  \
  } while (false)

// Each String starts as "old", so a result that was appended or not stored would differ from
// snprintf's. The results must fit the macro's 256 bytes, or the expected side would be cut.
TEST(String, SetFormatMatchesTheCLibrary) {
  EXPECT_FORMATS_LIKE_SNPRINTF("%d items", 42);
  EXPECT_FORMATS_LIKE_SNPRINTF("%5.2f|%s|%x", 3.14159, "word", 255u);
  // Doubled percent signs collapse to one each, so the text is "%-7%".
  EXPECT_FORMATS_LIKE_SNPRINTF("%%%d%%", -7);
  EXPECT_FORMATS_LIKE_SNPRINTF("[%-6s]%c", "ab", 'A');
  EXPECT_FORMATS_LIKE_SNPRINTF("%s", "");
  EXPECT_FORMATS_LIKE_SNPRINTF("%s", "plain");
}

TEST(String, SetFormatRefusesNullAndCutsLongResults) {
  String s("before");
  const char* noFormat = nullptr;
  EXPECT_FALSE(s.SetFormat(noFormat, 0));
  EXPECT_EQ(Text(s), "before");

  // The full result would be 20001 characters. Cut to 16383, it fills 16384 bytes with its zero,
  // and the closing '!' is lost. The call still returns true, so callers can't detect the cut from
  // the result.
  const std::string big(20000, 'q');
  ASSERT_TRUE(s.SetFormat("%s!", big.c_str()));
  EXPECT_EQ(s.GetLength(), 16383u) << "the result is cut at the working buffer";
  EXPECT_EQ(Text(s), big.substr(0, 16383));

  // The String's own text as an argument: formatted before the old text goes.
  s = "self";
  ASSERT_TRUE(s.SetFormat("<%s>", s.Get()));
  EXPECT_EQ(Text(s), "<self>");
}

TEST(String, SetFormatOfEveryLengthAroundTheShortBuffer) {
  // Results up to 511 characters are formatted once on the stack, longer ones again into a block
  // of their size: both sides of the seam, and the String's own long text as the argument.
  for (std::size_t length : {0u, 1u, 510u, 511u, 512u, 513u, 1500u, 16382u, 16383u, 16384u}) {
    const std::string text(length, 'k');
    String s("old");
    ASSERT_TRUE(s.SetFormat("%s", text.c_str())) << length;
    // substr leaves texts up to 16383 characters whole, so of the lengths listed just 16384 is
    // expected to lose a character.
    EXPECT_EQ(Text(s), text.substr(0, 16383)) << length;
  }
  // The 600 characters exceed the short buffer, so the argument is read again by the second
  // formatting pass. The old block therefore has to outlive both passes, not just the first.
  String self(std::string(600, 's').c_str());
  ASSERT_TRUE(self.SetFormat("<%s|%d>", self.Get(), 7));
  EXPECT_EQ(Text(self), "<" + std::string(600, 's') + "|7>");
}

TEST(String, Resize) {
  struct Case {
    const char* before;
    uint32_t n;
    const char* after;
  };
  // Growing pads with spaces, shrinking cuts, and a String without text counts as empty, so
  // Resize(3) on it gives three spaces.
  const Case cases[] = {
      {"ab", 5, "ab   "}, {"ab", 1, "a"}, {"ab", 0, ""}, {"ab", 2, "ab"}, {nullptr, 3, "   "},
  };
  for (const Case& c : cases) {
    String s = Make(c.before);
    EXPECT_TRUE(s.Resize(c.n));
    // This holds for Resize(0) too, which gives the empty text and not the state without text.
    EXPECT_TRUE(s.IsValid());
    EXPECT_EQ(Text(s), c.after) << "Resize(" << c.n << ") of " << Text(Make(c.before));
  }
}

TEST(String, GetAtAndSetAtStayInsideTheText) {
  String s("abc");
  EXPECT_EQ(s.GetAt(0), 'a');
  EXPECT_EQ(s.GetAt(2), 'c');
  // Index 3 is the terminator itself; larger indexes and a String without text give the same '\0',
  // so a caller can't tell them apart by the value.
  EXPECT_EQ(s.GetAt(3), '\0');
  EXPECT_EQ(s.GetAt(1000), '\0');
  EXPECT_EQ(String().GetAt(0), '\0');

  // SetAt takes the character first and the position second, and returns the String for chaining.
  // Position 3 equals the length: writing 'Y' there would overwrite the terminator.
  s.SetAt('X', 1).SetAt('Y', 3).SetAt('Z', 99);
  EXPECT_EQ(Text(s), "aXc") << "writes at or past the end are ignored";
  s.SetAt(0, 1);
  EXPECT_EQ(Text(s), "a") << "writing 0 shortens the text";
  String none;
  none.SetAt('a', 0);
  EXPECT_FALSE(none.IsValid());
}

TEST(String, CompareIgnoresAsciiCaseOnly) {
  struct Case {
    const char* a; // null: no text
    const char* b;
    int expected; // exact result
  };
  // The result is the difference of the first unequal bytes after folding, with the terminator
  // counting as 0: "abc" against "ABCD" gives 0 - 100. A missing text against a non-empty one
  // gives plain -1 or 1 instead. The long names have 33 characters, so their difference sits at
  // index 32, just past a 32-byte step.
  const Case cases[] = {
      {"abc", "ABC", 0},
      {"abc", "abd", 'c' - 'd'},
      {"abd", "ABC", 'd' - 'c'},
      {"abc", "ABCD", 0 - 'd'},
      {"ABCD", "abc", 'd'},
      {"", nullptr, 0},
      {nullptr, "", 0},
      {nullptr, nullptr, 0},
      {nullptr, "x", -1},
      {"x", nullptr, 1},
      {"", "x", -'x'},
      {"[", "a", '[' - 'a'},         // '[' lies between the capitals and the small letters
      {"@", "`", '@' - '`'},         // so do '@' and '`': neither is folded
      {"\xe9", "\xc9", 0xe9 - 0xc9}, // bytes above 127 are never folded, and count unsigned
      {"\xff", "a", 0xff - 'a'},
      {"Name_With_Many_Letters_0123456789", "nAME_wITH_mANY_lETTERS_0123456789", 0},
      {"Name_With_Many_Letters_0123456789", "nAME_wITH_mANY_lETTERS_012345678", '9'},
      {"Name_With_Many_Letters_012345678X", "nAME_wITH_mANY_lETTERS_012345678y", 'x' - 'y'},
  };
  for (const Case& c : cases) {
    const String a = Make(c.a);
    const String b = Make(c.b);
    EXPECT_EQ(a.Compare(b), c.expected) << Text(a) << " against " << Text(b);
  }
}

TEST(String, CompareWithPointerTreatsNullAsNeverEqual) {
  struct Case {
    const char* a; // null: no text
    const char* b; // null: a null pointer
    int expected;
  };
  // A null pointer gives 1 even when the String has no text, whereas two Strings without text
  // compare as 0 in the test above. A String without text still equals the empty text.
  const Case cases[] = {
      {"", nullptr, 1}, {nullptr, nullptr, 1}, {"a", nullptr, 1}, {"", "", 0},
      {nullptr, "", 0}, {nullptr, "a", -1},    {"aB", "Ab", 0},   {"b", "A", 1},
  };
  for (const Case& c : cases) {
    const String a = Make(c.a);
    EXPECT_EQ(a.Compare(c.b), c.expected)
        << Text(a) << " against " << (c.b != nullptr ? c.b : "null");
  }
}

TEST(String, OperatorsFollowCompare) {
  const String lower("name");
  const String upper("NAME");
  const String other("other");
  EXPECT_TRUE(lower == upper);
  EXPECT_FALSE(lower != upper);
  EXPECT_TRUE(lower == "NaMe");
  EXPECT_TRUE(lower != "nam");
  EXPECT_TRUE(lower < other);
  EXPECT_TRUE(other > upper);
  EXPECT_TRUE(lower <= upper);
  EXPECT_TRUE(lower >= upper);
  EXPECT_FALSE(lower > upper);
  // The operators inherit both rules of Compare: no text equals the empty text, while a null
  // pointer equals nothing, not even "".
  EXPECT_TRUE(String() == String(""));
  EXPECT_FALSE(String("") == static_cast<const char*>(nullptr));
}

// The truth of the comparison: the C library's strcasecmp. MinGW's strcasecmp is the C runtime's
// _stricmp, which under Wine orders the bytes above 127 as signed characters; there the truth is
// the rule itself: ASCII capitals folded, bytes unsigned.
#ifndef _WIN32
int CaseFoldedCompare(const char* a, const char* b) { return strcasecmp(a, b); }
#else
int CaseFoldedCompare(const char* a, const char* b) {
  const auto fold = [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? byte + 32 : static_cast<int>(byte);
  };
  for (;; ++a, ++b) {
    // Testing one side for the end is enough: when the folded bytes are equal and *a is zero, *b
    // is zero as well, because folding yields zero for the zero byte alone. The loop thus stays
    // within both texts.
    if (fold(*a) != fold(*b) || *a == '\0') return fold(*a) - fold(*b);
  }
}
#endif

TEST(String, CompareAgreesWithStrcasecmp) {
  // strcasecmp in the C locale folds exactly the ASCII capitals, as Compare does. Lengths up to
  // 100 cross several of the wide steps; the pointer side lives in a block of exactly its size,
  // so that reading past its terminator would be caught under AddressSanitizer.
  const std::string alphabet = "aAbBzZ@[`{09_\x80\xc9\xe9\xff";
  // A fixed seed gives the same sequence on each run, so a failing trial can be repeated.
  std::mt19937 random(20240611);
  for (int trial = 0; trial < 20000; ++trial) {
    std::string a(random() % 101, ' ');
    for (char& c : a) c = alphabet[random() % alphabet.size()];
    // Starting b as a copy of a, with letters flipped at random, makes equal pairs frequent; two
    // independent random texts would nearly always differ within the first few bytes.
    std::string b = a;
    for (char& c : b) {
      if (c >= 'a' && c <= 'z' && random() % 2 != 0)
        c = static_cast<char>(c - 32);
      else if (c >= 'A' && c <= 'Z' && random() % 2 != 0)
        c = static_cast<char>(c + 32);
    }
    if (!b.empty() && random() % 3 == 0) {
      // The drawn byte may equal the old one or differ just in case, so this step doesn't
      // guarantee a difference. The expected sign is computed from the final texts.
      b[random() % b.size()] = alphabet[random() % alphabet.size()];
    }
    // The new length runs from 0 to the present size, so this cuts or keeps the text but does not
    // extend it.
    if (random() % 4 == 0) b.resize(random() % (b.size() + 1));
    if (random() % 8 == 0) b += alphabet[random() % alphabet.size()];
    const std::unique_ptr<char[]> exact(new char[b.size() + 1]);
    std::memcpy(exact.get(), b.c_str(), b.size() + 1);

    const int expected = Sign(CaseFoldedCompare(a.c_str(), b.c_str()));
    EXPECT_EQ(Sign(String(a.c_str()).Compare(String(b.c_str()))), expected)
        << "'" << a << "' against '" << b << "'";
    EXPECT_EQ(Sign(String(a.c_str()).Compare(exact.get())), expected)
        << "'" << a << "' against '" << b << "'";
    // Swapping the sides must flip the sign, which also puts the longer text on either side of the
    // comparison.
    EXPECT_EQ(Sign(String(b.c_str()).Compare(a.c_str())), -expected);
  }
}

TEST(String, FindCharacter) {
  struct Case {
    const char* text;
    unsigned char c;
    uint32_t start;
    int32_t end;
    int32_t expected;
  };
  // The end is inclusive: 'o' at 4 is missed with end 3. -1 means no limit, and another negative
  // end such as -2 acts as a huge unsigned position, so it limits nothing either. The terminator
  // is not part of the text, so searching for 0 finds nothing.
  const Case cases[] = {
      {"hello", 'l', 0, -1, 2},    {"hello", 'l', 3, -1, 3}, {"hello", 'l', 4, -1, -1},
      {"hello", 'h', 1, 0, -1},    {"hello", 'h', 0, 0, 0},  {"hello", 'o', 0, 100, 4},
      {"hello", 'o', 0, -2, 4},    {"hello", 'o', 0, 3, -1}, {"hello", 'h', 5, -1, -1},
      {"hello", 'h', 900, -1, -1}, {"ab\n", '\n', 0, -1, 2}, {"hello", 0, 0, -1, -1},
      {"a\xe9z", 0xe9, 0, -1, 1},  {"", 'a', 0, -1, -1},     {nullptr, 'a', 0, -1, -1},
  };
  for (const Case& c : cases) {
    const String s = Make(c.text);
    EXPECT_EQ(s.Find(c.c, c.start, c.end), c.expected)
        << "Find(" << int{c.c} << ", " << c.start << ", " << c.end << ") in " << Text(s);
  }
}

TEST(String, FindPattern) {
  struct Case {
    const char* text;
    const char* pattern; // null: a String without text
    uint32_t start;
    int32_t end;
    int32_t expected;
  };
  // The end limits where a match may begin, not where it finishes: "lo" begins at 3 and is found
  // with end 3, though it runs to 4. An empty pattern or one without text finds nothing, and case
  // counts here, unlike in Compare.
  const Case cases[] = {
      {"hello", "lo", 0, 3, 3},       {"hello", "lo", 0, 2, -1},
      {"hello", "llo", 0, 2, 2},      {"hello", "hello", 0, -1, 0},
      {"hello", "hello!", 0, -1, -1}, {"hello", "", 0, -1, -1},
      {"hello", nullptr, 0, -1, -1},  {"hello", "l", 3, -1, 3},
      {"hello", "LO", 0, -1, -1},     {"abab", "ab", 1, -1, 2},
      {"abab", "ab", 3, -1, -1},      {"x\xe9\xe9y", "\xe9y", 0, -1, 2},
      {nullptr, "a", 0, -1, -1},      {"aaa", "aa", 0, 5, 0},
      {"hello", "o", 2, 1, -1},
  };
  for (const Case& c : cases) {
    const String s = Make(c.text);
    EXPECT_EQ(s.Find(Make(c.pattern), c.start, c.end), c.expected)
        << "Find(" << Text(Make(c.pattern)) << ", " << c.start << ", " << c.end << ") in "
        << Text(s);
  }
}

TEST(String, FindAgreesWithStringView) {
  std::mt19937 random(77);
  const std::string alphabet = "ab\n\xe9";
  for (int trial = 0; trial < 5000; ++trial) {
    std::string text(random() % 30, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    // The pattern has one to three characters and is never empty, because there the two sides
    // differ: string_view finds an empty pattern, Find returns -1.
    std::string pattern(1 + random() % 3, ' ');
    for (char& c : pattern) c = alphabet[random() % alphabet.size()];
    const auto start = static_cast<uint32_t>(random() % 34);
    const int32_t ends[] = {-1, static_cast<int32_t>(random() % 34), -5};
    const int32_t end = ends[random() % 3];

    // Candidates run from start to the last position allowed by end.
    const std::string_view view(text);
    // Signed 64-bit values let the last position be -1 for an empty text. An end of -5 becomes
    // 4294967291 and is then clipped to the last position.
    const int64_t length = static_cast<int64_t>(text.size());
    const int64_t last =
        end == -1 ? length - 1 : std::min<int64_t>(static_cast<uint32_t>(end), length - 1);
    // The first hit from start is the earliest one, so if it lies beyond the last allowed
    // position, no later hit can qualify either.
    auto bounded = [&](std::size_t found) {
      return found == std::string_view::npos || static_cast<int64_t>(found) > last
                 ? -1
                 : static_cast<int32_t>(found);
    };
    const String s(text.c_str());
    EXPECT_EQ(s.Find(String(pattern.c_str()), start, end), bounded(view.find(pattern, start)))
        << "pattern '" << pattern << "' from " << start << " to " << end << " in '" << text << "'";
    const auto c = static_cast<unsigned char>(pattern[0]);
    EXPECT_EQ(s.Find(c, start, end), bounded(view.find(pattern[0], start)));
    const std::size_t lastOne = view.rfind(pattern[0]);
    EXPECT_EQ(s.ReverseFind(c),
              lastOne == std::string_view::npos ? -1 : static_cast<int32_t>(lastOne));
  }
}

TEST(String, ReverseFind) {
  const String s("hello");
  EXPECT_EQ(s.ReverseFind('l'), 3);
  EXPECT_EQ(s.ReverseFind('h'), 0);
  EXPECT_EQ(s.ReverseFind('z'), -1);
  EXPECT_EQ(s.ReverseFind(0), -1);
  EXPECT_EQ(String().ReverseFind('a'), -1);
  // The byte 0xe9 is passed as unsigned while the text holds plain char; where char is signed,
  // comparing them without a conversion would never match.
  EXPECT_EQ(String("\xe9x\xe9y").ReverseFind(0xe9), 2);
}

TEST(String, MidLeftRight) {
  struct Case {
    const char* text;
    char which; // 'M'id, 'L'eft or 'R'ight
    uint32_t start;
    uint32_t count;
    const char* expected;
  };
  // Left and Right differ on a count beyond the length: Left(9) gives all of "hello", Right(9) the
  // empty text. For Mid with start 3 and count UINT32_MAX, a 32-bit sum would wrap to 2, so the
  // count has to be limited by the two characters that remain.
  const Case cases[] = {
      {"hello", 'M', 1, 2, "el"},    {"hello", 'M', 3, UINT32_MAX, "lo"},
      {"hello", 'M', 9, 2, ""},      {"hello", 'M', 5, 1, ""},
      {"hello", 'M', 2, 100, "llo"}, {"hello", 'M', 0, 0, ""},
      {"hello", 'R', 0, 2, "lo"},    {"hello", 'R', 0, 9, ""},
      {"hello", 'R', 0, 5, "hello"}, {"hello", 'R', 0, 0, ""},
      {"hello", 'L', 0, 9, "hello"}, {"hello", 'L', 0, 2, "he"},
      {nullptr, 'M', 0, 3, ""},      {nullptr, 'R', 0, 0, ""},
  };
  for (const Case& c : cases) {
    const String s = Make(c.text);
    const String part = c.which == 'M'   ? s.Mid(c.start, c.count)
                        : c.which == 'L' ? s.Left(c.count)
                                         : s.Right(c.count);
    EXPECT_TRUE(part.IsValid()) << "a cut always has a block";
    EXPECT_EQ(Text(part), c.expected)
        << c.which << "(" << c.start << ", " << c.count << ") of " << Text(s);
  }
}

TEST(String, Lines) {
  const String s("ab\ncd");
  // GetEndOfLine gives the position of the line feed and NextLine the one after it, here 2 and 3;
  // both give -1 when no line feed follows.
  EXPECT_EQ(s.GetEndOfLine(0), 2);
  EXPECT_EQ(s.NextLine(0), 3);
  EXPECT_EQ(s.GetEndOfLine(3), -1);
  EXPECT_EQ(s.NextLine(3), -1);
  EXPECT_EQ(s.NextLine(-1), -1) << "a negative start is past any text";
  // The returned 3 equals the length, so it is the position of the terminator and not of a
  // character.
  EXPECT_EQ(String("ab\n").NextLine(0), 3) << "a final line feed starts an empty line";
  EXPECT_EQ(String().NextLine(0), -1);
}

TEST(String, AppendNumbersLikeTheCLibrary) {
  // Floats are written with four decimals, so -1e-5f becomes "-0.0000" and keeps its sign. 1e30f
  // has 31 digits before the point, which a small fixed buffer would have to allow for.
  const float floats[] = {1.5f, -0.25f, 0.0f, 123456.789f, -1e-5f, 3.14159265f, 1e30f};
  for (float v : floats) {
    char expected[300];
    std::snprintf(expected, sizeof expected, "x%.4f", static_cast<double>(v));
    String s("x");
    s += v;
    EXPECT_EQ(Text(s), expected);
    String alone("old");
    alone = v;
    // Adding 1 skips the leading "x" of the expected text, since assignment replaces the old text
    // instead of appending to it.
    EXPECT_EQ(Text(alone), expected + 1);
  }
  // INT32_MIN has no positive counterpart in an int, so producing its digits by negating it first
  // would overflow.
  const int ints[] = {0, -7, 42, INT32_MAX, INT32_MIN};
  for (int v : ints) {
    String s("n=");
    s += v;
    EXPECT_EQ(Text(s), "n=" + std::to_string(v));
    String alone;
    alone = v;
    EXPECT_EQ(Text(alone), std::to_string(v));
  }
  String s("x");
  s += 1.5f;
  EXPECT_EQ(Text(s), "x1.5000");
}

TEST(String, AppendAlwaysLeavesABlock) {
  String s;
  s += '\0';
  EXPECT_TRUE(s.IsValid()) << "appending 0 to no text gives the empty text";
  EXPECT_EQ(Text(s), "");

  String t("ab");
  t += '\0';
  EXPECT_EQ(Text(t), "ab");
  t += 'c';
  EXPECT_EQ(Text(t), "abc");

  String u;
  u += String();
  EXPECT_TRUE(u.IsValid());

  String v("ab");
  // Source and target are the same block, which must grow. The old text and its length are needed
  // until the copy is done, or the result would read a released block or its own new bytes.
  v += v;
  EXPECT_EQ(Text(v), "abab") << "appending a String to itself appends its old text";

  String w("a");
  w.NewLine();
  EXPECT_EQ(Text(w), "a\r\n");
  String x;
  x.NewLine();
  EXPECT_EQ(Text(x), "\r\n");
}

TEST(String, Concatenation) {
  const String a("ab");
  const String none;
  // The writable buffer and the null char* put non-const pointers on both sides of the sum,
  // besides the const ones.
  char buffer[] = "cd";
  const char* nullText = nullptr;
  char* nullBuffer = nullptr;
  EXPECT_EQ(Text(a + String("cd")), "abcd");
  EXPECT_EQ(Text(a + "cd"), "abcd");
  EXPECT_EQ(Text("cd" + a), "cdab");
  EXPECT_EQ(Text(a + buffer), "abcd");
  EXPECT_EQ(Text(buffer + a), "cdab");
  // A null pointer adds nothing to a sum, just like an operand without text.
  EXPECT_EQ(Text(a + nullText), "ab");
  EXPECT_EQ(Text(nullBuffer + a), "ab");
  const String empty = nullText + none;
  EXPECT_TRUE(empty.IsValid()) << "a sum always has a block";
  EXPECT_EQ(Text(a), "ab") << "the operands are left alone";
}

TEST(String, CaseConversionAndReplace) {
  // The bytes '[', '`' and '{' border the two letter ranges, so a range that is off by one would
  // change them; 0xe9 must stay as it is too.
  String s("aZ[`{\xe9m");
  s.ToUpper();
  EXPECT_EQ(Text(s), "AZ[`{\xe9M");
  s.ToLower();
  EXPECT_EQ(Text(s), "az[`{\xe9m");
  String none;
  none.ToUpper().ToLower();
  EXPECT_FALSE(none.IsValid());

  String h("hello");
  EXPECT_EQ(h.Replace('l', 'L'), 2u);
  EXPECT_EQ(Text(h), "heLLo");
  EXPECT_EQ(h.Replace('z', 'y'), 0u);
  EXPECT_EQ(String().Replace('a', 'b'), 0u);
  EXPECT_EQ(String("").Replace('a', 'b'), 0u);

  String cut("aXa");
  // The first replacement already puts a zero at position 0. Reaching the second 'a' requires the
  // length taken before the loop; a walk to the first zero would return 1. The 'X' stays in the
  // block behind the new end.
  EXPECT_EQ(cut.Replace('a', '\0'), 2u) << "every position of the original text is visited";
  EXPECT_EQ(cut.GetLength(), 0u);
  EXPECT_EQ(cut[1], 'X');
}
