#include "files/sandbox.h"
#include "support/counting_allocator.h"

#include <VornCore/data.h>
#include <VornCore/unique_id.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

using VornCore::Array;
using VornCore::UniqueID;

namespace {

// The counter of the first identity of the process, generated before any test runs.
uint32_t g_firstCounter = 12345;

class FirstIdentity : public ::testing::Environment {
public:
  void SetUp() override {
    UniqueID id;
    id.Generate();
    g_firstCounter = id.GetDifferentCounter();
  }
};
::testing::Environment* const kFirstIdentity =
    ::testing::AddGlobalTestEnvironment(new FirstIdentity);

// Local time in a fixed zone for the length of a test.
class ZoneUtc {
public:
  ZoneUtc() {
    const char* zone = std::getenv("TZ");
    m_had = zone != nullptr;
    if (m_had) m_saved = zone;
    SetZone("UTC");
  }
  ~ZoneUtc() { SetZone(m_had ? m_saved.c_str() : nullptr); }
  // TZ set to zone, or removed for a null zone, and the C library told.
  static void SetZone(const char* zone) {
#ifdef _WIN32
    _putenv_s("TZ", zone != nullptr ? zone : "");
    _tzset();
#else
    if (zone != nullptr) {
      setenv("TZ", zone, 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
#endif
  }
  ZoneUtc(const ZoneUtc&) = delete;
  ZoneUtc& operator=(const ZoneUtc&) = delete;

private:
  bool m_had;
  std::string m_saved;
};

const char* const kError = "ctime_s failed due to an invalid argument";

} // namespace

TEST(UniqueID, NullAndSet) {
  UniqueID id;
  EXPECT_EQ(id.GetCreationTime(), 0);
  EXPECT_EQ(id.GetDifferentCounter(), 0u);
  id.Set(-5, 4294967295u);
  EXPECT_EQ(id.GetCreationTime(), -5);
  EXPECT_EQ(id.GetDifferentCounter(), 4294967295u);
  UniqueID copy(id);
  EXPECT_TRUE(copy == id);
  id.Null();
  EXPECT_TRUE(id == UniqueID());
  EXPECT_TRUE(copy != id);
}

TEST(UniqueID, EqualityNeedsBothFields) {
  UniqueID a, sameTime, sameCounter;
  a.Set(100, 7);
  sameTime.Set(100, 8);
  sameCounter.Set(101, 7);
  EXPECT_FALSE(a == sameTime);
  EXPECT_FALSE(a == sameCounter);
  EXPECT_TRUE(a != sameTime);
  UniqueID assigned;
  assigned = a;
  EXPECT_TRUE(assigned == a);
}

TEST(UniqueID, FirstIdentityOfTheProcessHasCounterZero) { EXPECT_EQ(g_firstCounter, 0u); }

TEST(UniqueID, GenerateStampsTheSecondAndCountsUp) {
  UniqueID first, second;
  std::time_t before, after;
  // Retried until both fall into one second.
  do {
    before = std::time(nullptr);
    first.Generate();
    second.Generate();
    after = std::time(nullptr);
  } while (before != after);
  EXPECT_EQ(first.GetCreationTime(), static_cast<int64_t>(before));
  EXPECT_EQ(second.GetCreationTime(), first.GetCreationTime());
  EXPECT_EQ(second.GetDifferentCounter(), first.GetDifferentCounter() + 1);
  EXPECT_TRUE(first != second);
}

TEST(UniqueID, PrintableTimeIsTheFixedCForm) {
  ZoneUtc utc;
  UniqueID id;
  id.Set(0, 0);
  EXPECT_STREQ(id.GetPrintableTime().Get(), "Thu Jan  1 00:00:00 1970\n");
  id.Set(1234567890, 3);
  EXPECT_STREQ(id.GetPrintableTime().Get(), "Fri Feb 13 23:31:30 2009\n");
  id.Set(253402300799, 0);
  EXPECT_STREQ(id.GetPrintableTime().Get(), "Fri Dec 31 23:59:59 9999\n");
}

TEST(UniqueID, PrintableTimeAgreesWithTheCLibrary) {
  // The zone of the environment, whatever it is, applies to both.
  std::mt19937_64 random(7);
#ifdef _WIN32
  // The C runtime of Windows converts times up to the end of the year 3000 only. Wine's ctime_s
  // refuses the time 0, which PrintableTimeIsTheFixedCForm covers: the sweep starts at 1 there.
  constexpr int64_t kLatest = 32535215999;
  constexpr int64_t kFirst = 1;
#else
  constexpr int64_t kLatest = 253402300799;
  constexpr int64_t kFirst = 0;
#endif
  std::uniform_int_distribution<int64_t> seconds(kFirst, kLatest - int64_t{2} * 86400);
  for (int i = 0; i < 2000; ++i) {
    const int64_t t = i == 0 ? kFirst : seconds(random);
    UniqueID id;
    id.Set(t, 0);
    char expected[64];
#ifdef _WIN32
    // The 64-bit form: 32-bit builds of MinGW make time_t 32 bits wide.
    const __time64_t time = static_cast<__time64_t>(t);
    ASSERT_EQ(_ctime64_s(expected, sizeof expected, &time), 0) << t;
    // Windows writes the day of the month with a leading zero where C's form has a blank.
    if (expected[8] == '0') expected[8] = ' ';
#else
    const std::time_t time = static_cast<std::time_t>(t);
    ASSERT_NE(ctime_r(&time, expected), nullptr);
#endif
    ASSERT_STREQ(id.GetPrintableTime().Get(), expected) << t;
    ASSERT_EQ(std::strlen(expected), 25u);
  }
}

TEST(UniqueID, TimesThatCannotBeShownLogTheError) {
  ZoneUtc utc;
  for (int64_t t : {int64_t{-1}, INT64_MIN, int64_t{253402300800}, INT64_MAX}) {
    SCOPED_TRACE(t);
    VornTest::BoxCapture boxes;
    UniqueID id;
    id.Set(t, 0);
    EXPECT_STREQ(id.GetPrintableTime().Get(), (std::string("ERROR: ") + kError).c_str());
    // The line carries no line end of its own, so it is the unfinished last line of the log.
    const std::vector<std::string> log = VornTest::LogMessages();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), std::string("ERROR: ") + kError + ".");
    EXPECT_EQ(boxes.Raised(),
              (std::vector<VornTest::Box>{{std::string(kError) + ".", "VornERROR", 16}}));
    VornCore::Log("\n"); // end the unfinished line before the next case
  }
}

