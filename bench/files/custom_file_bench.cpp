// CCustomFile::GetLine against the C library's fgets over one 10 MiB file of 80-character CR-LF
// lines (78 characters and the line end).
#include <VornCore/custom_file.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

constexpr int kLineLength = 80;
// 10485760 / 80 = 131072 with no remainder, so the file is exactly 10 MiB and a full pass counts
// 131072 lines.
constexpr int kLines = 10 * 1024 * 1024 / kLineLength;

// The file, made once in a directory of its own and removed at exit.
class LineFile {
public:
  LineFile() {
    // mkdtemp writes the chosen name over the six X's, so the pattern has to be a writable array.
    char pattern[] = "/tmp/vorn_bench_XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    m_directory = pattern;
    m_path = m_directory + "/lines.txt";
    std::FILE* out = std::fopen(m_path.c_str(), "wb");
    if (out == nullptr) std::abort();
    std::string line(kLineLength - 2, ' ');
    for (int i = 0; i < kLines; ++i) {
      // The remainder is 0 to 89, so the characters run from '!' to 'z' and no CR, LF or NUL can
      // end a line early. For i = 0, j = 13 it is 91 % 90 = 1, the character after '!'.
      for (int j = 0; j < kLineLength - 2; ++j) line[j] = static_cast<char>('!' + (i + j * 7) % 90);
      std::fputs(line.c_str(), out);
      std::fputs("\r\n", out);
    }
    std::fclose(out);
  }
  ~LineFile() {
    // rmdir removes only an empty directory, so the file has to go first.
    unlink(m_path.c_str());
    rmdir(m_directory.c_str());
  }
  const char* Path() const { return m_path.c_str(); }

private:
  std::string m_directory;
  std::string m_path;
};

const LineFile& File() {
  static LineFile file;
  return file;
}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kLines * kLineLength);
}

void BM_CCustomFile_GetLine(benchmark::State& state) {
  const VornCore::String path(File().Path());
  char line[256];
  for (auto _ : state) {
    // Opening the file anew puts each pass back at the first line; the cost of opening is timed
    // here as it is in BM_Fgets.
    VornCore::CCustomFile file(path, nullptr);
    int lines = 0;
    while (file.GetLine(line)) ++lines;
    if (lines != kLines) state.SkipWithError("wrong line count");
    benchmark::DoNotOptimize(line);
  }
  SetBytes(state);
}
BENCHMARK(BM_CCustomFile_GetLine)->Unit(benchmark::kMillisecond);

void BM_CCustomFile_GetLineBounded(benchmark::State& state) {
  const VornCore::String path(File().Path());
  char line[256];
  for (auto _ : state) {
    VornCore::CCustomFile file(path, nullptr);
    int lines = 0;
    while (file.GetLine(line, sizeof line)) ++lines;
    if (lines != kLines) state.SkipWithError("wrong line count");
    benchmark::DoNotOptimize(line);
  }
  SetBytes(state);
}
BENCHMARK(BM_CCustomFile_GetLineBounded)->Unit(benchmark::kMillisecond);

void BM_Fgets(benchmark::State& state) {
  // Holds the 80 characters and the terminator; with a shorter buffer fgets would return a line in
  // pieces and the count would come out too high.
  char line[256];
  for (auto _ : state) {
    std::FILE* file = std::fopen(File().Path(), "rb");
    int lines = 0;
    while (std::fgets(line, sizeof line, file) != nullptr) ++lines;
    std::fclose(file);
    if (lines != kLines) state.SkipWithError("wrong line count");
    benchmark::DoNotOptimize(line);
  }
  SetBytes(state);
}
BENCHMARK(BM_Fgets)->Unit(benchmark::kMillisecond);

} // namespace
