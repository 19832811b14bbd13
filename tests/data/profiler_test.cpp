/*
 * Checks the profiler's sample windows, the global list of profilers and the name look-up of the
 * manager. The fixture puts a clock of its own in place of the real one; a test moves that clock
 * between a Begin and an End, and the average then follows by plain arithmetic. Profilers enter
 * the list of ProfilerManager when built and leave it when destroyed, so tests of the list compare
 * it with a size taken beforehand. Copies are not listed, which the tests of copying, restoring
 * and look-up build on. The manager's log lines come from a second program.
 */
#include <VornCore/profiler.h>

#include "data/clock.h"
#include "data_probe.h"
#include "support/test_heap.h"
#include "text/string_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

using VornCore::CProfiler;
using VornCore::CProfilerManager;
using VornCore::GetTimePassed;
using VornCore::ProfilerManager;
using VornCore::String;
using VornCore::detail::SetClockForTesting;
using VornCore::detail::TestClock;

namespace {

// Every test runs on a set clock, so that samples are exact and the 32-bit wrap can be crossed.
class CProfilerTest : public ::testing::Test {
protected:
  // Starts the clock at 1000 ms and not at 0, since GetTimePassed takes a stamp of 0 for no stamp
  // at all.
  void SetUp() override {
    ASSERT_NE(ProfilerManager, nullptr) << "the library creates the manager when it is loaded";
    m_clock.milliseconds = 1000;
    SetClockForTesting(&m_clock);
  }
  // The clock is a member of the fixture, so the library must let go of its address before the
  // fixture is destroyed.
  void TearDown() override { SetClockForTesting(nullptr); }

  // One time sample of exactly milliseconds, measured from a Begin.
  void RecordTime(CProfiler& profiler, uint32_t milliseconds) {
    // Moves the millisecond clock forward from wherever it stands, so calls can follow one another
    // without setting it again. The nanosecond clock stays where it is.
    profiler.BeginProfileTIME();
    m_clock.milliseconds += milliseconds;
    profiler.EndProfileTIME();
  }
  void RecordCycles(CProfiler& profiler, uint32_t start, uint32_t end) {
    // Sets the counter outright where RecordTime advances it, so a start above the end can stand
    // for a counter that wrapped.
    m_clock.cycles = start;
    profiler.BeginProfileCYCLE();
    m_clock.cycles = end;
    profiler.EndProfileCYCLE();
  }

  // The library reads this object through the pointer given in SetUp, so a new value counts from
  // the next Begin or End.
  TestClock m_clock;
};

} // namespace

TEST_F(CProfilerTest, NewProfilerAveragesZero) {
  CProfiler profiler;
  EXPECT_EQ(profiler.GetAverageTIME(), 0.0f);
  EXPECT_EQ(profiler.GetAverageCYCLE(), 0ul);
  EXPECT_EQ(profiler.GetDataType(), 0u);
  EXPECT_EQ(profiler.GetCopy(), nullptr);
}

TEST_F(CProfilerTest, DefaultWindowHolds256Samples) {
  CProfiler profiler;
  for (int i = 0; i < 256; ++i) RecordTime(profiler, 1000);
  EXPECT_EQ(profiler.GetAverageTIME(), 1.0f);
  // The 257th sample overwrites slot 0: (3 + 255) / 256.
  RecordTime(profiler, 3000);
  // 258 / 256 is 1.0078125, which a float holds exactly, so the comparison needs no tolerance.
  EXPECT_EQ(profiler.GetAverageTIME(), 258.0f / 256.0f);
}

TEST_F(CProfilerTest, WindowOfFourKeepsTheLatestSamples) {
  CProfiler profiler(4);
  RecordTime(profiler, 1000);
  RecordTime(profiler, 2000);
  // (1 + 2 + 0 + 0) / 4 = 0.75.
  EXPECT_EQ(profiler.GetAverageTIME(), 0.75f) << "unwritten slots count as 0 over the whole window";
  RecordTime(profiler, 3000);
  RecordTime(profiler, 4000);
  RecordTime(profiler, 5000);
  // The fifth sample replaces the first, and (5 + 2 + 3 + 4) / 4 = 3.5.
  EXPECT_EQ(profiler.GetAverageTIME(), 3.5f) << "the window holds 5, 2, 3, 4";
}

