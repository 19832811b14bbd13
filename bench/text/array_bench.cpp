// Array<int>::Add against std::vector<int>::push_back, and CArrayByte::Add of byte runs against
// std::vector<char>::insert.
#include <VornCore/array.h>
#include <VornCore/int_arrays.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Each timed pass fills a container from empty and destroys it inside the loop, so growth and
// release count towards the result. The library's container and its standard peer take the same
// data in the same order, and the processed totals turn their times into comparable rates.
constexpr int kValues = 1 << 20;
constexpr int kRun = 64;
// Must stay a multiple of kRun: 67,108,864 / 64 gives exactly 1,048,576 appends. With a remainder
// the last run would overshoot and the reported byte count would be too low.
constexpr int kBufferBytes = 64 << 20;

void BM_Array_Add(benchmark::State& state) {
  for (auto _ : state) {
    VornCore::Array<int> a;
    for (int i = 0; i < kValues; ++i) a.Add(i);
    // Together with the clobber, this makes the stored elements count as observed, so the compiler
    // can't drop the filling loop.
    benchmark::DoNotOptimize(a.GetEntries());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_Array_Add)->Unit(benchmark::kMillisecond);

void BM_StdVector_PushBack(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<int> v;
    for (int i = 0; i < kValues; ++i) v.push_back(i);
    benchmark::DoNotOptimize(v.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_StdVector_PushBack)->Unit(benchmark::kMillisecond);

void BM_CArrayByte_AddRuns(benchmark::State& state) {
  char run[kRun];
  // The product reaches 441 and is cut to a byte; as 7 is odd, all 64 bytes differ.
  for (int i = 0; i < kRun; ++i) run[i] = static_cast<char>(i * 7);
  for (auto _ : state) {
    VornCore::CArrayByte a;
    for (int total = 0; total < kBufferBytes; total += kRun) a.Add(run, kRun);
    benchmark::DoNotOptimize(a.GetEntries());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kBufferBytes});
}
BENCHMARK(BM_CArrayByte_AddRuns)->Unit(benchmark::kMillisecond);

void BM_StdVectorChar_Insert(benchmark::State& state) {
  char run[kRun];
  for (int i = 0; i < kRun; ++i) run[i] = static_cast<char>(i * 7);
  for (auto _ : state) {
    std::vector<char> v;
    for (int total = 0; total < kBufferBytes; total += kRun) v.insert(v.end(), run, run + kRun);
    benchmark::DoNotOptimize(v.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kBufferBytes});
}
BENCHMARK(BM_StdVectorChar_Insert)->Unit(benchmark::kMillisecond);

} // namespace
