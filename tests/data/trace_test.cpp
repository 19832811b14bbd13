// The trace's calls and their misuse, and threads that trace while it starts and stops. What
// the files hold is read by check_trace.py with a JSON parser.
#include <VornCore/VornCore.h>

#include "support/box_capture.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using VornCore::CProfiler;
using VornCore::CProfileScope;
using VornCore::ProfilerManager;

namespace {

class TraceTest : public ::testing::Test {
protected:
  // The boxes go off for the threads' warnings and back as they were, for the tests that share
  // this process (one process per test program under an emulator).
  void SetUp() override {
    ASSERT_NE(ProfilerManager, nullptr);
    m_boxes = VornCore::IsEnabledMessageBoxOnCriticalLog();
    VornCore::DisableMessageBoxOnCriticalLog();
  }
  void TearDown() override {
    if (m_boxes) VornCore::EnableMessageBoxOnCriticalLog();
  }
  VornTest::TempDir m_dir;
  bool m_boxes = true;
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

} // namespace

TEST_F(TraceTest, MisuseIsRefusedAndARunningTraceGoesOn) {
  VornCore::EnableMessageBoxOnCriticalLog();
  VornTest::BoxCapture boxes;
  CProfiler first, second;
  first.SetName("first");
  second.SetName("second");
  const std::string file = m_dir.File("trace.json");

  EXPECT_FALSE(ProfilerManager->StopTrace(file.c_str())) << "no trace runs";
  EXPECT_FALSE(ProfilerManager->StartTrace(0));
  ASSERT_TRUE(ProfilerManager->StartTrace(100));
  { CProfileScope timed(first); }
  EXPECT_FALSE(ProfilerManager->StartTrace(5)) << "a trace runs already";
  { CProfileScope timed(second); }
  EXPECT_TRUE(ProfilerManager->StopTrace(file.c_str()));
  EXPECT_FALSE(ProfilerManager->StopTrace(file.c_str())) << "stopped already";

  const std::string text = VornTest::ReadFile(file);
  EXPECT_TRUE(Contains(text, "\"first\"") && Contains(text, "\"second\""))
      << "the first trace went on through the refused start: " << text;
  EXPECT_TRUE(Contains(text, "\"maxEvents\":100")) << text;
  ASSERT_EQ(boxes.Raised().size(), 4u);
  for (const auto& box : boxes.Raised()) EXPECT_EQ(box.caption, "VornWARNING") << box.text;
}

TEST_F(TraceTest, AFileThatCannotBeWrittenEndsTheTraceAndKeepsTheOldFile) {
  VornCore::EnableMessageBoxOnCriticalLog();
  VornTest::BoxCapture boxes;
  const std::string kept = m_dir.File("kept.json");
  VornTest::WriteFile(kept, "earlier");
  const std::string cases[] = {m_dir.File("missing/trace.json"), kept + "/below a file", ""};
  for (const std::string& name : cases) {
    ASSERT_TRUE(ProfilerManager->StartTrace(10)) << name;
    EXPECT_FALSE(ProfilerManager->StopTrace(name.c_str())) << name;
    EXPECT_FALSE(ProfilerManager->StopTrace(kept.c_str())) << name << ": the trace has ended";
  }
  ASSERT_TRUE(ProfilerManager->StartTrace(10));
  EXPECT_FALSE(ProfilerManager->StopTrace(nullptr));
  EXPECT_EQ(VornTest::ReadFile(kept), "earlier");
  ASSERT_GE(boxes.Raised().size(), 4u);
  EXPECT_EQ(boxes.Raised()[0].caption, "VornERROR");
  EXPECT_TRUE(Contains(boxes.Raised()[0].text, m_dir.File("missing/trace.json")))
      << boxes.Raised()[0].text;
}

TEST_F(TraceTest, AnExistingFileIsReplacedWhole) {
  const std::string file = m_dir.File("trace.json");
  VornTest::WriteFile(file, std::string(100000, '#'));
  CProfiler profiler;
  profiler.SetName("replacing");
  ASSERT_TRUE(ProfilerManager->StartTrace(10));
  { CProfileScope timed(profiler); }
  ASSERT_TRUE(ProfilerManager->StopTrace(file.c_str()));
  const std::string text = VornTest::ReadFile(file);
  EXPECT_EQ(text.front(), '{');
  EXPECT_EQ(text.find('#'), std::string::npos) << "nothing of the old file is left";
  EXPECT_TRUE(Contains(text, "\"replacing\""));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"trace.json"}) << "nothing written beside is left";
}

// Threads time scopes without pause while the main thread starts and stops traces: every trace
// is written and every event in it is whole (ThreadSanitizer watches the hand-over).
TEST_F(TraceTest, ThreadsTraceWhileTracesStartAndStop) {
  constexpr int kThreads = 6;
  // Made here: profilers enter and leave the manager's list on one thread at a time.
  std::vector<std::unique_ptr<CProfiler>> profilers;
  for (int t = 0; t <= kThreads; ++t) {
    profilers.push_back(std::make_unique<CProfiler>(8));
    profilers.back()->SetName(t == kThreads ? "brief" : t % 2 == 0 ? "even" : "odd");
  }
  CProfiler* brief = profilers[kThreads].get();
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&stop, t, brief, profiler = profilers[t].get()] {
      while (!stop.load()) {
        for (int i = 0; i < 100; ++i) CProfileScope timed(profiler);
        // Short-lived threads, so that threads end while traces run.
        if (t == 0) std::thread([brief] { CProfileScope timed(brief); }).join();
        // A pause between bursts: under a tool that runs one thread at a time (valgrind) six
        // threads that never wait would leave the main thread almost no turns.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
    });
  }
  for (int round = 0; round < 20; ++round) {
    const std::string file = m_dir.File("round" + std::to_string(round) + ".json");
    ASSERT_TRUE(ProfilerManager->StartTrace(round % 2 == 0 ? 50 : 20000)) << round;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(ProfilerManager->StopTrace(file.c_str())) << round;
    const std::string text = VornTest::ReadFile(file);
    EXPECT_EQ(text.substr(text.size() - 3), "}}\n") << round;
  }
  stop = true;
  for (std::thread& thread : threads) thread.join();
}
