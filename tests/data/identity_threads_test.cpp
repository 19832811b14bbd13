// Identities and data objects made on several threads at once: no two may share a counter, and no
// two data objects a version.
#include "support/threads.h"

#include <VornCore/data.h>
#include <VornCore/unique_id.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kThreadCount = 8;

// Sorted, the values must be distinct and, since nothing else draws from the counter meanwhile,
// one run without gaps.
void ExpectOneRunWithoutRepeats(std::vector<uint32_t> values) {
  std::sort(values.begin(), values.end());
  const auto repeat = std::adjacent_find(values.begin(), values.end());
  EXPECT_EQ(repeat, values.end()) << "the value " << *repeat << " was handed out twice";
  EXPECT_EQ(values.back() - values.front() + 1, values.size()) << "values were skipped";
}

} // namespace

TEST(UniqueIDThreads, IdentitiesGeneratedAtOnceNeverShareACounter) {
  constexpr int kPerThread = 20000;
  std::vector<std::vector<uint32_t>> counters(kThreadCount);
  VornTest::RunTogether(kThreadCount, [&counters](int t) {
    for (int i = 0; i < kPerThread; ++i) {
      VornCore::UniqueID id;
      id.Generate();
      counters[static_cast<std::size_t>(t)].push_back(id.GetDifferentCounter());
    }
  });
  std::vector<uint32_t> all;
  for (const std::vector<uint32_t>& ofThread : counters) {
    // One thread's identities count up in the order it generated them.
    EXPECT_TRUE(std::is_sorted(ofThread.begin(), ofThread.end()));
    all.insert(all.end(), ofThread.begin(), ofThread.end());
  }
  ExpectOneRunWithoutRepeats(all);
}

TEST(UniqueIDThreads, DataObjectsBuiltAtOnceHaveTheirOwnVersionAndIdentity) {
  constexpr int kPerThread = 2000;
  std::vector<std::vector<std::unique_ptr<VornCore::CData>>> objects(kThreadCount);
  VornTest::RunTogether(kThreadCount, [&objects](int t) {
    for (int i = 0; i < kPerThread; ++i)
      objects[static_cast<std::size_t>(t)].emplace_back(new VornCore::CData);
  });
  std::vector<uint32_t> versions;
  std::vector<uint32_t> counters;
  for (const auto& ofThread : objects) {
    for (const auto& object : ofThread) {
      versions.push_back(static_cast<uint32_t>(object->GetVersion()));
      counters.push_back(object->GetUniqueID().GetDifferentCounter());
    }
  }
  ExpectOneRunWithoutRepeats(versions);
  ExpectOneRunWithoutRepeats(counters);
}
