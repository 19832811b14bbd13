// Profiling: a profiler per measured step, averaged over a window of its latest samples, found
// again by name through the global profiler manager.
#include <VornCore/VornCore.h>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace VornCore;

namespace {

// Work that takes a known while: a frame of a game.
void RunFrame() { std::this_thread::sleep_for(std::chrono::milliseconds(3)); }

float SumOfSquares(int n) {
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) sum += static_cast<float>(i) * static_cast<float>(i);
  return sum;
}

} // namespace

int main() {
  DisableMessageBoxOnCriticalLog();
  constexpr int kFrames = 4;
  // A window of kFrames samples: until it is full, the slots not yet written count as zero.
  CProfiler* frame = new CProfiler(kFrames);
  frame->SetName("frame");
  CProfiler* math = new CProfiler(1);
  math->SetName("sum of squares");

  frame->BeginProfileTIME();
  float sum = 0.0f;
  for (int i = 0; i < kFrames; ++i) {
    RunFrame();
    math->BeginProfileCYCLE(); // each cycle measurement needs its own Begin
    sum += SumOfSquares(1000);
    math->EndProfileCYCLE();
    frame->EndProfileTIME(); // the time since the last call: once per frame times whole frames
  }

  // Every profiler is in the manager's list from construction to destruction; names are
  // compared as String compares them, ignoring the case of ASCII letters.
  CProfiler* found =
      ProfilerManager != nullptr ? ProfilerManager->GetData(String("FRAME")) : nullptr;
  bool ok = found == frame && frame->GetAverageTIME() > 0.0f;
  std::printf("frame: %.1f ms on average over %d frames\n", frame->GetAverageTIME() * 1000.0f,
              kFrames);
  std::printf("sum of squares: %lu cycles (last sample), result %g\n", math->GetAverageCYCLE(),
              static_cast<double>(sum));

  // A stamp per clock: the first call stores the time and returns about 0.
  unsigned long stamp = 0;
  GetTimePassed(&stamp);
  RunFrame();
  float passed = GetTimePassed(&stamp);
  ok = ok && passed > 0.0f;
  std::printf("GetTimePassed: %.3f s\n", static_cast<double>(passed));

  // A guard times one scope: it begins the measure when made and ends it when it goes, on every
  // way out of the scope.
  {
    CProfileScope timed(math);
    RunFrame();
  }
  ok = ok && math->GetAverageTIME() > 0.0f;
  std::printf("scoped: %.1f ms\n", math->GetAverageTIME() * 1000.0f);
  std::printf("profilers listed: %d, \"FRAME\" found: %s\n",
              ProfilerManager != nullptr ? ProfilerManager->GetNumData() : 0,
              found == frame ? "yes" : "no");

  delete math; // a profiler leaves the manager's list when it is destroyed
  delete frame;
  return ok ? 0 : 1;
}
