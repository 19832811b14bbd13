// String parsers: integers, floats, booleans, scanned values, format argument counts, files.
#include <VornCore/file_names.h>
#include <VornCore/string.h>

#include "support/process.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

using VornCore::String;

namespace {

// Keeps null apart from "": null becomes a String with no text, which the parsers may treat
// differently, as IsDecimal does when it refuses the first and accepts the second.
String Make(const char* s) { return s != nullptr ? String(s) : String(); }
// Gives failure messages a printable word, since a null char pointer must not be streamed.
const char* Show(const char* s) { return s != nullptr ? s : "<none>"; }

// Two's-complement reading of the low 32 bits of a wider value.
int32_t Wrap32(unsigned long long value) {
  // Conversion to an unsigned type is modulo 2^32, so the upper half simply drops away.
  const auto low = static_cast<uint32_t>(value);
  // The upper half of the range is shifted down before the cast, so that the cast itself stays in
  // range: 0xffffffff becomes 0x7fffffff, and adding INT32_MIN gives -1.
  return low >= 0x80000000u ? static_cast<int32_t>(low - 0x80000000u) + INT32_MIN
                            : static_cast<int32_t>(low);
}

} // namespace

// IsDecimal is the strict parser: it takes digits and minus signs, or a lower-case "0x" form, and
// refuses everything else, blanks and a plus included.
TEST(String, IsDecimal) {
  struct Case {
    const char* text; // null: no text
    bool accepted;
    int value;
  };
  // A minus negates only at the front and is skipped elsewhere, so "1-2" gives 12. Values wrap at
  // 32 bits: 4294967297 is 2^32 + 1 and gives 1.
  const Case cases[] = {
      {nullptr, false, 0},
      {"", true, 0},
      {"0x1f", true, 31},
      {"0x1F", false, 0},
      {"0X1", false, 0},
      {"0x", true, 0},
      {"0xffffffff", true, -1},
      {"0x80000000", true, INT32_MIN},
      {"0x7fffffff", true, INT32_MAX},
      {"0x80000001", true, INT32_MIN + 1},
      {"0x-1", false, 0},
      {"-12", true, -12},
      {"1-2", true, 12},
      {"5-", true, 5},
      {"--", true, 0},
      {"+3", false, 0},
      {" 3", false, 0},
      {"3 ", false, 0},
      {"1.0", false, 0},
      {"007", true, 7},
      {"4294967297", true, 1},
      {"2147483648", true, INT32_MIN},
      {"\xb3", false, 0},
  };
  for (const Case& c : cases) {
    // 12345 is the value of none of the cases, so finding it afterwards proves that the output was
    // not written.
    int value = 12345;
    EXPECT_EQ(Make(c.text).IsDecimal(&value), c.accepted) << Show(c.text);
    if (c.accepted)
      EXPECT_EQ(value, c.value) << Show(c.text);
    else
      EXPECT_EQ(value, 12345) << "a rejected text leaves the output alone: " << Show(c.text);
    EXPECT_EQ(Make(c.text).IsDecimal(nullptr), c.accepted) << "a null output only tests";
  }
}

// ToDecimal refuses nothing: each decimal step multiplies by 10 and adds the byte minus 48.
TEST(String, ToDecimalCountsEveryCharacter) {
  struct Case {
    const char* text;
    int value;
  };
  // "12a" gives 12 * 10 + 49 = 169, and " 1" gives (32 - 48) * 10 + 1 = -159. For "-0x5" the steps
  // are 0, 72 and 725, negated at the end.
  const Case cases[] = {
      {"12a", 169}, // 'a' adds 97 - 48
      {"0xg", 0},   // a stranger in hexadecimal adds nothing, but still shifts
      {"0x1g", 16},   {"0x", 0},
      {"", 0},        {"-0x5", -725}, // not the hexadecimal form: 'x' counts 72
      {"1-2-3", 123}, {"-", 0},
      {" 1", -159},   {"\xe9", 0xe9 - 48}, // characters count as unsigned bytes
  };
  for (const Case& c : cases) EXPECT_EQ(String(c.text).ToDecimal(), c.value) << c.text;
  EXPECT_EQ(String().ToDecimal(), 0);
}