TEST_F(CProfilerTest, SamplesHaveMillisecondResolution) {
  // The sample is the count as a float divided by 1000 in double precision, rounded to float.
  const struct {
    uint32_t milliseconds;
    float seconds;
  } cases[] = {{0, 0.0f}, {1, 0.001f}, {16, 0.016f}, {1500, 1.5f}, {123456, 123.456f}};
  for (const auto& c : cases) {
    // With a window of one the average is the sample itself, so no division by the window size
    // blurs the rounding under test.
    CProfiler profiler(1);
    RecordTime(profiler, c.milliseconds);
    EXPECT_EQ(profiler.GetAverageTIME(), c.seconds) << c.milliseconds << " ms";
  }
}

TEST_F(CProfilerTest, EndWithoutBeginMeasuresTheTimeBetweenCalls) {
  CProfiler profiler(1);
  // The first End stores 5000 as the starting point. The next ones measure 7500 - 5000 = 2500 ms
  // and 7750 - 7500 = 250 ms.
  m_clock.milliseconds = 5000;
  profiler.EndProfileTIME();
  EXPECT_EQ(profiler.GetAverageTIME(), 0.0f) << "the first End has nothing to measure from";
  m_clock.milliseconds = 7500;
  profiler.EndProfileTIME();
  EXPECT_EQ(profiler.GetAverageTIME(), 2.5f);
  m_clock.milliseconds = 7750;
  profiler.EndProfileTIME();
  EXPECT_EQ(profiler.GetAverageTIME(), 0.25f) << "each End starts the next measurement";
}

// The nanosecond measurement of each time pair, averaged over the samples recorded only.
TEST_F(CProfilerTest, MicrosecondsAverageTheRecordedSamples) {
  const struct {
    const char* name;
    int window;
    std::vector<uint64_t> nanoseconds;
    double microseconds;
  } cases[] = {
      {"none yet", 4, {}, 0.0},
      {"one sample of 1 us", 256, {1000}, 1.0},
      {"below a microsecond", 8, {1, 2}, 0.0015},
      {"two of a window of four", 4, {1000, 2000}, 1.5},
      {"the window keeps the latest", 2, {1000, 3000, 5000}, 4.0},
      {"a window below one keeps one", 0, {7000, 9000}, 9.0},
      {"a minute", 1, {60000000000ull}, 60000000.0},
  };
  // Divides by the number of samples taken and not by the window as GetAverageTIME does: 1000 and
  // 2000 ns in a window of four give 1.5 us, not 0.75. In the window of two, 5000 replaces 1000,
  // and (5000 + 3000) / 2 is 4 us.
  for (const auto& c : cases) {
    CProfiler profiler(c.window);
    for (uint64_t sample : c.nanoseconds) {
      profiler.BeginProfileTIME();
      // Advances the nanosecond clock alone, so the millisecond samples of the same pairs are 0
      // and the two measurements can be told apart.
      m_clock.nanoseconds += sample;
      profiler.EndProfileTIME();
    }
    EXPECT_EQ(profiler.GetAverageMicroseconds(), c.microseconds) << c.name;
    EXPECT_EQ(profiler.GetAverageTIME(), 0.0f) << c.name << ": the millisecond timer stood still";
  }
}

