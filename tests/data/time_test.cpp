/*
 * Checks a time of day held in three 8-bit fields: plain storage, comparison, arithmetic that
 * stops at 0:0:0 and 23:59:59, printing, and where its objects get their memory. In-range
 * arithmetic is held against a simple model that counts seconds of the day, while tables of cases
 * cover fields out of range and huge factors. Most checks compare the text from Show, so that a
 * failure prints the times.
 */
#include "support/counting_allocator.h"

#include <VornCore/time.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using VornCore::CTime;
using VornTest::CurrentCountingAllocator;

namespace {

// Plain ints, so the tables need no casts. Make narrows each to 8 bits, so entries have to lie
// between 0 and 255 to arrive unchanged.
struct Hms {
  int hour, minute, second;
};

CTime Make(const Hms& t) {
  return CTime(static_cast<unsigned char>(t.hour), static_cast<unsigned char>(t.minute),
               static_cast<unsigned char>(t.second));
}

std::string Show(const CTime& t) {
  return std::to_string(t.GetHour()) + ":" + std::to_string(t.GetMinute()) + ":" +
         std::to_string(t.GetSecond());
}

// The truth for in-range values: seconds of the day, clamped to the day.
CTime FromSeconds(long long seconds) {
  // 86399 is the last second of the day, 24 * 3600 - 1. In between the value is split: 3661 gives
  // 1:1:1.
  if (seconds < 0) return CTime(0, 0, 0);
  if (seconds > 86399) return CTime(23, 59, 59);
  return CTime(static_cast<unsigned char>(seconds / 3600),
               static_cast<unsigned char>(seconds / 60 % 60),
               static_cast<unsigned char>(seconds % 60));
}
// The inverse of FromSeconds within the day: 12:11:10 gives 43200 + 660 + 10 = 43870. The long
// long result leaves ample room to multiply by a factor before clamping.
long long ToSeconds(const CTime& t) {
  return t.GetHour() * 3600LL + t.GetMinute() * 60LL + t.GetSecond();
}

} // namespace

TEST(CTime, ConstructionStoresWithoutChecks) {
  EXPECT_EQ(Show(CTime()), "0:0:0");
  // All three fields are past their range and must come back unchanged, because the arithmetic
  // tests rely on being able to build such times.
  CTime odd(25, 70, 80);
  EXPECT_EQ(Show(odd), "25:70:80");
  CTime copy(odd);
  EXPECT_EQ(copy, odd);
  CTime t;
  t.Set(1, 2, 3);
  EXPECT_EQ(Show(t), "1:2:3");
  t.SetHour(200);
  t.SetMinute(201);
  t.SetSecond(202);
  EXPECT_EQ(Show(t), "200:201:202");
  t.Max();
  EXPECT_EQ(Show(t), "23:59:59");
  t.Null();
  EXPECT_EQ(t, CTime());
  t = odd;
  EXPECT_EQ(t, odd);
}

TEST(CTime, EqualityComparesEveryField) {
  const CTime base(1, 2, 3);
  EXPECT_TRUE(base == CTime(1, 2, 3));
  // Each of these differs from base in one field alone, so a comparison that left out a field
  // would fail on one of them.
  for (const CTime& other : {CTime(9, 2, 3), CTime(1, 9, 3), CTime(1, 2, 9)}) {
    EXPECT_FALSE(base == other) << Show(other);
    EXPECT_TRUE(base != other) << Show(other);
  }
}