TEST(String, ToDecimalAgreesWithStrtoull) {
  std::mt19937 random(5);
  for (int trial = 0; trial < 3000; ++trial) {
    // Up to 12 digits overflow 32 bits but fit easily in 64, so strtoull gives the exact value and
    // Wrap32 the expected low half.
    std::string digits(1 + random() % 12, '0');
    for (char& c : digits) c = static_cast<char>('0' + random() % 10);
    const bool negative = random() % 2 != 0;
    const String decimal(((negative ? "-" : "") + digits).c_str());
    const unsigned long long magnitude = std::strtoull(digits.c_str(), nullptr, 10);
    // Subtracting from 0ull negates modulo 2^64, which keeps the low 32 bits those of the negative
    // number.
    EXPECT_EQ(decimal.ToDecimal(), Wrap32(negative ? 0ull - magnitude : magnitude))
        << decimal.Get();

    std::string hex(random() % 11, '0');
    // Only small hexadecimal letters are drawn, because IsDecimal refuses capitals after "0x". Ten
    // digits make 40 bits, so wrapping is met here too.
    for (char& c : hex) c = "0123456789abcdef"[random() % 16];
    const String hexadecimal(("0x" + hex).c_str());
    int value = 0;
    ASSERT_TRUE(hexadecimal.IsDecimal(&value)) << hexadecimal.Get();
    EXPECT_EQ(value, Wrap32(hex.empty() ? 0 : std::strtoull(hex.c_str(), nullptr, 16)))
        << hexadecimal.Get();
  }
}

// The accepted range joins the signed and unsigned readings and goes beyond both at the low end:
// -65536 to 65535 for a word, -256 to 255 for a byte. The value then keeps its low 16 or 8 bits.
TEST(String, IsWordAndIsByteAcceptSignedAndUnsignedRanges) {
  struct Case {
    const char* text;
    bool word;
    short wordValue;
    bool byte;
    signed char byteValue;
  };
  // 40000 as a word is 40000 - 65536 = -25536; 200 as a byte is 200 - 256 = -56; -129 as a byte is
  // -129 + 256 = 127.
  const Case cases[] = {
      {"65535", true, -1, false, 0},     {"65536", false, 0, false, 0},
      {"-65536", true, 0, false, 0},     {"-65537", false, 0, false, 0},
      {"40000", true, -25536, false, 0}, {"32768", true, -32768, false, 0},
      {"255", true, 255, true, -1},      {"256", true, 256, false, 0},
      {"-256", true, -256, true, 0},     {"-257", true, -257, false, 0},
      {"200", true, 200, true, -56},     {"-1", true, -1, true, -1},
      {"0x7f", true, 127, true, 127},    {"abc", false, 0, false, 0},
      {"-128", true, -128, true, -128},  {"-129", true, -129, true, 127},
  };
  for (const Case& c : cases) {
    // 99 is no expected value in the table, so it marks an output left untouched by a refusal.
    short word = 99;
    signed char byte = 99;
    EXPECT_EQ(String(c.text).IsWord(&word), c.word) << c.text;
    EXPECT_EQ(word, c.word ? c.wordValue : 99) << c.text;
    EXPECT_EQ(String(c.text).IsByte(&byte), c.byte) << c.text;
    EXPECT_EQ(byte, c.byte ? c.byteValue : 99) << c.text;
  }
  EXPECT_FALSE(String().IsWord(nullptr));
  EXPECT_FALSE(String().IsByte(nullptr));
}

TEST(String, IsFloat) {
  struct Case {
    const char* text;
    bool accepted;
    float value;
  };
  // One small f may end the text, and may even stand alone as 0. Exponents, a plus, blanks and a
  // capital F are refused.
  const Case cases[] = {
      {"1.5", true, 1.5f}, {"1.5f", true, 1.5f}, {"-.5", true, -0.5f}, {"f", true, 0.0f},
      {"", true, 0.0f},    {"42", true, 42.0f},  {"1e5", false, 0},    {"+1", false, 0},
      {" 1", false, 0},    {"1.5F", false, 0},   {"1f5", false, 0},    {"ff", false, 0},
      {"1.5ff", false, 0}, {nullptr, false, 0},
  };
  for (const Case& c : cases) {
    float value = 7.0f;
    EXPECT_EQ(Make(c.text).IsFloat(&value), c.accepted) << Show(c.text);
    EXPECT_EQ(value, c.accepted ? c.value : 7.0f) << Show(c.text);
  }
  // Starting at 1 shows that the output is written. Since -0.0f == 0.0f, the sign needs its own
  // signbit check.
  float minus = 1.0f;
  ASSERT_TRUE(String("-").IsFloat(&minus));
  EXPECT_EQ(minus, 0.0f);
  EXPECT_TRUE(std::signbit(minus)) << "a lone minus gives negative zero";

  float twoPoints = 0.0f;
  // Digits after the second point go on counting as decimals of the first, hence 1.23. The value
  // is built in rounded float steps, so it is compared with a tolerance.
  ASSERT_TRUE(String("1.2.3").IsFloat(&twoPoints));
  EXPECT_NEAR(twoPoints, 1.23f, 1e-6f) << "a second point changes nothing";
}