TEST_F(CProfilerTest, MicrosecondsFollowTheTimeMeasurement) {
  CProfiler profiler(4);
  // An End without a Begin just marks the start at 5000 ns; the End at 9000 ns then yields the
  // first sample, 4 us.
  m_clock.nanoseconds = 5000;
  profiler.EndProfileTIME();
  EXPECT_EQ(profiler.GetAverageMicroseconds(), 0.0) << "nothing to measure from: no sample";
  m_clock.nanoseconds = 9000;
  profiler.EndProfileTIME();
  EXPECT_EQ(profiler.GetAverageMicroseconds(), 4.0) << "End alone measures from the last End";
  profiler.BeginProfileCYCLE();
  // Moves the clock far ahead during a cycle measurement; a sample taken by mistake would pull the
  // average well away from 4.
  m_clock.nanoseconds = 100000;
  profiler.EndProfileCYCLE();
  EXPECT_EQ(profiler.GetAverageMicroseconds(), 4.0) << "cycle measurements take no sample";

  m_clock.nanoseconds = 200000;
  // Leaves a measurement open while the profiler is copied and assigned. Each of the three then
  // ends it at 210000 and adds 10 us to the 4 us it already holds, so (4 + 10) / 2 = 7. The
  // assigned one must also take over the window of four, as its own window of one would keep just
  // the 10.
  profiler.BeginProfileTIME();
  CProfiler copy(profiler);
  CProfiler assigned(1);
  assigned = profiler;
  for (CProfiler* p : {&profiler, &copy, &assigned}) {
    m_clock.nanoseconds = 210000;
    p->EndProfileTIME(); // the Begin at 200000 came with the copies
  }
  EXPECT_EQ(profiler.GetAverageMicroseconds(), 7.0);
  EXPECT_EQ(copy.GetAverageMicroseconds(), 7.0);
  EXPECT_EQ(assigned.GetAverageMicroseconds(), 7.0);
}

TEST_F(CProfilerTest, TimerWrapStillGivesTheSmallDifference) {
  CProfiler profiler(1);
  // The timer is 6 ms short of 4294967296, where it starts again at 0. With the 4 ms after that,
  // 10 ms have passed, and the unsigned 32-bit subtraction gives just that.
  m_clock.milliseconds = 4294967290u;
  profiler.BeginProfileTIME();
  m_clock.milliseconds = 4; // 4294967295 passed
  profiler.EndProfileTIME();
  EXPECT_EQ(profiler.GetAverageTIME(), 0.01f);
}

TEST_F(CProfilerTest, CycleAverageIsTheMeanRoundedDown) {
  // Each sample is recorded by a Begin at 0 and an End at its count.
  const struct {
    const char* name;
    int window;
    std::vector<uint32_t> samples;
    unsigned long mean;
  } cases[] = {
      {"a sum past 32 bits", 2, {0xFFFFFFFFu, 3}, 2147483649ul},
      {"256 frames of 17 million cycles", 256, std::vector<uint32_t>(256, 17000000u), 17000000ul},
      {"a full window of the largest sample", 256, std::vector<uint32_t>(256, 0xFFFFFFFFu),
       0xFFFFFFFFul},
      {"4 / 3 rounds down", 3, {1, 1, 2}, 1ul},
      {"unwritten slots count as 0", 4, {10}, 2ul},
  };
  // The first three rows have sums that do not fit in 32 bits. In the first, 4294967295 + 3 =
  // 4294967298, half of which is 2147483649; a 32-bit sum would wrap to 2 and give a mean of 1.
  // The last row divides 10 by the whole window of four, and 2.5 becomes 2.
  for (const auto& c : cases) {
    CProfiler profiler(c.window);
    for (uint32_t sample : c.samples) RecordCycles(profiler, 0, sample);
    EXPECT_EQ(profiler.GetAverageCYCLE(), c.mean) << c.name;
  }

  CProfiler counterWrap(1);
  // From 0xFFFFFFF0 the counter takes 0x10 steps to reach 0 and 0x10 more to the end, together
  // 0x20.
  RecordCycles(counterWrap, 0xFFFFFFF0u, 0x10u);
  EXPECT_EQ(counterWrap.GetAverageCYCLE(), 0x20ul) << "the counter wrapped between the readings";
}

TEST_F(CProfilerTest, CycleWindowWrapsIndependentlyOfTheTimeWindow) {
  CProfiler profiler(2);
  RecordCycles(profiler, 0, 10);
  RecordCycles(profiler, 0, 20);
  RecordCycles(profiler, 0, 40); // overwrites the 10
  // (40 + 20) / 2 = 30, while the time window has not received a sample.
  EXPECT_EQ(profiler.GetAverageCYCLE(), 30ul);
  EXPECT_EQ(profiler.GetAverageTIME(), 0.0f);
}

