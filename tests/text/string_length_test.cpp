// String keeps its length in the block: every way the text can change, through String's members
// or through a writable accessor, must leave the length and everything built on it (searches,
// cuts, comparisons, appends) as the characters themselves say. The truth is the C library's
// strlen and std::string_view over the characters, read through a const String.
#include <VornCore/string.h>

#include "text/string_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <string_view>

using VornCore::String;

namespace {

// The characters as the C library sees them, through the const accessor.
std::string_view View(const String& s) {
  const char* text = static_cast<const String&>(s).Get();
  return text != nullptr ? std::string_view(text) : std::string_view();
}

// Everything that uses the length agrees with the characters.
void ExpectLengthHolds(const String& s, const std::string& context) {
  SCOPED_TRACE(context);
  const std::string_view text = View(s);
  ASSERT_EQ(s.GetLength(), text.size());
  EXPECT_EQ(s.GetAt(static_cast<uint32_t>(text.size())), '\0');
  EXPECT_EQ(std::string_view(s.Mid(0, UINT32_MAX).Get()), text);
  EXPECT_EQ(std::string_view(s.Right(2).Get()),
            text.size() >= 2 ? text.substr(text.size() - 2) : "");
  // Every byte value the block may hold, behind the end as well as before it.
  for (const char c : std::string("abcdxyz\n")) {
    const auto byte = static_cast<unsigned char>(c);
    const std::size_t first = text.find(c);
    EXPECT_EQ(s.Find(byte), first == std::string_view::npos ? -1 : static_cast<int32_t>(first))
        << "Find('" << c << "')";
    const std::size_t last = text.rfind(c);
    EXPECT_EQ(s.ReverseFind(byte),
              last == std::string_view::npos ? -1 : static_cast<int32_t>(last));
  }
  for (const char* pattern : {"cd", "xyz", "d\nx"}) {
    const std::size_t found = text.find(pattern);
    EXPECT_EQ(s.Find(String(pattern)),
              found == std::string_view::npos ? -1 : static_cast<int32_t>(found))
        << "Find(\"" << pattern << "\")";
  }
  const String copy(s);
  EXPECT_EQ(View(copy), text);
  EXPECT_TRUE(copy == s);
  EXPECT_EQ(s.Compare(std::string(text).c_str()), 0);
  String longer(s);
  longer += String("!");
  EXPECT_EQ(View(longer), std::string(text) + "!");
}

} // namespace

// The pointer a writable accessor hands out stays usable until the String takes a new block, so
// the length must be counted again on every need, not once: here the text is cut, measured,
// then made whole again through the same pointer.
TEST(StringLength, FollowsWritesThroughEveryWritableAccessor) {
  const std::pair<const char*, std::function<char*(String&)>> accessors[] = {
      {"Get", [](String& s) { return s.Get(); }},
      {"GetBuffer", [](String& s) { return s.GetBuffer(); }},
      {"operator char*", [](String& s) { return static_cast<char*>(s); }},
      {"operator[](int)", [](String& s) { return &s[0]; }},
      {"operator[](uint32_t)", [](String& s) { return &s[0u]; }},
  };
  const std::string original = "abcd efgh\nxyz abcd";
  for (const auto& accessor : accessors) {
    String s(original.c_str());
    ExpectLengthHolds(s, std::string(accessor.first) + ", before");
    char* text = accessor.second(s);
    text[6] = '\0';
    ExpectLengthHolds(s, std::string(accessor.first) + ", cut at 6");
    text[2] = 'x';
    ExpectLengthHolds(s, std::string(accessor.first) + ", changed before the cut");
    text[6] = 'f';
    ExpectLengthHolds(s, std::string(accessor.first) + ", made whole again");
    EXPECT_EQ(s.GetLength(), original.size());
  }
}

TEST(StringLength, FollowsEveryMemberThatEdits) {
  const std::pair<const char*, std::function<void(String&)>> edits[] = {
      {"SetAt(0, 3)", [](String& s) { s.SetAt(0, 3); }},
      {"SetAt('z', 1)", [](String& s) { s.SetAt('z', 1); }},
      {"SetAt(0, 0)", [](String& s) { s.SetAt(0, 0); }},
      {"Replace('d', 0)", [](String& s) { s.Replace('d', '\0'); }},
      {"Replace('a', 'x')", [](String& s) { s.Replace('a', 'x'); }},
      {"Replace(0, 'x')", [](String& s) { s.Replace('\0', 'x'); }},
      {"ToUpper", [](String& s) { s.ToUpper(); }},
      {"ToLower", [](String& s) { s.ToLower(); }},
      {"Resize(40)", [](String& s) { s.Resize(40); }},
      {"Resize(2)", [](String& s) { s.Resize(2); }},
      {"Set(\"ab\\0cd\", 5)", [](String& s) { s.Set("ab\0cd", 5); }},
      {"Set(own text + 3)", [](String& s) { s.Set(static_cast<const String&>(s).Get() + 3); }},
      {"+= 'd'", [](String& s) { s += 'd'; }},
      {"+= itself", [](String& s) { s += s; }},
      {"NewLine", [](String& s) { s.NewLine(); }},
      {"= 12", [](String& s) { s = 12; }},
  };
  for (const auto& edit : edits) {
    String s("abcd\nxyzd abcd");
    edit.second(s);
    ExpectLengthHolds(s, edit.first);
    // A second edit on the result, as a text is usually edited more than once.
    s.SetAt(0, 1);
    ExpectLengthHolds(s, std::string(edit.first) + ", then SetAt(0, 1)");
  }
}

