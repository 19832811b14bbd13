// Profilers and data managers created under every allocation fault: a second profiler manager, a
// profiler that enters the global one, a copy of the global manager, data objects added to a
// manager of their own and its copy. A refused CAllocateable object is null and never constructed;
// a refused plain block raises std::bad_alloc; either way nothing stays half made, and the global
// manager lists exactly the profilers it listed before once the run's objects are gone. And the
// global manager made by the load sequence: made, or null with its logged line.
#include "faults/fault_sweep.h"
#include "files/sandbox.h"
#include "library.h"

#include <VornCore/VornCore.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace VornCore;

namespace VornTest {
namespace {

struct Outcome {
  bool profiled = false;     // a profiler was made, named and found by name in the global manager
  bool snapshotFull = false; // the copy of the global manager lists it
  int dataAdded = 0;         // data objects listed in the run's manager
  bool foundByName = false;
  bool foundByID = false;
  int copySize = 0;
};

class DataSweep : public testing::TestWithParam<SweepCase> {
protected:
  void MakeAndFind() {
    {
      detail::FaultPause pause;
      m_result = Outcome();
    }
    std::unique_ptr<CProfilerManager> second(new CProfilerManager);
    std::unique_ptr<CProfiler> profiler(new CProfiler(64));
    if (profiler != nullptr) {
      profiler->SetName("frame");
      profiler->BeginProfileTIME();
      profiler->EndProfileTIME();
      profiler->BeginProfileCYCLE();
      profiler->EndProfileCYCLE();
      m_result.profiled = ProfilerManager->GetData(String("frame")) == profiler.get();
      CProfilerManager snapshot(*ProfilerManager);
      m_result.snapshotFull = snapshot.GetDataIndex(profiler.get()) >= 0;
      *second = snapshot; // borrows every entry: deleting second deletes none of them
    }

    std::unique_ptr<CDataManager<CData>> manager(new CDataManager<CData>);
    const char* names[] = {"mesh", "texture", "sound"};
    for (const char* name : names) {
      std::unique_ptr<CData> data(new CData);
      if (data == nullptr) continue;
      data->SetName(name);
      Array<CData*>& list = manager->GetDataList();
      const int before = list.Size();
      list.Add(data.get());
      if (list.Size() != before) data.release(); // the manager owns it now
    }
    m_result.dataAdded = manager->Size();
    CData* texture = manager->GetData(String("texture"));
    m_result.foundByName = texture != nullptr;
    if (texture != nullptr)
      m_result.foundByID = manager->GetDataByID(texture->GetUniqueID()) == texture;
    CDataManager<CData> copy(*manager);
    m_result.copySize = copy.Size();
  }

  void Check(const FaultRun& run) {
    ASSERT_NE(ProfilerManager, nullptr);
    ASSERT_EQ(ProfilerManager->Size(), static_cast<int>(m_before.size()))
        << "the global manager kept a profiler the run made";
    for (int i = 0; i < ProfilerManager->Size(); ++i)
      EXPECT_EQ(ProfilerManager->GetData(i), m_before[static_cast<std::size_t>(i)]);
    if (run.failAt == 0) {
      EXPECT_TRUE(m_result.profiled && m_result.snapshotFull);
      EXPECT_EQ(m_result.dataAdded, 3);
      EXPECT_TRUE(m_result.foundByName && m_result.foundByID);
      EXPECT_EQ(m_result.copySize, 3);
      return;
    }
    if (!run.threw) {
      // A refusal without an exception is a null object or an add that did not add.
      EXPECT_LE(m_result.dataAdded, 3);
      EXPECT_EQ(m_result.copySize, m_result.dataAdded) << "a copy that could not grow said nothing";
    }
    if (m_result.foundByName) {
      EXPECT_TRUE(m_result.foundByID);
    }
  }

  uint64_t Sweep(const SweepPlan& plan) {
    m_before.clear();
    for (int i = 0; i < ProfilerManager->Size(); ++i)
      m_before.push_back(ProfilerManager->GetData(i));
    return SweepFaults(
        plan, [this] { MakeAndFind(); }, [this](const FaultRun& run) { Check(run); });
  }

  std::vector<CProfiler*> m_before;
  Outcome m_result;
};

TEST_P(DataSweep, Sweep) {
  const SweepCase& row = GetParam();
  ExpectPoints(row, Sweep(row.plan));
}

const SweepCase kDataCases[] = {
    {"EveryAllocationFailing",
     {kAllocationPoints},
     false,
     15,
     "objects, handle cells, sample arrays, names and list blocks"},
};
INSTANTIATE_TEST_SUITE_P(, DataSweep, testing::ValuesIn(kDataCases), SweepCaseName());

// The load sequence makes the global manager with the nothrow new: a refused block leaves it
// null, which the log says; the library stays usable either way.
TEST(ProfilerManagerSweep, MadeAtLoadOrNullWithItsLine) {
  DisableMessageBoxOnCriticalLog();
  CProfilerManager* const loaded = ProfilerManager;
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->Size(), 0) << "no profiler of another test may be listed";
  ProfilerManager = nullptr;
  LogCursor log;
  bool made = false;
  const uint64_t points = SweepFaults(
      {kAllocationPoints},
      [&] {
        {
          detail::FaultPause pause;
          log = LogCursor();
        }
        detail::AttachLibrary();
        made = ProfilerManager != nullptr;
        detail::FaultPause pause;
        delete ProfilerManager;
        ProfilerManager = nullptr;
      },
      [&](const FaultRun& run) {
        const std::vector<std::string> lines = log.NewMessages();
        const bool refused = std::find(lines.begin(), lines.end(),
                                       "ERROR: ProfilerManager not created") != lines.end();
        if (run.failAt == 0) {
          EXPECT_TRUE(made);
        }
        EXPECT_FALSE(run.threw);
        EXPECT_EQ(!made, refused) << "a null manager, and only that, is logged";
      });
  ProfilerManager = loaded;
  EXPECT_GE(points, 1u);
  RecordProperty("fault_points", static_cast<int>(points));
}

} // namespace
} // namespace VornTest