TEST_F(CProfilerTest, RealClocksAdvance) {
  // Takes out the clock that SetUp installed, so the readings below come from the system.
  SetClockForTesting(nullptr);
  CProfiler profiler(1);
  profiler.BeginProfileCYCLE();
  // The volatile variable keeps the compiler from dropping the loop, so there is real work between
  // the two counter readings.
  volatile uint64_t sink = 0;
  for (int i = 0; i < 100000; ++i) sink = sink + static_cast<uint64_t>(i);
  profiler.EndProfileCYCLE();
  EXPECT_GT(profiler.GetAverageCYCLE(), 0ul);
  unsigned long stamp = 0;
  EXPECT_LT(GetTimePassed(&stamp), 0.5f) << "two readings in a row are close together";
  EXPECT_NE(stamp, 0ul) << "the millisecond timer reads the time since the system started";
}

// Each second sample must replace the first: 4 s alone averages 4, whereas a window of two would
// give 3.
TEST_F(CProfilerTest, WindowBelowOneBehavesAsOne) {
  for (int size : {0, -1, -1000}) {
    CProfiler profiler(size);
    RecordTime(profiler, 2000);
    EXPECT_EQ(profiler.GetAverageTIME(), 2.0f) << size;
    RecordTime(profiler, 4000);
    EXPECT_EQ(profiler.GetAverageTIME(), 4.0f) << size;
    RecordCycles(profiler, 0, 7);
    EXPECT_EQ(profiler.GetAverageCYCLE(), 7ul) << size;
  }
}

TEST_F(CProfilerTest, ProfilersEnterAndLeaveTheGlobalList) {
  // Other profilers may already be listed, so positions and sizes are counted from here.
  const int before = ProfilerManager->GetNumData();
  auto a = std::make_unique<CProfiler>();
  auto b = std::make_unique<CProfiler>();
  auto c = std::make_unique<CProfiler>();
  EXPECT_EQ(ProfilerManager->GetNumData(), before + 3);
  EXPECT_EQ(ProfilerManager->GetDataIndex(b.get()), before + 1);

  // Destroying the middle one leaves a hole at before + 1, and c moves there from the end. The
  // order of the list is therefore not the order of creation.
  b.reset();
  EXPECT_EQ(ProfilerManager->GetNumData(), before + 2);
  EXPECT_EQ(ProfilerManager->GetData(before + 1), c.get()) << "the last entry fills the hole";
  EXPECT_EQ(ProfilerManager->GetData(before), a.get());
  a.reset();
  c.reset();
  EXPECT_EQ(ProfilerManager->GetNumData(), before);
}

TEST_F(CProfilerTest, GlobalNameLookUpPrefersTheLaterProfiler) {
  // Both names are the same once case is ignored, so any spelling matches both profilers and the
  // higher version decides.
  CProfiler first;
  first.SetName("Render");
  CProfiler second;
  second.SetName("RENDER");
  CProfiler unnamed;
  for (const char* name : {"render", "Render", "RENDER"}) {
    EXPECT_EQ(ProfilerManager->GetData(String(name)), &second) << name;
    EXPECT_EQ(ProfilerManager->GetDataIndex(String(name)), ProfilerManager->GetDataIndex(&second));
  }
  // A profiler without a name answers to the empty name, and this one is the latest of its kind.
  EXPECT_EQ(ProfilerManager->GetData(String("")), &unnamed);
  EXPECT_EQ(ProfilerManager->GetData(String("physics")), nullptr);
  EXPECT_EQ(ProfilerManager->GetDataIndex(String("physics")), -1);
}

TEST_F(CProfilerTest, GlobalLookUpByIdentity) {
  CProfiler p1, p2, p3, p4;
  EXPECT_EQ(ProfilerManager->GetDataByID(p3.GetUniqueID()), &p3);
  // An identity on which Generate was not called must match no listed profiler.
  VornCore::UniqueID none;
  EXPECT_EQ(ProfilerManager->GetDataByID(none), nullptr);
  CProfiler outsider(p1); // a copy has p1's identity but is in no list
  EXPECT_EQ(ProfilerManager->GetDataByID(p1.GetUniqueID()), &p1);
}