// What the scans rely on: the header keeps the first zero, and every byte from it to the end of
// the block's granules is zero, whichever operation made the block.
TEST(StringLength, EveryNewBlockIsMeasuredAndPadded) {
  std::mt19937 random(11);
  for (std::size_t length = 0; length <= 100; ++length) {
    std::string source(length + 8, ' ');
    for (char& c : source) c = static_cast<char>('a' + random() % 26);
    const std::string text = source.substr(0, length);
    String base(text.c_str());
    // Each maker, and how many bytes it writes: the bytes behind an embedded zero are kept.
    struct Maker {
      const char* name;
      std::function<String()> make;
      std::size_t written;
    };
    const std::string withZero = text + '\0' + "tail";
    const Maker makers[] = {
        {"String(const char*)", [&] { return String(text.c_str()); }, length},
        {"copy", [&] { return String(base); }, length},
        {"Set(s, n)",
         [&] {
           String s;
           s.Set(source.c_str(), static_cast<int>(length));
           return s;
         },
         length},
        {"Set(s, n) with a zero",
         [&] {
           String s;
           s.Set(withZero.c_str(), static_cast<int>(withZero.size()));
           return s;
         },
         withZero.size()},
        {"Mid", [&] { return String(source.c_str()).Mid(3, static_cast<uint32_t>(length)); },
         length},
        {"Right", [&] { return String(source.c_str()).Right(static_cast<uint32_t>(length)); },
         length},
        {"Resize",
         [&] {
           String s(source.c_str());
           s.Resize(static_cast<uint32_t>(length));
           return s;
         },
         length},
        {"append",
         [&] {
           String s(text.substr(0, length / 2).c_str());
           s += String(text.substr(length / 2).c_str());
           return s;
         },
         length},
        {"operator+",
         [&] {
           return text.substr(0, length / 3).c_str() + String(text.substr(length / 3).c_str());
         },
         length},
    };
    for (const Maker& maker : makers) {
      const String s = maker.make();
      const char* characters = s.Get();
      ASSERT_NE(characters, nullptr);
      const std::size_t measured = std::strlen(characters);
      EXPECT_EQ(measured, length) << maker.name;
      EXPECT_EQ(VornCore::detail::TextLength(characters), measured) << maker.name << " " << length;
      EXPECT_TRUE(VornCore::detail::LengthKept(characters)) << maker.name;
      const std::size_t block = VornCore::detail::BlockBytes(maker.written);
      std::size_t nonZero = 0;
      for (std::size_t i = maker.written; i < block; ++i) nonZero += characters[i] != '\0';
      EXPECT_EQ(nonZero, 0u) << maker.name << " of length " << length << ": padding not cleared";
    }
  }
}

// Reading through a const String leaves the length kept (searches stay linear); a writable
// accessor gives it up for the life of the block, and a new block takes it back.
TEST(StringLength, OnlyWritableAccessorsGiveUpTheKeptLength) {
  String s("text");
  const String& reader = s;
  static_cast<void>(reader.Get());
  static_cast<void>(reader[1]);
  static_cast<void>(static_cast<const char*>(reader));
  EXPECT_TRUE(VornCore::detail::LengthKept(reader.Get()));
  static_cast<void>(s[1]);
  EXPECT_FALSE(VornCore::detail::LengthKept(reader.Get()));
  s = "other";
  EXPECT_TRUE(VornCore::detail::LengthKept(reader.Get()));
  String none;
  EXPECT_EQ(none.Get(), nullptr) << "no text has no block to mark";
}

// The folded key that the name look-up compares: the same for texts that compare equal, kept up
// to date by the members that edit in place, and not used once a writable accessor was taken.
TEST(StringLength, FoldedKeyFollowsTheText) {
  using VornCore::detail::FoldedKey;
  std::mt19937 random(5);
  for (int trial = 0; trial < 2000; ++trial) {
    std::string text(1 + random() % 40, ' ');
    for (char& c : text) c = "aAzZ09_@[\xe9"[random() % 10];
    std::string flipped = text;
    for (char& c : flipped) {
      if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 32);
      else if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c + 32);
    }
    const String a(text.c_str());
    const String b(flipped.c_str());
    ASSERT_TRUE(a == b);
    EXPECT_EQ(FoldedKey(a.Get()), FoldedKey(b.Get())) << text;
    EXPECT_NE(FoldedKey(a.Get()), 0u);
  }
  EXPECT_EQ(FoldedKey(nullptr), 0u);
  EXPECT_EQ(FoldedKey(String("").Get()), 0u);

  const String reference("Xbcd");
  String s("abcd");
  const String& reader = s;
  const uint16_t before = FoldedKey(reader.Get());
  s.SetAt('x', 0);
  EXPECT_EQ(FoldedKey(reader.Get()), FoldedKey(reference.Get())) << "SetAt renews the key";
  EXPECT_NE(FoldedKey(reader.Get()), before);
  s.ToLower();
  EXPECT_EQ(FoldedKey(reader.Get()), FoldedKey(reference.Get())) << "case changes keep it";
  s.Replace('x', 'a');
  EXPECT_EQ(FoldedKey(reader.Get()), before) << "Replace renews the key";
  s.Get()[0] = 'q';
  EXPECT_EQ(FoldedKey(reader.Get()), 0u) << "a writable accessor leaves no key to trust";
}
