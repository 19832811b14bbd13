// Profilers against their peers: a BeginProfileTIME/EndProfileTIME pair against the two clock
// readings it stands for, a traced scope against the same scope untraced, and the name look-up
// of the profiler manager over 1000 profilers.
#include <VornCore/profiler.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

namespace {

using VornCore::CProfiler;
using VornCore::ProfilerManager;
using VornCore::String;

void BM_SteadyClock_TwoNow(benchmark::State& state) {
  for (auto _ : state) {
    auto begin = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(begin);
    auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(end);
  }
}
BENCHMARK(BM_SteadyClock_TwoNow);

void BM_Profiler_BeginEndTime(benchmark::State& state) {
  CProfiler profiler;
  for (auto _ : state) {
    profiler.BeginProfileTIME();
    profiler.EndProfileTIME();
  }
  benchmark::DoNotOptimize(profiler.GetAverageTIME());
}
BENCHMARK(BM_Profiler_BeginEndTime);

// The peer of the traced scope: the same CProfileScope while no trace runs.
void BM_ProfileScope_Untraced(benchmark::State& state) {
  CProfiler profiler;
  profiler.SetName("scope");
  for (auto _ : state) {
    VornCore::CProfileScope timed(profiler);
  }
  benchmark::DoNotOptimize(profiler.GetAverageMicroseconds());
}
BENCHMARK(BM_ProfileScope_Untraced);

// The same scope recorded into a trace. The trace is written and started afresh, outside the
// timing, every kBatch scopes, so that no event is dropped and the memory stays bounded.
void BM_ProfileScope_Traced(benchmark::State& state) {
  constexpr unsigned kBatch = 1u << 20;
  CProfiler profiler;
  profiler.SetName("scope");
  ProfilerManager->StartTrace(kBatch);
  unsigned left = kBatch;
  for (auto _ : state) {
    if (left-- == 0) {
      state.PauseTiming();
      ProfilerManager->StopTrace("bench_trace.json");
      ProfilerManager->StartTrace(kBatch);
      left = kBatch - 1;
      state.ResumeTiming();
    }
    VornCore::CProfileScope timed(profiler);
  }
  ProfilerManager->StopTrace("bench_trace.json");
  benchmark::DoNotOptimize(profiler.GetAverageMicroseconds());
}
BENCHMARK(BM_ProfileScope_Traced);

void BM_Profiler_BeginEndCycle(benchmark::State& state) {
  CProfiler profiler;
  for (auto _ : state) {
    profiler.BeginProfileCYCLE();
    profiler.EndProfileCYCLE();
  }
  benchmark::DoNotOptimize(profiler.GetAverageCYCLE());
}
BENCHMARK(BM_Profiler_BeginEndCycle);

// The manager's list holds 1000 named profilers; the look-up walks all of them whichever name it
// is given, since a later match may have a higher version.
void BM_ProfilerManager_GetDataByName(benchmark::State& state) {
  std::vector<std::unique_ptr<CProfiler>> profilers;
  char name[32];
  for (int i = 0; i < 1000; ++i) {
    profilers.push_back(std::make_unique<CProfiler>(1));
    std::snprintf(name, sizeof name, "Profiler/Section %04d", i);
    profilers.back()->SetName(name);
  }
  const String wanted("PROFILER/SECTION 0500");
  for (auto _ : state) benchmark::DoNotOptimize(ProfilerManager->GetData(wanted));
  state.counters["profilers"] = static_cast<double>(ProfilerManager->GetNumData());
}
BENCHMARK(BM_ProfilerManager_GetDataByName);

// The same walk over a std::vector of std::string with a case-folding comparison, as a peer.
void BM_StdVector_FindNameIgnoringCase(benchmark::State& state) {
  std::vector<std::string> names;
  char name[32];
  for (int i = 0; i < 1000; ++i) {
    std::snprintf(name, sizeof name, "Profiler/Section %04d", i);
    names.emplace_back(name);
  }
  const std::string wanted("PROFILER/SECTION 0500");
  for (auto _ : state) {
    int found = -1;
    for (size_t i = 0; i < names.size(); ++i) {
      if (strcasecmp(names[i].c_str(), wanted.c_str()) == 0) found = static_cast<int>(i);
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_StdVector_FindNameIgnoringCase);

} // namespace