TEST(String, ToFloatIsCloseToStrtof) {
  // The value is built digit by digit in 32-bit floats, so it may differ from the correctly
  // rounded strtof by a few units in the last place, never more.
  std::mt19937 random(11);
  for (int trial = 0; trial < 3000; ++trial) {
    // Both counts can be 0, leaving "" or "-", for which strtof returns zero. The tolerance below
    // is relative, so it shrinks to 0 there and the result must be a zero too.
    const int intDigits = static_cast<int>(random() % 5);
    const int fracDigits = static_cast<int>(random() % 4);
    std::string text = random() % 2 != 0 ? "-" : "";
    for (int i = 0; i < intDigits; ++i) text += static_cast<char>('0' + random() % 10);
    if (fracDigits > 0) text += '.';
    for (int i = 0; i < fracDigits; ++i) text += static_cast<char>('0' + random() % 10);
    const float expected = std::strtof(text.c_str(), nullptr);
    const float value = String(text.c_str()).ToFloat();
    EXPECT_NEAR(value, expected, std::fabs(expected) * 1e-6f) << text;
  }
  // The expected value repeats the parser's arithmetic, digits gathered as 250 and then scaled by
  // 0.1 * 0.1, so exact equality holds where a plain 2.5f might differ in the last place.
  EXPECT_EQ(String("2.50").ToFloat(), 250.0f * (0.1f * 0.1f));
  EXPECT_EQ(String("12a").ToFloat(), 169.0f) << "any other character adds a digit";
  EXPECT_EQ(String("\xe9").ToFloat(), 185.0f) << "characters count as unsigned bytes";
  // Byte 0xff adds 255 - 48 = 207, so the digits run 1, 217, 2175, and the single decimal scales
  // once by 0.1.
  EXPECT_EQ(String("1\xff.5").ToFloat(), (2170.0f + 5.0f) * 0.1f);
  EXPECT_EQ(String().ToFloat(), 0.0f);
}

TEST(String, NumericConversionOperators) {
  EXPECT_EQ(static_cast<int>(String("42")), 42);
  // The conversion follows the strict test, not ToDecimal, which would count the letters as digits
  // and give 5451.
  EXPECT_EQ(static_cast<int>(String("abc")), 0);
  EXPECT_EQ(static_cast<int>(String()), 0);
  EXPECT_EQ(static_cast<float>(String("1.5f")), 1.5f);
  EXPECT_EQ(static_cast<float>(String("abc")), 0.0f);
  EXPECT_EQ(static_cast<float>(String()), 0.0f);
}

TEST(String, IsBool) {
  struct Case {
    const char* text;
    bool accepted;
    bool value;
  };
  const Case cases[] = {
      {"true", true, true},    {"TRUE", true, true},    {"False", true, false},
      {"fALSE", true, false},  {"1", false, false},     {"yes", false, false},
      {" true", false, false}, {"true ", false, false}, {"tru", false, false},
      {"truee", false, false}, {"", false, false},      {nullptr, false, false},
  };
  for (const Case& c : cases) {
    // Starting from the opposite of the table's value means that an accepted text must really
    // write its result to pass.
    bool value = !c.value;
    const bool before = value;
    EXPECT_EQ(Make(c.text).IsBool(&value), c.accepted) << Show(c.text);
    EXPECT_EQ(value, c.accepted ? c.value : before) << Show(c.text);
  }
}

