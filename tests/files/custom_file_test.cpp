#include "files/sandbox.h"

#include <VornCore/custom_file.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

using VornCore::CCustomFile;
using VornCore::String;
using VornTest::Sandbox;

static_assert(!std::is_copy_constructible_v<CCustomFile>, "one owner per stream");
static_assert(!std::is_copy_assignable_v<CCustomFile>, "one owner per stream");

namespace {

// A file of the given bytes in a sandbox, opened for reading.
class Reader {
public:
  explicit Reader(const std::string& bytes, const char* mode = nullptr) {
    box.Write("f", bytes);
    file = std::make_unique<CCustomFile>(String((box / "f").c_str()), mode);
  }
  CCustomFile& operator*() { return *file; }
  CCustomFile* operator->() { return file.get(); }

  Sandbox box;
  std::unique_ptr<CCustomFile> file;
};

// Every line GetLine returns until it gives false.
std::vector<std::string> Lines(const std::string& bytes) {
  Reader reader(bytes);
  std::vector<std::string> lines;
  char line[256];
  while (reader->GetLine(line)) lines.emplace_back(line);
  return lines;
}

using Strings = std::vector<std::string>;

} // namespace

TEST(CCustomFile, OnlyCarriageReturnsEndLines) {
  const struct {
    std::string bytes;
    Strings lines;
  } cases[] = {
      {"ab\r\ncd\r\n", {"ab", "cd"}},
      {"ab\rcd\r", {"ab", "cd"}},
      {"ab\ncd", {}},                 // line feeds alone never end a line
      {"ab\rcd", {"ab"}},             // the last line needs its carriage return
      {"ab\r\r\n\r", {"ab", "", ""}}, // empty lines
      {"a\nb\r", {"ab"}},             // a line feed is dropped wherever it stands
      {"\n\n\r", {""}},
      {std::string("a\0b\r", 4), {"a"}}, // a zero byte is stored like any character
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Lines(c.bytes), c.lines) << c.bytes;
}

TEST(CCustomFile, BoundedGetLineNeverWritesPastItsSize) {
  Reader reader("abcdef\r\nxy\r\n\r");
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  ASSERT_TRUE(reader->GetLine(buffer, 3));
  EXPECT_STREQ(buffer, "ab") << "a long line is cut to size - 1 characters";
  EXPECT_EQ(std::string(buffer + 3, 5), "#####") << "nothing written past size";
  ASSERT_TRUE(reader->GetLine(buffer, 3)) << "the rest of the long line was skipped";
  EXPECT_STREQ(buffer, "xy") << "a line that fits exactly";
  ASSERT_TRUE(reader->GetLine(buffer, 1));
  EXPECT_STREQ(buffer, "");
  EXPECT_FALSE(reader->GetLine(buffer, 8));
}

TEST(CCustomFile, BoundedGetLineRefusesNothingToWriteInto) {
  Reader reader("ab\rcd\r");
  char buffer[4] = "###";
  EXPECT_FALSE(reader->GetLine(buffer, 0));
  EXPECT_STREQ(buffer, "###");
  EXPECT_FALSE(reader->GetLine(nullptr, 4));
  EXPECT_FALSE(reader->GetLine(nullptr));
  ASSERT_TRUE(reader->GetLine(buffer, 4)) << "the refusals consumed nothing";
  EXPECT_STREQ(buffer, "ab");
}

TEST(CCustomFile, TypedReadsAreLittleEndian) {
  Reader reader(std::string("\x01\x02\x03\x04\x00\x00\xc0\x3f\xfe", 9));
  EXPECT_EQ(reader->GetWord(), 513u);
  ASSERT_TRUE(reader->Seek(0));
  EXPECT_EQ(reader->GetDword(), 67305985u);
  ASSERT_TRUE(reader->Seek(0));
  EXPECT_EQ(reader->GetByte(), 1u);
  ASSERT_TRUE(reader->Seek(4));
  EXPECT_EQ(reader->GetFloat(), 1.5f);
  EXPECT_EQ(reader->GetByte(), 0xfeu);
}

TEST(CCustomFile, TypedReadsAtTheEndGiveZero) {
  Reader reader(std::string("\x11\x22\x33", 3));
  EXPECT_EQ(reader->GetDword(), 0u) << "three bytes do not make a dword";
  ASSERT_TRUE(reader->Seek(2));
  EXPECT_EQ(reader->GetWord(), 0u);
  EXPECT_EQ(reader->GetByte(), 0u);
  EXPECT_EQ(reader->GetFloat(), 0.0f);
}

