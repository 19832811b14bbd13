// Saving a storage over an existing file with CIOStorage::ExportToDisk, 1 MiB and 128 MiB, beside
// two peers written with the C library and POSIX calls: the plain in-place write (fopen "wb",
// fwrite, fclose: the file is cut first, nothing is flushed) and the same bytes written to a new
// file, flushed with fsync and renamed over the old one, the directory flushed after. The files
// lie in the working directory, so the figures are those of the disk it is on.
#include <VornCore/storage.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kTarget[] = "save_bench.sav";

std::vector<char> Contents(std::size_t size) {
  std::vector<char> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 24);
  return bytes;
}

std::size_t SizeOf(const benchmark::State& state) {
  return static_cast<std::size_t>(state.range(0)) << 20;
}

// A save over a file that exists, as a game saves over its last save.
void MakeOldSave() {
  std::FILE* out = std::fopen(kTarget, "wb");
  if (out == nullptr || std::fputs("the previous save", out) < 0 || std::fclose(out) != 0)
    std::abort();
}

void Finish(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(SizeOf(state)));
  std::remove(kTarget);
}

void BM_ExportToDisk(benchmark::State& state) {
  const std::vector<char> bytes = Contents(SizeOf(state));
  VornCore::CIOStorage storage(static_cast<unsigned int>(bytes.size()),
                               const_cast<char*>(bytes.data()));
  MakeOldSave();
  for (auto _ : state) {
    if (!storage.ExportToDisk(kTarget, nullptr)) state.SkipWithError("export failed");
  }
  Finish(state);
}

void BM_StdioInPlace(benchmark::State& state) {
  const std::vector<char> bytes = Contents(SizeOf(state));
  MakeOldSave();
  for (auto _ : state) {
    std::FILE* out = std::fopen(kTarget, "wb");
    const bool written =
        out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (out == nullptr || std::fclose(out) != 0 || !written) state.SkipWithError("write failed");
  }
  Finish(state);
}

void BM_PosixFsyncRename(benchmark::State& state) {
  const std::vector<char> bytes = Contents(SizeOf(state));
  MakeOldSave();
  const std::string temporary = std::string(kTarget) + ".new";
  for (auto _ : state) {
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok =
        fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ok = fd >= 0 && fsync(fd) == 0 && close(fd) == 0 && ok;
    ok = ok && rename(temporary.c_str(), kTarget) == 0;
    const int directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = ok && directory >= 0 && fsync(directory) == 0 && close(directory) == 0;
    if (!ok) state.SkipWithError("write failed");
  }
  Finish(state);
}

} // namespace

BENCHMARK(BM_ExportToDisk)->Arg(1)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StdioInPlace)->Arg(1)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PosixFsyncRename)->Arg(1)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();