TEST_F(CProfilerTest, CopyIsInNoListAndHasSamplesOfItsOwn) {
  CProfiler source(2);
  source.SetName("source");
  RecordTime(source, 1000);
  RecordCycles(source, 0, 8);
  const int before = ProfilerManager->GetNumData();
  {
    CProfiler copy(source);
    EXPECT_EQ(ProfilerManager->GetNumData(), before);
    EXPECT_EQ(ProfilerManager->GetDataIndex(&copy), -1);
    // One sample in a window of two: 1 s / 2 = 0.5 s and 8 / 2 = 4 cycles.
    EXPECT_EQ(copy.GetAverageTIME(), 0.5f);
    EXPECT_EQ(copy.GetAverageCYCLE(), 4ul);
    EXPECT_EQ(copy.GetVersion(), source.GetVersion());
    // The copy continues at the source's indices: its next sample fills slot 1.
    RecordTime(copy, 3000);
    RecordCycles(copy, 0, 2);
    // Had the copy started again at slot 0, its new sample would have replaced the old one and the
    // average would be 1.5 s. In slot 1 it gives (1 + 3) / 2 = 2 s, and the cycles (8 + 2) / 2 =
    // 5.
    EXPECT_EQ(copy.GetAverageTIME(), 2.0f);
    EXPECT_EQ(copy.GetAverageCYCLE(), 5ul);
  }
  EXPECT_EQ(ProfilerManager->GetNumData(), before) << "destroying a copy leaves the list alone";
  // The samples added to the copy must not reach the source, whose slot 1 is still unwritten.
  EXPECT_EQ(source.GetAverageTIME(), 0.5f);
  EXPECT_EQ(source.GetAverageCYCLE(), 4ul);
  EXPECT_EQ(ProfilerManager->GetData(String("source")), &source);
}

TEST_F(CProfilerTest, AssignmentTakesWindowAndSamples) {
  CProfiler source(3);
  RecordTime(source, 3000);
  CProfiler target(8);
  RecordTime(target, 8000);
  const int before = ProfilerManager->GetNumData();
  target = source;
  EXPECT_EQ(ProfilerManager->GetNumData(), before);
  EXPECT_EQ(target.GetAverageTIME(), 1.0f) << "window of 3 holding one 3 s sample";
  RecordTime(target, 3000);
  RecordTime(target, 3000);
  // The window is now 6, 3, 3 with an average of 12 / 3 = 4. This also shows that the window size
  // came over, since a window of eight would hold all four samples.
  RecordTime(target, 6000); // the fourth sample wraps to slot 0
  EXPECT_EQ(target.GetAverageTIME(), 4.0f);
  EXPECT_EQ(source.GetAverageTIME(), 1.0f);
  // Assigning a profiler to itself must keep its samples; an assignment that gave up its arrays
  // before reading them would lose them here.
  CProfiler& same = target;
  target = same;
  EXPECT_EQ(target.GetAverageTIME(), 4.0f);
}

// Takes the global manager away while a profiler is built and again while it is destroyed, since
// both steps turn to the list. The pointer comes back in between to show that the profiler was not
// listed, and at the end because SetUp asserts that it is set.
TEST_F(CProfilerTest, ProfilerWithoutAGlobalManagerIsInNoList) {
  CProfilerManager* global = ProfilerManager;
  ProfilerManager = nullptr;
  auto orphan = std::make_unique<CProfiler>(4);
  RecordTime(*orphan, 4000);
  EXPECT_EQ(orphan->GetAverageTIME(), 1.0f);
  ProfilerManager = global;
  EXPECT_EQ(ProfilerManager->GetDataIndex(orphan.get()), -1);
  ProfilerManager = nullptr;
  orphan.reset();
  ProfilerManager = global;
}

TEST_F(CProfilerTest, ManagerCopyOwnsNothing) {
  auto kept = std::make_unique<CProfiler>();
  kept->SetName("kept");
  // The copied manager lists the same pointers as the global one. If it also owned them, its reset
  // below would delete the profiler that kept still holds.
  auto copy = std::make_unique<CProfilerManager>(*ProfilerManager);
  EXPECT_EQ(copy->GetNumData(), ProfilerManager->GetNumData());
  EXPECT_EQ(copy->GetData(String("kept")), kept.get());
  copy.reset();
  EXPECT_EQ(ProfilerManager->GetData(String("kept")), kept.get()) << "the copy deleted nothing";
  // Reads through the profiler once more, after the copied manager is gone.
  EXPECT_EQ(kept->GetAverageTIME(), 0.0f);
}