TEST(String, ExtractScansFromAnOffset) {
  // Offsets 1, 4 and 8 each point at the blank before a number, so the scan has to skip it. Read
  // as unsigned, -1 becomes 2^32 - 1.
  const String s("x 12 3.5 -1");
  int i = 0;
  EXPECT_TRUE(s.Extract(i, 1));
  EXPECT_EQ(i, 12);
  float f = 0.0f;
  EXPECT_TRUE(s.Extract(f, 4));
  EXPECT_EQ(f, 3.5f);
  unsigned u = 0;
  EXPECT_TRUE(s.Extract(u, 8));
  EXPECT_EQ(u, 4294967295u);

  // One variable passes through all the integer refusals and is checked once at the end, so a
  // write by any of them would show.
  int untouched = 77;
  EXPECT_FALSE(s.Extract(untouched, 0)) << "'x' is no number";
  EXPECT_FALSE(s.Extract(untouched, s.GetLength())) << "nothing left to scan at the end";
  EXPECT_FALSE(s.Extract(untouched, s.GetLength() + 1));
  EXPECT_FALSE(s.Extract(untouched, UINT32_MAX));
  EXPECT_FALSE(String().Extract(untouched, 0));
  EXPECT_EQ(untouched, 77);
  float untouchedFloat = 7.0f;
  EXPECT_FALSE(String("").Extract(untouchedFloat, 0));
  EXPECT_FALSE(s.Extract(untouchedFloat, 100));
  EXPECT_EQ(untouchedFloat, 7.0f);
}

#ifdef _WIN32
// Whether a field's number, after blanks and a sign, is a "0x" prefix followed by neither a
// hexadecimal digit nor a point. C's scanf pushes back at most one character, so such a field is
// a matching failure, as glibc's scanf and the library have it; MinGW's scanf reads the "0".
bool IsCutShortHexPrefix(const char* field) {
  while (*field == ' ' || *field == '\t') ++field;
  // One sign at most is skipped, so "+-0x" is not taken for a prefix.
  if (*field == '+' || *field == '-') ++field;
  // The tests run left to right and stop early, so no character behind the terminator is read:
  // field[2] is reached only after '0' and an x.
  if (field[0] != '0' || (field[1] != 'x' && field[1] != 'X')) return false;
  const unsigned char after = static_cast<unsigned char>(field[2]);
  return after != '.' && std::isxdigit(after) == 0;
}
#endif

TEST(String, ExtractAgreesWithSscanfInRange) {
  // The C library's scan is the truth wherever its result is defined: values that fit the
  // target. Texts are drawn from the characters of every accepted form (signs, blanks, digits,
  // points, exponents, the "0x" prefix, "inf", "infinity", "nan(...)") so that the cut-short forms
  // are met as often as the whole ones.
  const std::string alphabet = " \t+-0123456789.eExXpPafinityINFAN()";
  std::mt19937 random(20260117);
  int floatsRead = 0;
  int intsRead = 0;
  for (int trial = 0; trial < 60000; ++trial) {
    std::string text(random() % 11, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    // The number goes in front of the random text, which may lengthen it, cut into its meaning or
    // follow as junk. The exponents keep the printed number itself well within float range.
    if (trial % 3 == 0) {
      // A number as printf writes it, so that many fields are complete values.
      // Drawn one at a time: the order in which arguments are evaluated is unspecified.
      const auto digits = static_cast<int>(random() % 10);
      const double mantissa = static_cast<double>(random() % 100000) - 50000.0;
      const auto exponent = static_cast<int>(random() % 120) - 60;
      char number[64];
      std::snprintf(number, sizeof number, "%.*g", digits, std::ldexp(mantissa, exponent));
      text = number + text;
    }
    const String s(text.c_str());
    // An empty text must not reach the modulo. Otherwise the offset is below the length, so there
    // is at least one character to scan.
    const uint32_t offset = text.empty() ? 0 : static_cast<uint32_t>(random() % text.size());
    const char* field = text.c_str() + offset;

    // strtof reports a range error through errno but does not clear it on success, so an old
    // ERANGE would wrongly skip this field.
    errno = 0;
    std::strtof(field, nullptr);
    if (errno != ERANGE) {
      float expected = 7.0f;
#ifdef _WIN32
      const bool scanned = !IsCutShortHexPrefix(field) && std::sscanf(field, "%f", &expected) == 1;
#else
      const bool scanned = std::sscanf(field, "%f", &expected) == 1;
#endif
      float value = 7.0f;
      ASSERT_EQ(s.Extract(value, offset), scanned) << "'" << field << "'";
      // Comparing bytes tells -0 from 0 and lets a NaN match, which == would not. After a refusal
      // both sides must still hold 7.
      ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0)
          << "'" << field << "': " << value << " instead of " << expected;
      floatsRead += scanned ? 1 : 0;
    }

    errno = 0;
    const long long wide = std::strtoll(field, nullptr, 10);
    // sscanf has no defined result for a number that does not fit an int, so such fields are left
    // to the test of out-of-range values.
    if (errno != ERANGE && wide >= INT32_MIN && wide <= INT32_MAX) {
      int expected = 7;
      const bool scanned = std::sscanf(field, "%d", &expected) == 1;
      int value = 7;
      ASSERT_EQ(s.Extract(value, offset), scanned) << "'" << field << "'";
      ASSERT_EQ(value, expected) << "'" << field << "'";
      // The same field is read again as unsigned and must give the same 32 bits, so the signed
      // scan serves as reference for both.
      unsigned asUnsigned = 7;
      ASSERT_EQ(s.Extract(asUnsigned, offset), scanned) << "'" << field << "'";
      ASSERT_EQ(asUnsigned, static_cast<unsigned>(expected)) << "'" << field << "'";
      intsRead += scanned ? 1 : 0;
    }
  }
  EXPECT_GT(floatsRead, 20000) << "the sweep must read many values, not only refuse";
  EXPECT_GT(intsRead, 20000);
}