TEST(CTime, ArithmeticCases) {
  const struct {
    Hms a;
    char op;
    Hms b; // for '*', b.hour is the factor
    Hms expected;
  } cases[] = {
      {{10, 50, 40}, '+', {1, 20, 30}, {12, 11, 10}}, {{23, 0, 0}, '+', {1, 0, 0}, {23, 59, 59}},
      {{23, 59, 59}, '+', {0, 0, 1}, {23, 59, 59}},   {{22, 59, 59}, '+', {0, 0, 1}, {23, 0, 0}},
      {{1, 0, 0}, '-', {0, 0, 1}, {0, 59, 59}},       {{0, 0, 10}, '-', {0, 0, 20}, {0, 0, 0}},
      {{12, 0, 0}, '-', {12, 0, 0}, {0, 0, 0}},       {{0, 20, 30}, '*', {3, 0, 0}, {1, 1, 30}},
      {{8, 0, 0}, '*', {3, 0, 0}, {23, 59, 59}},      {{13, 14, 15}, '*', {0, 0, 0}, {0, 0, 0}},
      {{13, 14, 15}, '*', {1, 0, 0}, {13, 14, 15}},
  };
  // In the first case 40 + 30 seconds give 10 and a carry, 50 + 20 + 1 minutes give 11 and a
  // carry, and the hour is 10 + 1 + 1 = 12. In the case 0:20:30 times 3, 90 seconds give 30 and
  // carry 1, and 61 minutes give 1 and carry 1.
  for (const auto& c : cases) {
    CTime t = Make(c.a);
    if (c.op == '+') t += Make(c.b);
    if (c.op == '-') t -= Make(c.b);
    if (c.op == '*') t *= static_cast<unsigned>(c.b.hour);
    EXPECT_EQ(Show(t), Show(Make(c.expected)))
        << Show(Make(c.a)) << " " << c.op << " " << Show(Make(c.b));
  }
}

TEST(CTime, SumOfOutOfRangeFieldsWrapsAtEightBits) {
  // Each field adds as an 8-bit value (mod 256); a sum past 59 gives up 60 once and carries 1,
  // the carry wrapping too; only then is the hour tested against 23.
  const struct {
    Hms a, b, expected;
    const char* steps;
  } cases[] = {
      {{0, 0, 200}, {0, 0, 100}, {0, 0, 44}, "300 wraps to 44, which stays"},
      {{0, 0, 250}, {0, 0, 10}, {0, 0, 4}, "260 wraps to 4"},
      {{0, 0, 200}, {0, 0, 0}, {0, 1, 140}, "60 is taken once, not until in range"},
      {{0, 0, 119}, {0, 0, 0}, {0, 1, 59}, "one carry"},
      {{0, 200, 0}, {0, 100, 0}, {0, 44, 0}, "the minutes wrap alike"},
      {{0, 255, 59}, {0, 0, 1}, {0, 0, 0}, "the carry wraps 255 minutes to 0"},
      {{250, 0, 0}, {10, 0, 0}, {4, 0, 0}, "260 hours wrap to 4: back in the day, no clamp"},
      {{255, 0, 60}, {0, 59, 0}, {0, 0, 0}, "two carries wrap the hour to 0"},
      {{200, 0, 0}, {100, 0, 0}, {23, 59, 59}, "300 hours wrap to 44: clamped"},
      {{23, 59, 200}, {0, 0, 0}, {23, 59, 59}, "the carries push the hour to 24: clamped"},
  };
  // For 23:59:200 plus nothing, the seconds drop to 140 and carry 1, the minutes reach 60, drop to
  // 0 and carry 1, and the hour becomes 24. That is past 23, so the whole time is clamped, odd
  // seconds included.
  for (const auto& c : cases) {
    CTime t = Make(c.a);
    t += Make(c.b);
    EXPECT_EQ(Show(t), Show(Make(c.expected)))
        << Show(Make(c.a)) << " + " << Show(Make(c.b)) << ": " << c.steps;
  }
}

TEST(CTime, HugeFactorsSaturateInsteadOfWrapping) {
  // Products past 32 bits must not wrap back into the day.
  for (unsigned n : {2147483648u, 4294967295u, 1431655766u, 71582789u}) {
    for (const CTime& start : {CTime(2, 0, 0), CTime(0, 0, 1), CTime(0, 3, 0)}) {
      CTime t = start;
      t *= n;
      EXPECT_EQ(Show(t), "23:59:59") << Show(start) << " * " << n;
    }
  }
}