TEST_F(CProfilerTest, RestoredSnapshotOfTheGlobalManagerKeepsItsProfilers) {
  // Notes its own destruction, to show which profiler the restore deletes.
  class NoticedProfiler : public CProfiler {
  public:
    // Holds a reference to a flag of the test, which outlives the profiler, so the flag can be
    // read after the deletion.
    explicit NoticedProfiler(bool& deleted) : m_deleted(deleted) {}
    ~NoticedProfiler() override { m_deleted = true; }

  private:
    bool& m_deleted;
  };

  CProfiler* a = new CProfiler(2);
  a->SetName("saved a");
  CProfiler* b = new CProfiler(2);
  b->SetName("saved b");
  // Counts both saved profilers, so the list must come back to this size after the restore.
  const int listed = ProfilerManager->GetNumData();
  bool laterDeleted = false;
  {
    CProfilerManager saved(*ProfilerManager);
    // No pointer is kept: the constructor enters the object in the global list, and the assignment
    // below has to delete it.
    new NoticedProfiler(laterDeleted); // the global manager's, but not in the snapshot
    ASSERT_EQ(ProfilerManager->GetNumData(), listed + 1);
    *ProfilerManager = saved;
    EXPECT_TRUE(laterDeleted) << "the restore deletes the profiler the snapshot does not list";
  }
  EXPECT_EQ(ProfilerManager->GetNumData(), listed);
  ASSERT_EQ(ProfilerManager->GetData(String("saved a")), a);
  // One second in a window of two averages 0.5, measured on the object that the restored list
  // returns. By now the snapshot itself has been destroyed, and that must not have deleted a or b
  // either.
  RecordTime(*ProfilerManager->GetData(String("saved a")), 1000);
  EXPECT_EQ(a->GetAverageTIME(), 0.5f) << "the profilers listed before and after are alive";
  EXPECT_EQ(ProfilerManager->GetData(String("saved b")), b);
  delete a;
  delete b;
  EXPECT_EQ(ProfilerManager->GetNumData(), listed - 2) << "they still leave the list";
}

TEST_F(CProfilerTest, ConstructionRefusedMemoryLeavesNothingBehind) {
  CProfiler source(3);
  RecordTime(source, 3000);
  // Taken with the source already listed, so a run that fails must bring the list back to exactly
  // this size.
  const int listed = ProfilerManager->GetNumData();
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"construction", [] { CProfiler profiler(8); }},
      {"copy construction", [&source] { CProfiler copy(source); }},
      {"assignment to another window size",
       [&source] {
         // Window sizes of 8 and 3 differ, so the assignment cannot reuse the target's arrays as
         // they are.
         CProfiler target(8);
         target = source;
       }},
  };
  for (const auto& c : cases) {
    // Repeats the case with the first allocation refused, then the second, and so on until one run
    // gets through.
    std::vector<int> left = VornTest::BlocksLeftByFailedAllocations(c.second);
    EXPECT_GE(left.size(), 5u) << c.first << ": two handle cells and three sample arrays";
    EXPECT_EQ(left, std::vector<int>(left.size(), 0)) << c.first << ": blocks left per failure";
    // An entry left by a failed constructor would point to an object that no longer exists, and
    // the next look-up would read it.
    EXPECT_EQ(ProfilerManager->GetNumData(), listed) << c.first << ": no entry stays listed";
  }
}

// The probe builds one manager by default construction, copies the global one and assigns it to
// the first. This gives one line for the construction and two for the destructions. The global
// manager is made before the probe writes its start line, so its own line falls outside the part
// compared here.
TEST(CProfilerManager, CopiesWriteNoLineAndDeleteNothing) {
  std::string output;
  // Construction and destruction write their lines; copy construction and assignment none.
  EXPECT_EQ(
      VornTest::ProbeLines("manager_copy", &output),
      (std::vector<std::string>{"Initializing ProfilerManager", "before copies", "after copies",
                                "Releasing ProfilerManager", "Releasing ProfilerManager"}));
  EXPECT_EQ(output, "kept=1\n");
}