TEST(String, ExtractDefinesValuesOutOfRange) {
  // Integers keep their low 32 bits in two's complement, at any length; floats are rounded once,
  // to an infinity when too large and to a subnormal or zero when too small.
  struct IntCase {
    const char* text;
    int value;
  };
  // 99999999999 less 23 * 2^32 is 1215752191. Digit strings past 2^64 must wrap the same way, so
  // the parser may not clamp at a wider type's limit.
  const IntCase ints[] = {
      {"2147483648", INT32_MIN},
      {"-2147483649", INT32_MAX},
      {"4294967295", -1},
      {"4294967296", 0},
      {"99999999999", 1215752191},
      {"-99999999999", -1215752191},
      {"9223372036854775808", 0},           // 2^63, one past strtoll's range
      {"-9223372036854775809", -1},         // -2^63 - 1
      {"18446744073709551621", 5},          // 2^64 + 5
      {"99999999999999999999", 1661992959}, // 10^20 - 1
      {"-99999999999999999999", -1661992959},
      {" \t+000000000000000000000000000042x", 42},
  };
  for (const IntCase& c : ints) {
    int value = 7;
    EXPECT_TRUE(String(c.text).Extract(value, 0)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    unsigned asUnsigned = 7;
    EXPECT_TRUE(String(c.text).Extract(asUnsigned, 0)) << c.text;
    EXPECT_EQ(asUnsigned, static_cast<unsigned>(c.value)) << c.text;
  }

  struct FloatCase {
    const char* text;
    float value;
  };
  // The table probes both sides of each limit: 3.4028235e38 stays FLT_MAX while 3.5e38 becomes
  // infinite. In "0x1.8p3" the mantissa is 1.5 and the exponent a power of two: 1.5 * 8 = 12.
  const FloatCase floats[] = {
      {"1e99", HUGE_VALF},
      {"-1e99", -HUGE_VALF},
      {"3.5e38", HUGE_VALF},
      {"3.4028235e38", FLT_MAX},
      {"3.40282356e38", FLT_MAX}, // below the half-way point to the next power of two
      {"1e-99", 0.0f},
      {"0x1p-149", std::ldexp(1.0f, -149)}, // the smallest subnormal
      {"0x1p128", HUGE_VALF},
      {"0x1.8p3", 12.0f},
      {"-Infinity", -HUGE_VALF},
      // Just above the half-way point between 1 and the next float: rounded through double it
      // would land on the half-way point and then go to 1.
      {"1.0000000596046447755", 1.0f + FLT_EPSILON},
  };
  for (const FloatCase& c : floats) {
    float value = 7.0f;
    EXPECT_TRUE(String(c.text).Extract(value, 0)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  float nan = 7.0f;
  EXPECT_TRUE(String("nan(12)").Extract(nan, 0));
  // A NaN is unequal even to itself, so it cannot join the table above, which compares with
  // equality.
  EXPECT_TRUE(std::isnan(nan));
}

TEST(String, ExtractRefusesWhatTheScanRefuses) {
  // None of these holds a digit that either scan can reach: a lone sign, a second sign, a bare
  // point or an exponent without a mantissa. Blanks and newlines in front do not help.
  const char* const neither[] = {"", "   ", "-", "+", "+-1", ".", "e5", "x", "\n-"};
  for (const char* text : neither) {
    int value = 7;
    EXPECT_FALSE(String(text).Extract(value, 0)) << "'" << text << "'";
    EXPECT_EQ(value, 7) << "'" << text << "'";
    float f = 7.0f;
    EXPECT_FALSE(String(text).Extract(f, 0)) << "'" << text << "'";
    EXPECT_EQ(f, 7.0f) << "'" << text << "'";
  }
  // strtof would cut these short to "0" or "inf"; the scan refuses them whole.
  const char* const cutShort[] = {"0x", "-0x", " 0X", "0xg", "0xp1", "infi", "infin", "-INFINIT"};
  // Only floats are tried, because a decimal integer scan reads the 0 of "0x" and stops at the x.
  // Once a float field goes past "inf", it must complete "infinity".
  for (const char* text : cutShort) {
    float f = 7.0f;
    EXPECT_FALSE(String(text).Extract(f, 0)) << "'" << text << "'";
    EXPECT_EQ(f, 7.0f) << "'" << text << "'";
  }
  float cut = 7.0f;
  EXPECT_TRUE(String("0x.g").Extract(cut, 0)) << "a point after the prefix reads 0, as the scan";
  EXPECT_EQ(cut, 0.0f);
}

TEST(String, CountNbArgs) {
  struct Case {
    const char* text;
    uint32_t count;
  };
  // "%%" is a literal percent sign, consumed as a pair from the left. So "%%%d" is one pair and
  // one argument, and "%%%" leaves a last sign that counts as 1.
  const Case cases[] = {
      {"%d of %s", 2}, {"100%%", 0}, {"%%%d", 1}, {"%5.2f%%", 1}, {"%", 1},
      {"%%%", 1},      {"plain", 0}, {"", 0},     {nullptr, 0},   {"%%%%", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Make(c.text).CountNbArgs(), c.count) << Show(c.text);
}

// Each test gets its own new directory, so files and links from one cannot affect the other.
class StringFiles : public ::testing::Test {
protected:
  void SetUp() override {
    dir = VornTest::MakeUniqueDirectory(VornTest::SystemTemporaryDirectory(), "vorn_text_");
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override {
    // The list covers the names used by all tests of the fixture; removing one that was not made
    // just fails unnoticed. Directories go last, since rmdir takes only empty ones, so a new file
    // name must be added here.
    for (const char* name : {"/present.bin", "/to_dir", "/to_file", "/dangling"})
      std::remove((dir + name).c_str());
    rmdir((dir + "/sub").c_str());
    rmdir(dir.c_str());
  }
  std::string dir;
};

TEST_F(StringFiles, IsFileOpensForReading) {
  const std::string present = dir + "/present.bin";
  // Opening for writing and closing at once leaves an empty file, which must still count as a
  // file.
  std::FILE* file = std::fopen(present.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);

  EXPECT_TRUE(String(present.c_str()).IsFile());
  EXPECT_FALSE(String((dir + "/missing.bin").c_str()).IsFile());
  EXPECT_FALSE(String(dir.c_str()).IsFile()) << "a directory is not a file";
  EXPECT_FALSE(String("").IsFile());
  EXPECT_FALSE(String().IsFile());
}

// IsFile and FileExists must give the same answer for each kind of path, so a change to one has to
// be made in both.
TEST_F(StringFiles, IsFileIsTheTestOfFileExists) {
  const std::string present = dir + "/present.bin";
  std::FILE* file = std::fopen(present.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  ASSERT_TRUE(VornTest::MakeDirectory(dir + "/sub"));
#ifndef _WIN32 // Windows lets only privileged users make symbolic links
  // The links must be judged by what they lead to: a directory, a file, and a name that is not
  // created.
  ASSERT_EQ(symlink((dir + "/sub").c_str(), (dir + "/to_dir").c_str()), 0);
  ASSERT_EQ(symlink(present.c_str(), (dir + "/to_file").c_str()), 0);
  ASSERT_EQ(symlink((dir + "/gone").c_str(), (dir + "/dangling").c_str()), 0);
#endif

  struct Case {
    std::string name;
    bool file;
  };
  const Case cases[] = {
      {present, true},          {dir + "/sub", false},
#ifndef _WIN32
      {dir + "/to_file", true}, {dir + "/to_dir", false}, {dir + "/dangling", false},
#endif
      {present + "/", false},   {dir + "/gone", false},   {"", false},
  };
  // The present file with a slash at the end must be refused, since that form names a directory.
  for (const Case& c : cases) {
    EXPECT_EQ(String(c.name.c_str()).IsFile(), c.file) << c.name;
    EXPECT_EQ(VornCore::FileExists(c.name.c_str()), c.file) << c.name;
  }
  EXPECT_FALSE(String().IsFile());
}
