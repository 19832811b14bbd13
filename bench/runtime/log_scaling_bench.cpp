// How the cost of Log grows with the number of lines: n frame lines per round, each handed to the
// system before Log returns, from 1,024 lines up. The log file's name is removed first, so the
// megabytes written go with the process.
#include "../scaling.h"

#include <VornCore/log.h>

#include <cstdio>

namespace {

// Each line is written through to the file, a few microseconds apiece, so the sweep stops at
// 256 Ki lines (a quarter of a second a round).
constexpr int64_t kTopLines = VornBench::kScalingTop < (int64_t{256} << 10)
                                  ? VornBench::kScalingTop / 64
                                  : int64_t{256} << 10;

void BM_Scaling_LogLines(benchmark::State& state) {
  std::remove("Vorn.log");
  const int64_t lines = state.range(0);
  VornBench::ResetPeakMemory(state);
  for (auto _ : state)
    for (int64_t i = 0; i < lines; ++i)
      VornCore::Log("frame %d: %f ms\n", static_cast<int>(i),
                    16.0 + static_cast<double>(i % 997) / 997.0);
  VornBench::CountWork(state, lines, false);
}
BENCHMARK(BM_Scaling_LogLines)->Apply([](benchmark::internal::Benchmark* b) {
  VornBench::Sweep(b, int64_t{1} << 10, kTopLines);
});

} // namespace