TEST_F(CProfilerTest, TimePassedSinceTheStoredStamp) {
  unsigned long stamp = 0;
  m_clock.milliseconds = 20000;
  // A stamp of 0 means that there is nothing to measure from: the result is 0 and the stamp is set
  // to the current time.
  EXPECT_EQ(GetTimePassed(&stamp), 0.0f);
  EXPECT_EQ(stamp, 20000ul);
  m_clock.milliseconds = 21500;
  EXPECT_EQ(GetTimePassed(&stamp), 1.5f);
  EXPECT_EQ(stamp, 21500ul);
  // 296 ms are left until the timer wraps at 4294967296, and 704 ms follow, together 1000 ms.
  stamp = 4294967000ul;
  m_clock.milliseconds = 704;
  EXPECT_EQ(GetTimePassed(&stamp), 1.0f) << "across the wrap of the timer";
  EXPECT_EQ(stamp, 704ul);
}

TEST_F(CProfilerTest, TimePassedReadsOnlyTheLow32BitsOfTheStamp) {
  // Where unsigned long has 64 bits the high half must not count; where it has 32 the stamp is
  // the low half alone, with the same results.
  const struct {
    uint64_t stamp;
    float seconds; // clock at 20000 ms
  } cases[] = {
      {0x100000000ull, 0.0f},          // low half 0: no stamp yet
      {0xFFFFFFFF00000000ull, 0.0f},   // the same
      {0x100000000ull + 19000, 1.0f},  // the high half does not count
      {0x7FFFFFFF00004E1Full, 0.001f}, // 19999 in the low half
  };
  for (const auto& c : cases) {
    // Cuts the value to its low half where unsigned long has 32 bits. The last row then leaves
    // 0x4E1F, which is 19999, one millisecond before the clock. The third leaves 19000, one second
    // before it.
    unsigned long stamp = static_cast<unsigned long>(c.stamp);
    m_clock.milliseconds = 20000;
    EXPECT_EQ(GetTimePassed(&stamp), c.seconds) << std::hex << c.stamp;
    EXPECT_EQ(stamp, 20000ul) << std::hex << c.stamp;
  }
}

