// String's formatting (SetFormat) and number texts (+= int, += float, = int) beside std::string
// built from snprintf into a stack buffer and from std::to_string.
#include <VornCore/string.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// Supplies the fractional values that the formatting and float cases turn into text, identical for
// a library case and its standard peer. Dividing by 997 gives long fractions: frame 0 is 16.0,
// frame 1 about 16.001003 and frame 999 about 17.002006, after which the values repeat. The
// SetFormat and assignment cases keep one string across passes, while the appending cases build a
// fresh one each time, so construction is part of their cost.
double FrameTime(int frame) { return 16.0 + static_cast<double>(frame % 1000) / 997.0; }

void BM_String_SetFormat(benchmark::State& state) {
  VornCore::String text;
  int frame = 0;
  for (auto _ : state) {
    text.SetFormat("frame %d: %f ms", frame, FrameTime(frame));
    benchmark::DoNotOptimize(text.Get());
    ++frame;
  }
}
BENCHMARK(BM_String_SetFormat);

void BM_StdString_Snprintf(benchmark::State& state) {
  std::string text;
  int frame = 0;
  for (auto _ : state) {
    char buffer[256];
    // The result serves as the length without a check for truncation. That holds because the
    // longest text for a non-negative frame, ten digits included, is 30 characters, far below 256.
    const int n = std::snprintf(buffer, sizeof buffer, "frame %d: %f ms", frame, FrameTime(frame));
    text.assign(buffer, static_cast<std::size_t>(n));
    benchmark::DoNotOptimize(text.data());
    ++frame;
  }
}
BENCHMARK(BM_StdString_Snprintf);

void BM_String_AppendInt(benchmark::State& state) {
  int value = -123456;
  for (auto _ : state) {
    // Rebuilt in each pass so that the number is appended to the same five characters instead of
    // to an ever longer text.
    VornCore::String text("item ");
    text += value++;
    benchmark::DoNotOptimize(text.Get());
  }
}
BENCHMARK(BM_String_AppendInt);

void BM_StdString_AppendToString(benchmark::State& state) {
  int value = -123456;
  for (auto _ : state) {
    std::string text("item ");
    text += std::to_string(value++);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_StdString_AppendToString);

void BM_String_AppendFloat(benchmark::State& state) {
  int frame = 0;
  for (auto _ : state) {
    VornCore::String text("x ");
    text += static_cast<float>(FrameTime(frame++));
    benchmark::DoNotOptimize(text.Get());
  }
}
BENCHMARK(BM_String_AppendFloat);

void BM_StdString_AppendSnprintfFloat(benchmark::State& state) {
  int frame = 0;
  for (auto _ : state) {
    std::string text("x ");
    char buffer[64];
    // The value is narrowed to float first, so this side formats the same rounded number as the
    // String case; the outer cast spells out the promotion to double that a variadic call makes
    // anyway.
    const int n = std::snprintf(buffer, sizeof buffer, "%.4f",
                                static_cast<double>(static_cast<float>(FrameTime(frame++))));
    text.append(buffer, static_cast<std::size_t>(n));
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_StdString_AppendSnprintfFloat);

void BM_String_AssignInt(benchmark::State& state) {
  VornCore::String text;
  // Counting up from -123456 starts with seven characters including the sign; the texts get
  // shorter towards zero and longer again after it.
  int value = -123456;
  for (auto _ : state) {
    text = value++;
    benchmark::DoNotOptimize(text.Get());
  }
}
BENCHMARK(BM_String_AssignInt);

void BM_StdString_AssignToString(benchmark::State& state) {
  std::string text;
  int value = -123456;
  for (auto _ : state) {
    text = std::to_string(value++);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_StdString_AssignToString);

} // namespace
