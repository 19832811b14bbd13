// trace_probe SCENARIO FILE: records the scenario's trace and writes it to FILE, for
// check_trace.py, which reads it with a JSON parser and compares it with what the scenario did.
// Prints the process id, which every event must carry.
#include <VornCore/VornCore.h>

#include "base/platform_process.h"
#include "data/clock.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace VornCore;

namespace {

detail::TestClock g_clock;

// One measurement on the set clock: from begin to end nanoseconds.
void Measure(CProfiler& profiler, uint64_t begin, uint64_t end) {
  g_clock.nanoseconds = begin;
  profiler.BeginProfileTIME();
  g_clock.nanoseconds = end;
  profiler.EndProfileTIME();
}

// A frame with two steps, on the set clock: exact times, nested scopes, a 1 ns scope.
bool Nesting(const char* file) {
  detail::SetClockForTesting(&g_clock);
  CProfiler frame, physics, draw, tiny;
  frame.SetName("frame");
  physics.SetName("physics");
  draw.SetName("draw");
  tiny.SetName("tiny");
  if (!ProfilerManager->StartTrace(100)) return false;
  g_clock.nanoseconds = 1000000;
  frame.BeginProfileTIME();
  Measure(physics, 1100000, 1300500);
  Measure(draw, 1300500, 1550000);
  Measure(tiny, 1550000, 1550001);
  g_clock.nanoseconds = 1600000;
  frame.EndProfileTIME();
  g_clock.nanoseconds = 2600000;
  frame.EndProfileTIME(); // End alone: the next frame, from the previous End
  const bool ok = ProfilerManager->StopTrace(file);
  detail::SetClockForTesting(nullptr);
  return ok;
}

// Names that JSON must escape, and bytes that are not UTF-8.
bool Names(const char* file) {
  const char* names[] = {"quote \" and backslash \\",
                         "tab\tline\nfeed\r\x01\x1f",
                         "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xae",
                         "latin \xe9\xff",
                         "cut \xe2\x82",
                         "surrogate \xed\xa0\x80",
                         ""};
  std::vector<CProfiler*> profilers;
  if (!ProfilerManager->StartTrace(100)) return false;
  for (const char* name : names) {
    CProfiler* profiler = new CProfiler(1);
    profiler->SetName(name);
    CProfileScope timed(profiler);
    profilers.push_back(profiler);
  }
  const bool ok = ProfilerManager->StopTrace(file);
  for (CProfiler* profiler : profilers) delete profiler;
  return ok;
}

// Four threads that end before the trace stops and one that is still running then, besides the
// main thread: 50 scopes each.
bool Threads(const char* file) {
  // Made here: profilers enter and leave the manager's list on one thread at a time.
  CProfiler endedWorker(4), runningWorker(4), mainThread(4);
  endedWorker.SetName("ended worker");
  runningWorker.SetName("running worker");
  mainThread.SetName("main");
  if (!ProfilerManager->StartTrace(10000)) return false;
  // Each thread times its own copy: separate profilers may be timed on separate threads.
  const auto work = [](const CProfiler* shown) {
    CProfiler profiler(*shown); // a copy is in no list
    for (int i = 0; i < 50; ++i) CProfileScope timed(profiler);
  };
  std::vector<std::thread> ended;
  for (int t = 0; t < 4; ++t) ended.emplace_back(work, &endedWorker);
  for (std::thread& thread : ended) thread.join();
  std::atomic<bool> worked{false};
  std::atomic<bool> stopped{false};
  std::thread running([&] {
    work(&runningWorker);
    worked = true;
    while (!stopped) std::this_thread::yield();
  });
  work(&mainThread);
  while (!worked) std::this_thread::yield();
  const bool ok = ProfilerManager->StopTrace(file);
  stopped = true;
  running.join();
  return ok;
}

// A trace of 10 events that is offered 25: 15 dropped.
bool Full(const char* file) {
  CProfiler profiler;
  profiler.SetName("full");
  if (!ProfilerManager->StartTrace(10)) return false;
  for (int i = 0; i < 25; ++i) CProfileScope timed(profiler);
  return ProfilerManager->StopTrace(file);
}

// Only the measurements that end while the trace runs are in it.
bool Window(const char* file) {
  CProfiler before, during, after;
  before.SetName("before");
  during.SetName("during");
  after.SetName("after");
  { CProfileScope timed(before); }
  if (!ProfilerManager->StartTrace(100)) return false;
  { CProfileScope timed(during); }
  const bool ok = ProfilerManager->StopTrace(file);
  { CProfileScope timed(after); }
  return ok;
}

} // namespace

int main(int argc, char** argv) {
  DisableMessageBoxOnCriticalLog();
  if (argc != 3 || ProfilerManager == nullptr) return 2;
  std::printf("%llu\n", static_cast<unsigned long long>(detail::CurrentProcessId()));
  const struct {
    const char* name;
    bool (*run)(const char*);
  } scenarios[] = {{"nesting", Nesting},
                   {"names", Names},
                   {"threads", Threads},
                   {"full", Full},
                   {"window", Window}};
  for (const auto& scenario : scenarios) {
    if (std::strcmp(argv[1], scenario.name) == 0) return scenario.run(argv[2]) ? 0 : 1;
  }
  return 2;
}