// The profiler manager's name look-up sets names aside by a key of their folded text; the
// look-up of CDataManager, which reads every name, is the truth it must match: over versions,
// copies of equal version, empty and missing names, names changed in every way, null entries.
TEST_F(CProfilerTest, NameLookUpAgreesWithTheGeneralOne) {
  using General = VornCore::CDataManager<CProfiler>;
  // Several names differ in case alone and one begins with another, so a query can have many
  // matches or a near miss.
  const char* const pool[] = {"Render", "RENDER", "render", "Physics", "physics/step", "", "a"};
  // Two of the queries fit names that the edits further down can produce: an X set at the front of
  // render gives Xender, and a q written at index 1 gives rqnder.
  const String queries[] = {
      String("render"), String("Render"),  String("PHYSICS"), String("physics/STEP"),
      String(""),       String(),          String("A"),       String("Xender"),
      String("rqnder"), String("nothing"), String("COPIED")};
  // The fixed seed makes the same sequence on each run, so a failure can be repeated.
  std::mt19937 random(17);
  std::vector<std::unique_ptr<CProfiler>> profilers;
  std::vector<CProfiler*> copies; // listed by hand, taken off again at the end
  const auto expectAgreement = [&](const char* step) {
    // Puts each query to the manager itself and to a reference of its base type, and expects the
    // same index and the same pointer from both.
    const General& general = *ProfilerManager;
    for (const String& query : queries) {
      const char* shown = query.Get() != nullptr ? query.Get() : "<none>";
      EXPECT_EQ(ProfilerManager->GetDataIndex(query), general.GetDataIndex(query))
          << step << ": " << shown;
      EXPECT_EQ(ProfilerManager->GetData(query), general.GetData(query)) << step << ": " << shown;
    }
  };
  for (int i = 0; i < 60; ++i) {
    profilers.push_back(std::make_unique<CProfiler>(1));
    // Leaves about one profiler in five without a name, which the empty and the missing query have
    // to deal with.
    if (random() % 5 != 0) profilers.back()->SetName(pool[random() % 7]);
  }
  expectAgreement("named");
  for (int i = 0; i < 8; ++i) {
    // A copy has its source's version: the earlier entry of the two wins.
    copies.push_back(new CProfiler(*profilers[random() % profilers.size()]));
    // A copy does not list itself, so it is added by hand. The null entry after it is one that the
    // look-up has to pass over.
    ProfilerManager->GetDataList().Add(copies.back());
    ProfilerManager->GetDataList().Add(nullptr);
  }
  // The newest profiler and two copies of it: three matches of the highest version.
  profilers.push_back(std::make_unique<CProfiler>(1));
  // The query for this name is written in capitals, so the match again depends on ignoring case.
  profilers.back()->SetName("copied");
  for (int i = 0; i < 2; ++i) {
    copies.push_back(new CProfiler(*profilers.back()));
    ProfilerManager->GetDataList().Add(copies.back());
  }
  expectAgreement("copies and null entries");
  // Destroying profilers at random positions mixes the list, so the highest version can no longer
  // be found by position.
  for (int i = 0; i < 10; ++i) profilers.erase(profilers.begin() + random() % profilers.size());
  expectAgreement("some gone, the last entries moved into their slots");
  for (std::size_t i = 0; i < profilers.size(); ++i) {
    // Edits the name in place through this reference, without telling the manager, so a key kept
    // from the old text would give a wrong answer.
    String& name = profilers[i]->GetName();
    switch (i % 6) {
    case 0:
      profilers[i]->SetName(pool[random() % 7]);
      break;
    case 1:
      name.SetAt('X', 0);
      break;
    case 2:
      name.ToUpper();
      break;
    case 3:
      name.Replace('e', 'q');
      break;
    case 4:
      // Index 1 exists from a length of two upwards, and the pool also has an empty name and one
      // of a single letter.
      if (name.GetLength() > 1) name[1] = 'q';
      break; // through a writable accessor
    default:
      break;
    }
  }
  expectAgreement("renamed");
  String pinned("render");
  // Here the text of the query is written to, where the steps above changed the listed names.
  pinned.Get()[0] = 'R';
  EXPECT_EQ(ProfilerManager->GetData(pinned),
            static_cast<const General&>(*ProfilerManager).GetData(pinned))
      << "a name changed through a writable accessor";
  for (CProfiler* copy : copies) {
    // A copy does not take itself off the list when destroyed, so its entry must go first or it
    // would point to freed memory. The loop repeats until no entry for this copy is left.
    while (ProfilerManager->GetDataList().Delete(copy)) {
    }
    delete copy;
  }
  // Takes out the null entries too, since the list belongs to the global manager and is shared
  // with the other tests.
  while (ProfilerManager->GetDataList().Delete(nullptr)) {
  }
}

// Two different names with the same key: the key lets both through, the comparison tells them
// apart. The pair is found by trying names until two keys meet.
TEST_F(CProfilerTest, NameLookUpTellsApartNamesOfTheSameKey) {
  std::unordered_map<uint16_t, std::string> seen;
  std::string first;
  std::string second;
  // The search must end: a 16-bit key has 65536 values, so among 65537 different names two share
  // one.
  for (uint32_t i = 0; first.empty(); ++i) {
    const std::string name = "section " + std::to_string(i);
    const uint16_t key = VornCore::detail::ComputeFoldedKey(name.c_str(), name.size());
    // When the key is already known, emplace stores nothing and returns the earlier entry, whose
    // name becomes the first of the pair.
    const auto known = seen.emplace(key, name);
    if (!known.second) {
      first = known.first->second;
      second = name;
    }
  }
  CProfiler a;
  a.SetName(first.c_str());
  CProfiler b;
  b.SetName(second.c_str());
  // Read through const names: a writable accessor would leave no key to meet.
  const String& nameA = a.GetName();
  const String& nameB = b.GetName();
  const uint16_t key = VornCore::detail::FoldedKey(nameA.Get());
  ASSERT_NE(key, 0u);
  // Confirms that the keys kept with the two names are equal as well. Without that the look-ups
  // below could pass on the keys alone and would not reach the comparison of the texts.
  ASSERT_EQ(VornCore::detail::FoldedKey(nameB.Get()), key);
  EXPECT_EQ(ProfilerManager->GetData(String(first.c_str())), &a) << first;
  EXPECT_EQ(ProfilerManager->GetData(String(second.c_str())), &b) << second;
}
