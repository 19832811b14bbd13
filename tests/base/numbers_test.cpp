// Number texts of the base layer: the writers against the C library's printf, which is the
// independent truth for every form they claim, over edge values and seeded random ones; the scan
// fields against sscanf.
#include "base/numbers.h"

#include "support/built_locale.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace VornCore::detail;

namespace {

std::string Text(const char* first, const char* end) {
  return end != nullptr ? std::string(first, end) : std::string("(did not fit)");
}

std::string Signed(int64_t value) {
  char text[kIntegerTextCapacity];
  return Text(text, FormatSigned(text, text + sizeof text, value));
}

std::string Unsigned(uint64_t value) {
  char text[kIntegerTextCapacity];
  return Text(text, FormatUnsigned(text, text + sizeof text, value));
}

std::string Fixed(double value, int decimals) {
  std::vector<char> text(FixedTextCapacity(decimals));
  return Text(text.data(), FormatFixed(text.data(), text.data() + text.size(), value, decimals));
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return length >= 0 && static_cast<std::size_t>(length) < sizeof text ? std::string(text, length)
                                                                       : "(printf failed)";
}

template <typename F> F FromBits(uint64_t bits) {
  F value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Integers whose number of significant bits is drawn evenly, so that short and long texts are
// met alike (plain random 64-bit values almost all have 19 or 20 digits).
uint64_t SpreadBits(std::mt19937_64& random) {
  const unsigned width = static_cast<unsigned>(random() % 65);
  return width == 0 ? 0 : random() >> (64 - width);
}

// The decimal digits the library writes: "%f" in the storage, "%.4f" in String. 0 and 17 frame
// them (no point at all; more digits than a double holds).
constexpr int kDecimals[] = {6, 4, 0, 1, 17};

} // namespace

TEST(FormatSigned, MatchesPrintfAtTheEdgesAndAtRandom) {
  const int64_t edges[] = {0,         1,         -1,        9,         10,       -10,
                           INT32_MIN, INT32_MAX, INT64_MIN, INT64_MAX, INT8_MIN, INT16_MIN};
  for (const int64_t v : edges) {
    EXPECT_EQ(Signed(v), Printf("%lld", static_cast<long long>(v)));
  }
  std::mt19937_64 random(20260301);
  for (int i = 0; i < 20000; ++i) {
    const uint64_t bits = SpreadBits(random);
    const int64_t v =
        (random() & 1) != 0 ? static_cast<int64_t>(bits) : -static_cast<int64_t>(bits >> 1);
    ASSERT_EQ(Signed(v), Printf("%lld", static_cast<long long>(v)));
  }
}

TEST(FormatUnsigned, MatchesPrintfAtTheEdgesAndAtRandom) {
  const uint64_t edges[] = {0, 1, 9, 10, UINT32_MAX, uint64_t{UINT32_MAX} + 1, UINT64_MAX};
  for (const uint64_t v : edges) {
    EXPECT_EQ(Unsigned(v), Printf("%llu", static_cast<unsigned long long>(v)));
  }
  std::mt19937_64 random(20260302);
  for (int i = 0; i < 20000; ++i) {
    const uint64_t v = SpreadBits(random);
    ASSERT_EQ(Unsigned(v), Printf("%llu", static_cast<unsigned long long>(v)));
  }
}

// The truth for Fixed: printf's "%.*f". MinGW's printf drops the sign of a NaN, which glibc's
// writes, and the formatter with it on every platform: there the sign is put back.
std::string PrintfFixed(int decimals, double v) {
  std::string text = Printf("%.*f", decimals, v);
#ifdef _WIN32
  if (std::isnan(v) && std::signbit(v) && text[0] != '-') text = "-" + text;
#endif
  return text;
}

TEST(FormatFixed, MatchesPrintfOnEdgeValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double edges[] = {
      0.0, -0.0, static_cast<double>(-0.0f), 1.0, -1.0, 1.5,
      // Exact ties at four and six decimals: printf rounds them half to even.
      0.5, 2.5, 0.00005, 0.00015, 0.00025, 0.0000005, 0.0000025, 0.0000015, 1.00005,
      // Values that are not what they look like in decimal.
      0.1, 0.7, 1e22, 1e23, 123456.789,
      // The float range, widened as "%f" receives a float.
      static_cast<double>(FLT_MIN), static_cast<double>(FLT_TRUE_MIN), static_cast<double>(FLT_MAX),
      static_cast<double>(-FLT_MAX), static_cast<double>(1e38f),
      static_cast<double>(std::nextafter(0.0f, 1.0f)),
      // The double range: denormals, the largest value with its 309 integer digits.
      DBL_MIN, DBL_TRUE_MIN, -DBL_TRUE_MIN, DBL_MAX, -DBL_MAX,
      // Not numbers: printf writes inf, -inf, nan and -nan.
      inf, -inf, nan, -nan};
  for (const double v : edges) {
    for (const int decimals : kDecimals) {
      EXPECT_EQ(Fixed(v, decimals), PrintfFixed(decimals, v))
          << "decimals " << decimals << ", value " << Printf("%a", v);
    }
  }
}

TEST(FormatFixed, MatchesPrintfOnRandomFloatsAndDoubles) {
  std::mt19937_64 random(20260303);
  for (int i = 0; i < 20000; ++i) {
    const uint64_t bits = random();
    // Every bit pattern: NaNs with payloads, infinities, denormals and the whole exponent range.
    const double asFloat = static_cast<double>(FromBits<float>(bits >> 32));
    const double asDouble = FromBits<double>(bits);
    // Multiples of a power of two near the rounding digit: exact ties come up often.
    const double tie =
        std::ldexp(static_cast<double>(static_cast<int64_t>(bits % 2000001) - 1000000),
                   -static_cast<int>((bits >> 40) % 32));
    for (const double v : {asFloat, asDouble, tie}) {
      for (const int decimals : {6, 4}) {
        ASSERT_EQ(Fixed(v, decimals), PrintfFixed(decimals, v))
            << "decimals " << decimals << ", value " << Printf("%a", v);
      }
    }
  }
}

TEST(NumberTexts, TheCapacitiesHoldTheLongestTextsAndOneLessDoesNot) {
  char text[FixedTextCapacity(6)];
  struct Case {
    const char* name;
    std::size_t room;
    char* (*write)(char*, char*);
  };
  const Case cases[] = {
      {"INT64_MIN", kIntegerTextCapacity,
       [](char* f, char* l) { return FormatSigned(f, l, INT64_MIN); }},
      {"UINT64_MAX", kIntegerTextCapacity,
       [](char* f, char* l) { return FormatUnsigned(f, l, UINT64_MAX); }},
      {"-DBL_MAX", FixedTextCapacity(6),
       [](char* f, char* l) { return FormatFixed(f, l, -DBL_MAX, 6); }},
  };
  for (const Case& c : cases) {
    char* end = c.write(text, text + c.room);
    ASSERT_NE(end, nullptr) << c.name;
    EXPECT_EQ(static_cast<std::size_t>(end - text), c.room) << c.name << " fills its capacity";
    EXPECT_EQ(c.write(text, text + c.room - 1), nullptr) << c.name << " with one character less";
  }
}

TEST(ScanIntField, ReadsWhatSscanfReads) {
  const char* const fields[] = {"0",   "-0",    "+7", "  \t\n-12x", "2147483647", "-2147483648",
                                "007", "12 34", "",   " ",          "-",          "+",
                                "+-1", "--1",   "x1", "0x10"};
  for (const char* field : fields) {
    int expected = 99;
    const bool scanned = std::sscanf(field, "%d", &expected) == 1;
    int32_t value = 99;
    EXPECT_EQ(ScanIntField(field, value), scanned) << "'" << field << "'";
    EXPECT_EQ(value, expected) << "'" << field << "'";
  }
}

TEST(ScanIntField, KeepsTheLow32BitsOutOfRange) {
  struct Case {
    const char* field;
    int32_t value;
  };
  const Case cases[] = {
      {"4294967295", -1},
      {"4294967296", 0},
      {"-2147483649", INT32_MAX},
      {"9223372036854775808", 0},             // just past strtoll's range
      {"-99999999999999999999", -1661992959}, // -(10^20 - 1) modulo 2^32
      {"18446744073709551617", 1},            // 2^64 + 1
  };
  for (const Case& c : cases) {
    int32_t value = 99;
    EXPECT_TRUE(ScanIntField(c.field, value)) << c.field;
    EXPECT_EQ(value, c.value) << c.field;
  }
}

TEST(ScanFloatField, ReadsWhatSscanfReads) {
  const char* const fields[] = {
      "1.5", "  -2.25e3", "+.5", "1e-50",          "3.4028236e38", "0x1.8p1", "0x.8",
      "0x",  "0xg",       "inf", "-Infinity",      "infin",        "nan",     "nan(12)",
      ".",   "-",         "e5",  "1.17549435e-38", "1.4e-45",      "abc"};
  for (const char* field : fields) {
    errno = 0;
    std::strtof(field, nullptr);
    const bool defined = errno != ERANGE; // sscanf's value out of range is not defined
    float expected = 99.0f;
    const bool scanned = std::sscanf(field, "%f", &expected) == 1;
    float value = 99.0f;
    EXPECT_EQ(ScanFloatField(field, value), scanned) << "'" << field << "'";
    if (!scanned) {
      EXPECT_EQ(value, 99.0f) << "'" << field << "' leaves out alone";
      continue;
    }
    if (!defined) continue;
    if (std::isnan(expected)) {
      // strtof keeps the payload of "nan(12)", the scan drops it: only the kind is common.
      EXPECT_TRUE(std::isnan(value)) << "'" << field << "'";
    } else {
      EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0)
          << "'" << field << "': " << value << " instead of " << expected;
    }
  }
  float big = 0.0f;
  ASSERT_TRUE(ScanFloatField("-1e39", big));
  EXPECT_EQ(big, -std::numeric_limits<float>::infinity()) << "out of range rounds to infinity";
}

namespace {

// A German locale, whose decimal point is ',', made current for the numbers.
class CommaLocale : public VornTest::BuiltLocale {
public:
  CommaLocale() : BuiltLocale(LC_NUMERIC, "de_DE", "ISO-8859-1") {}
};

} // namespace

TEST(FormatFixed, WritesAPointWhateverTheLocale) {
  const CommaLocale comma;
  if (!comma.Ready()) GTEST_SKIP() << "no de_DE.ISO-8859-1 locale can be built here";
  ASSERT_EQ(Printf("%.1f", 1.5), "1,5") << "the locale writes a comma";
  EXPECT_EQ(Fixed(1.5, 6), "1.500000");
  EXPECT_EQ(Fixed(-0.25, 4), "-0.2500");
}
