// Log of the frame line "frame %d: %f ms\n", with and without a log handler, beside the loggers
// an engine programmer would pick instead, every one of them handing each line to the system before
// it returns: spdlog's basic_file_sink_mt flushed on every line, the C library's stream written and
// flushed per line, and the floors: the whole line formatted with snprintf and given to one
// write(2), and a finished line given to write(2) alone. Each run writes 200,000 lines into a file
// of its own in the working directory.
#include <VornCore/log.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

namespace {

constexpr int kLines = 200000;

double FrameTime(int frame) { return 16.0 + static_cast<double>(frame % 1000) / 997.0; }

// The library's own log, "Vorn.log" in the working directory, opened when the library was loaded.
// Its name is removed first: the log goes on writing to the open file, which goes with the process
// and so leaves no megabytes behind.
void BM_Log_FrameLine(benchmark::State& state) {
  std::remove("Vorn.log");
  int frame = 0;
  for (auto _ : state) {
    VornCore::Log("frame %d: %f ms\n", frame, FrameTime(frame));
    ++frame;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Log_FrameLine)->Iterations(kLines);

// The same with a log handler that only adds up the lengths it is handed: what a handler costs the
// line on top of the file's write.
void CountBytes(const char*, unsigned length, void* user) {
  *static_cast<unsigned long long*>(user) += length;
}

void BM_Log_FrameLineWithTrivialHandler(benchmark::State& state) {
  std::remove("Vorn.log");
  unsigned long long bytes = 0;
  VornCore::SetLogHandler(&CountBytes, &bytes);
  int frame = 0;
  for (auto _ : state) {
    VornCore::Log("frame %d: %f ms\n", frame, FrameTime(frame));
    ++frame;
  }
  VornCore::SetLogHandler(nullptr, nullptr);
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Log_FrameLineWithTrivialHandler)->Iterations(kLines);

// spdlog with the same stamp and layout; the sink appends the line end itself.
void BM_Spdlog_BasicFileSinkMt_FlushEveryLine(benchmark::State& state) {
  auto logger = spdlog::basic_logger_mt("bench", "spdlog.log", true);
  logger->set_pattern("[%D %T]  %v");
  logger->flush_on(spdlog::level::trace);
  int frame = 0;
  for (auto _ : state) {
    logger->info("frame {}: {:f} ms", frame, FrameTime(frame));
    ++frame;
  }
  spdlog::drop("bench");
  logger.reset();
  std::remove("spdlog.log");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Spdlog_BasicFileSinkMt_FlushEveryLine)->Iterations(kLines);

// The stamp "[MM/DD/YY HH:MM:SS]  " of the current second, rebuilt only when the second changes.
class SecondStamp {
public:
  const char* Text() {
    const std::time_t now = std::time(nullptr);
    if (now != m_second) {
      std::tm local{};
      localtime_r(&now, &local);
      std::strftime(m_text, sizeof m_text, "[%m/%d/%y %H:%M:%S]  ", &local);
      m_second = now;
    }
    return m_text;
  }

private:
  std::time_t m_second = -1;
  char m_text[32] = "";
};

// The C library's stream: the line formatted once by fprintf, then flushed.
void BM_Stdio_FprintfFlushEveryLine(benchmark::State& state) {
  std::FILE* file = std::fopen("stdio.log", "w");
  if (file == nullptr) std::abort();
  SecondStamp stamp;
  int frame = 0;
  for (auto _ : state) {
    std::fprintf(file, "%sframe %d: %f ms\n", stamp.Text(), frame, FrameTime(frame));
    std::fflush(file);
    ++frame;
  }
  std::fclose(file);
  std::remove("stdio.log");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Stdio_FprintfFlushEveryLine)->Iterations(kLines);

// Floor of a printf-formatting logger: the whole line by one snprintf, then one write(2).
void BM_Floor_SnprintfWrite(benchmark::State& state) {
  const int fd = open("floor.log", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) std::abort();
  SecondStamp stamp;
  int frame = 0;
  for (auto _ : state) {
    char line[256];
    const int n = std::snprintf(line, sizeof line, "%sframe %d: %f ms\n", stamp.Text(), frame,
                                FrameTime(frame));
    if (write(fd, line, static_cast<std::size_t>(n)) != n) std::abort();
    ++frame;
  }
  close(fd);
  std::remove("floor.log");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Floor_SnprintfWrite)->Iterations(kLines);

// Floor of any logger that writes each line through: a finished line of the same length, written.
void BM_Floor_BareWrite(benchmark::State& state) {
  const int fd = open("bare.log", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) std::abort();
  static const char kLine[] = "[12/24/26 20:16:09]  frame 123456: 16.123370 ms\n";
  for (auto _ : state) {
    if (write(fd, kLine, sizeof kLine - 1) != static_cast<ssize_t>(sizeof kLine - 1)) std::abort();
  }
  close(fd);
  std::remove("bare.log");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Floor_BareWrite)->Iterations(kLines);

} // namespace