TEST(CTime, ArithmeticAgreesWithSecondsOfTheDay) {
  std::mt19937 random(20240601);
  std::uniform_int_distribution<int> hour(0, 23), sixty(0, 59), factor(0, 40);
  for (int i = 0; i < 20000; ++i) {
    const CTime a(static_cast<unsigned char>(hour(random)),
                  static_cast<unsigned char>(sixty(random)),
                  static_cast<unsigned char>(sixty(random)));
    // Dividing by 4 keeps these hours between 0 and 5, so many sums and differences stay inside
    // the day and not every case ends in the clamp.
    const CTime b(static_cast<unsigned char>(hour(random) / 4),
                  static_cast<unsigned char>(sixty(random)),
                  static_cast<unsigned char>(sixty(random)));
    const unsigned n = static_cast<unsigned>(factor(random));
    CTime sum = a, difference = a, product = a;
    sum += b;
    difference -= b;
    product *= n;
    // ASSERT stops at the first mismatch, which would otherwise be reported for thousands of
    // rounds.
    ASSERT_EQ(sum, FromSeconds(ToSeconds(a) + ToSeconds(b))) << Show(a) << " + " << Show(b);
    ASSERT_EQ(difference, FromSeconds(ToSeconds(a) - ToSeconds(b))) << Show(a) << " - " << Show(b);
    ASSERT_EQ(product, FromSeconds(ToSeconds(a) * n)) << Show(a) << " * " << n;
  }
}

// Each field takes at least two places, filled with a blank and not a zero. A value of three
// digits widens its field and is not cut.
TEST(CTime, PrintablePadsWithBlanks) {
  EXPECT_STREQ(CTime(12, 30, 5).GetPrintableTime().Get(), "12:30: 5");
  EXPECT_STREQ(CTime(9, 5, 3).GetPrintableTime().Get(), " 9: 5: 3");
  EXPECT_STREQ(CTime().GetPrintableTime().Get(), " 0: 0: 0");
  EXPECT_STREQ(CTime(255, 100, 7).GetPrintableTime().Get(), "255:100: 7");
}

TEST(CTime, ObjectsComeFromTheCurrentAllocator) {
  static_assert(std::has_virtual_destructor_v<CTime>);
  // Counts the requests that reach the current allocator while it is in scope: sizes asked for,
  // blocks served and blocks freed.
  CurrentCountingAllocator counting;
  CTime* t = new CTime(1, 2, 3);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(counting.sizes, std::vector<uint32_t>{sizeof(CTime)});
  ASSERT_EQ(counting.served, std::vector<void*>{t});
  EXPECT_EQ(Show(*t), "1:2:3");
  delete t;
  EXPECT_EQ(counting.freed, counting.served) << "the block goes back to where it came from";

  CTime* three = new CTime[3];
  ASSERT_NE(three, nullptr);
  ASSERT_EQ(counting.sizes.size(), 2u) << "one block for the whole array";
  // Only a lower bound, since an array whose elements have a destructor may need extra room for
  // its length. The pointer from new[] can then lie past the start of the block, so it is not
  // compared with the served one.
  EXPECT_GE(counting.sizes[1], 3 * sizeof(CTime));
  EXPECT_EQ(Show(three[2]), "0:0:0");
  delete[] three;
  EXPECT_EQ(counting.freed, counting.served);
}

TEST(CTime, RefusedBlockMakesNewYieldNull) {
  // Passing true makes the allocator refuse. The new expression must then yield null without
  // running a constructor on it.
  CurrentCountingAllocator refusing(true);
  EXPECT_EQ(new CTime(1, 2, 3), nullptr);
  EXPECT_EQ(new CTime[2], nullptr);
  // Both requests were made and refused, and with no block served there is nothing to give back.
  EXPECT_EQ(refusing.sizes.size(), 2u);
  EXPECT_TRUE(refusing.freed.empty());
}