TEST(CCustomFile, FloatIsTheBitPatternRead) {
  // A signalling NaN's pattern must come back unchanged.
  Reader reader(std::string("\x01\x00\x80\x7f", 4));
  const float value = reader->GetFloat();
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  EXPECT_EQ(bits, 0x7f800001u);
}

TEST(CCustomFile, LoadTakesTheFileAndClosesTheStream) {
  const std::string bytes("0123456789");
  Reader reader(bytes);
  uint32_t size = 0;
  const unsigned char* block = reader->Load(size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), size), bytes);
  EXPECT_EQ(reader->GetByte(), 0u);
  char line[16];
  EXPECT_FALSE(reader->GetLine(line));
  size = 77;
  EXPECT_EQ(reader->Load(size), nullptr) << "the stream is gone";
  EXPECT_EQ(size, 77u) << "no stream: size is not written";
}

TEST(CCustomFile, LoadReadsFromTheCurrentPosition) {
  Reader reader("abcdef");
  EXPECT_EQ(reader->GetWord(), 'a' | ('b' << 8));
  uint32_t size = 0;
  const unsigned char* block = reader->Load(size);
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(size, 6u) << "the size is the file's";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), size), std::string("cdef\0\0", 6))
      << "bytes the file no longer holds are zero";
}

TEST(CCustomFile, LoadOfAnEmptyFile) {
  Reader reader("");
  uint32_t size = 5;
  EXPECT_EQ(reader->Load(size), nullptr);
  EXPECT_EQ(size, 0u);
}

TEST(CCustomFile, GetStringReadsZeroTerminatedStrings) {
  Reader reader(std::string("abc\0de\0fg", 9));
  EXPECT_STREQ(reader->GetString(), "abc");
  EXPECT_STREQ(reader->GetString(), "de");
  EXPECT_STREQ(reader->GetString(), "fg") << "the end of the file ends a string";
  const char* atEnd = reader->GetString();
  ASSERT_NE(atEnd, nullptr);
  EXPECT_STREQ(atEnd, "");
}

TEST(CCustomFile, GetStringCutsAt1023Characters) {
  const std::string longest(1023, 'x');
  Reader reader(longest + '\0' + std::string(1500, 'y') + '\0' + "next" + '\0');
  EXPECT_EQ(std::string(reader->GetString()), longest);
  EXPECT_EQ(std::string(reader->GetString()), std::string(1023, 'y'));
  EXPECT_STREQ(reader->GetString(), "next") << "the rest of the long string was skipped";
}

TEST(CCustomFile, GetBuffer) {
  Reader reader("abcdef");
  unsigned char buffer[8] = {};
  EXPECT_FALSE(reader->GetBuffer(buffer, 0));
  EXPECT_FALSE(reader->GetBuffer(nullptr, 4));
  EXPECT_TRUE(reader->GetBuffer(buffer, 4));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "abcd")
      << "the refusals read nothing";
  EXPECT_TRUE(reader->GetBuffer(buffer, 8)) << "a short read is not reported";
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "ef");
}

TEST(CCustomFile, WithoutAFileEveryReadFails) {
  Sandbox box;
  box.MakeDirectory("dir");
  for (const String& path : {String((box / "missing").c_str()), String((box / "dir").c_str()),
                             String(), String("")}) {
    SCOPED_TRACE(path.Get() != nullptr ? path.Get() : "(no text)");
    CCustomFile file(path, nullptr);
    char line[8];
    unsigned char buffer[4];
    uint32_t size = 123;
    EXPECT_FALSE(file.GetLine(line));
    EXPECT_FALSE(file.GetLine(line, sizeof line));
    EXPECT_FALSE(file.GetBuffer(buffer, sizeof buffer));
    EXPECT_FALSE(file.Seek(0));
    EXPECT_EQ(file.GetString(), nullptr);
    EXPECT_EQ(file.Load(size), nullptr);
    EXPECT_EQ(size, 123u);
    EXPECT_EQ(file.GetByte(), 0u);
    EXPECT_EQ(file.GetWord(), 0u);
    EXPECT_EQ(file.GetDword(), 0u);
    EXPECT_EQ(file.GetFloat(), 0.0f);
  }
}

TEST(CCustomFile, TheModeIsPassedToTheLibrary) {
  Sandbox box;
  {
    CCustomFile reader(String((box / "created").c_str()), nullptr);
    EXPECT_FALSE(box.Exists("created")) << "the default mode only reads";
  }
  {
    CCustomFile appender(String((box / "created").c_str()), "ab");
    EXPECT_TRUE(box.Exists("created"));
  }
  box.Write("text", "abc\rdef\r");
  CCustomFile reader(String((box / "text").c_str()), "r");
  char line[8];
  ASSERT_TRUE(reader.GetLine(line));
  EXPECT_STREQ(line, "abc");
}
