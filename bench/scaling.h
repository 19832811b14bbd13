// Shared by the scaling benchmarks: the sizes each one sweeps and the process's peak memory.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace VornBench {

// Under AddressSanitizer the sweep stops at 256 KiB, so that the smoke run of every size stays
// short; a release build sweeps up to 64 MiB.
#if defined(__SANITIZE_ADDRESS__)
constexpr int64_t kScalingTop = int64_t{256} << 10;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int64_t kScalingTop = int64_t{256} << 10;
#else
constexpr int64_t kScalingTop = int64_t{64} << 20;
#endif
#else
constexpr int64_t kScalingTop = int64_t{64} << 20;
#endif

// Sizes from `low` to `top` by factors of 4, with a fitted order over them.
inline void Sweep(benchmark::internal::Benchmark* b, int64_t low = int64_t{1} << 10,
                  int64_t top = kScalingTop) {
  b->RangeMultiplier(4)->Range(low, top)->Complexity()->Unit(benchmark::kNanosecond);
}

inline void SweepFull(benchmark::internal::Benchmark* b) { Sweep(b); }

// The resident memory of the process now and its peak since ResetPeakMemory, in MiB (VmRSS and
// VmHWM of /proc/self/status); both 0 where the file cannot be read.
inline double ReadMemoryMiB(const char* field) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  double kib = 0;
  const std::size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::strncmp(line, field, length) == 0) kib = std::atof(line + length);
  std::fclose(status);
  return kib / 1024.0;
}

// Sets the peak to what is resident now, so that what the inputs' setup allocated and freed
// before does not count (writing 5 to clear_refs resets VmHWM).
inline void ResetPeakMemory(benchmark::State& state) {
  if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  }
  state.counters["input_MiB"] = ReadMemoryMiB("VmRSS:");
}

inline void CountPeakMemory(benchmark::State& state) {
  state.counters["peak_MiB"] = ReadMemoryMiB("VmHWM:");
}

// Work of n units per iteration: the size the order is fitted over, bytes or items per second, and
// the peak memory since ResetPeakMemory.
inline void CountWork(benchmark::State& state, int64_t n, bool bytes) {
  state.SetComplexityN(n);
  if (bytes)
    state.SetBytesProcessed(state.iterations() * n);
  else
    state.SetItemsProcessed(state.iterations() * n);
  CountPeakMemory(state);
}

} // namespace VornBench