TEST(UniqueID, ArraysOfIdentities) {
  Array<UniqueID> ids;
  UniqueID a, b;
  a.Set(10, 1);
  b.Set(10, 2);
  ids.Add(a).Add(b).AddUnique(a);
  EXPECT_EQ(ids.Size(), 2);
  EXPECT_EQ(ids.Find(b), 1);
  UniqueID missing;
  missing.Set(11, 1);
  EXPECT_EQ(ids.Find(missing), -1);
  Array<UniqueID> copy(ids);
  EXPECT_TRUE(copy == ids);
  EXPECT_TRUE(copy.Delete(a));
  EXPECT_TRUE(copy[0] == b);
  static_assert(std::is_base_of_v<VornCore::CAllocateable, UniqueID>);
  static_assert(std::has_virtual_destructor_v<UniqueID>);
}

TEST(UniqueID, ObjectsComeFromTheCurrentAllocator) {
  VornTest::CurrentCountingAllocator counting;
  UniqueID* id = new UniqueID;
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(counting.sizes, std::vector<uint32_t>{sizeof(UniqueID)});
  ASSERT_EQ(counting.served, std::vector<void*>{id});
  EXPECT_TRUE(*id == UniqueID()) << "constructed in the block served";
  delete id;
  EXPECT_EQ(counting.freed, counting.served) << "the block goes back to where it came from";

  UniqueID* two = new UniqueID[2];
  ASSERT_NE(two, nullptr);
  ASSERT_EQ(counting.sizes.size(), 2u) << "one block for the whole array";
  EXPECT_GE(counting.sizes[1], 2 * sizeof(UniqueID));
  delete[] two;
  EXPECT_EQ(counting.freed, counting.served);
}

TEST(UniqueID, RefusedBlockMakesNewYieldNull) {
  VornTest::CurrentCountingAllocator refusing(true);
  EXPECT_EQ(new UniqueID, nullptr) << "no constructor runs on a block that was not given";
  EXPECT_EQ(new UniqueID[3], nullptr);
  EXPECT_EQ(refusing.sizes.size(), 2u) << "each new asked the current allocator";
  EXPECT_TRUE(refusing.freed.empty());
}

TEST(UniqueID, GenerateAndDataObjectsShareOneCounter) {
  // Each generation, by Generate or by the construction of a data object, takes the next value;
  // a copied data object takes its source's identity and no value.
  UniqueID first;
  first.Generate();
  const uint32_t start = first.GetDifferentCounter();
  VornCore::CData one;
  UniqueID second;
  second.Generate();
  VornCore::CData two;
  VornCore::CData three;
  VornCore::CData copy(one);
  UniqueID third;
  third.Generate();
  EXPECT_EQ(one.GetUniqueID().GetDifferentCounter(), start + 1);
  EXPECT_EQ(second.GetDifferentCounter(), start + 2);
  EXPECT_EQ(two.GetUniqueID().GetDifferentCounter(), start + 3);
  EXPECT_EQ(three.GetUniqueID().GetDifferentCounter(), start + 4);
  EXPECT_TRUE(copy.GetUniqueID() == one.GetUniqueID());
  EXPECT_EQ(third.GetDifferentCounter(), start + 5) << "the copy drew no value";
}
