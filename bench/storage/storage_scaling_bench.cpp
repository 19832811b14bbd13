// How the cost of the storage grows with the work: ints written and read through the per-value
// calls and through the cursor objects, a marker searched for by GetChunk, and a block compressed
// and uncompressed, each over sizes from 1 KiB up (bytes of the image or of the plain block).
#include "../scaling.h"

#include <VornCore/compressor.h>
#include <VornCore/storage.h>
#include <VornCore/storage_reader.h>
#include <VornCore/storage_writer.h>

#include <zlib.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

using VornBench::CountWork;
using VornBench::SweepFull;

// The ints image of `bytes` bytes, made once per size.
const std::vector<uint8_t>& IntImage(int64_t bytes) {
  static std::map<int64_t, std::vector<uint8_t>> images;
  std::vector<uint8_t>& image = images[bytes];
  if (image.empty()) {
    image.resize(static_cast<size_t>(bytes));
    for (int64_t i = 0; i < bytes / 4; ++i) {
      const int v = static_cast<int>(static_cast<uint32_t>(i) * 2654435761u);
      std::memcpy(&image[static_cast<size_t>(i) * 4], &v, 4);
    }
  }
  return image;
}

void BM_Scaling_StorageWrite(benchmark::State& state) {
  const int64_t count = state.range(0) / 4;
  VornBench::ResetPeakMemory(state);
  for (auto _ : state) {
    VornCore::CIOStorage s;
    for (int64_t i = 0; i < count; ++i) s.Store(static_cast<int>(i));
    benchmark::DoNotOptimize(s.Collapse());
    benchmark::ClobberMemory();
  }
  CountWork(state, state.range(0), true);
}
BENCHMARK(BM_Scaling_StorageWrite)->Apply(SweepFull);

void BM_Scaling_StorageWriterWrite(benchmark::State& state) {
  const int64_t count = state.range(0) / 4;
  VornBench::ResetPeakMemory(state);
  for (auto _ : state) {
    VornCore::CIOStorage s;
    {
      VornCore::CStorageWriter w(s);
      for (int64_t i = 0; i < count; ++i) w.Store(static_cast<int>(i));
    }
    benchmark::DoNotOptimize(s.Collapse());
    benchmark::ClobberMemory();
  }
  CountWork(state, state.range(0), true);
}
BENCHMARK(BM_Scaling_StorageWriterWrite)->Apply(SweepFull);

void BM_Scaling_StorageRead(benchmark::State& state) {
  const std::vector<uint8_t>& image = IntImage(state.range(0));
  const int64_t count = state.range(0) / 4;
  VornCore::CIOStorage s;
  s.LoadBuffer(image.data(), static_cast<unsigned>(image.size()));
  VornBench::ResetPeakMemory(state);
  for (auto _ : state) {
    s.Reset(0);
    uint32_t sum = 0;
    for (int64_t i = 0; i < count; ++i) sum += static_cast<uint32_t>(s.GetInt());
    benchmark::DoNotOptimize(sum);
  }
  if (s.HasOverrun()) state.SkipWithError("the reader ran past the image");
  CountWork(state, state.range(0), true);
}
BENCHMARK(BM_Scaling_StorageRead)->Apply(SweepFull);

void BM_Scaling_StorageReaderRead(benchmark::State& state) {
  const std::vector<uint8_t>& image = IntImage(state.range(0));
  const int64_t count = state.range(0) / 4;
  VornCore::CIOStorage s;
  s.LoadBuffer(image.data(), static_cast<unsigned>(image.size()));
  bool overrun = false;
  VornBench::ResetPeakMemory(state);
  for (auto _ : state) {
    s.Reset(0);
    VornCore::CStorageReader in(s);
    uint32_t sum = 0;
    for (int64_t i = 0; i < count; ++i) sum += static_cast<uint32_t>(in.GetInt());
    overrun = overrun || in.HasOverrun();
    benchmark::DoNotOptimize(sum);
  }
  if (overrun) state.SkipWithError("the reader ran past the image");
  CountWork(state, state.range(0), true);
}
BENCHMARK(BM_Scaling_StorageReaderRead)->Apply(SweepFull);

// The floor the writers and loaders share: n bytes copied into a block allocated for them, whose
// pages the system hands over on first touch once the block is too large to be kept by malloc.
void BM_Scaling_MemcpyFreshBlock(benchmark::State& state) {
  const std::vector<uint8_t>& image = IntImage(state.range(0));
  VornBench::ResetPeakMemory(state);
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> block(new uint8_t[image.size()]);
    std::memcpy(block.get(), image.data(), image.size());
    benchmark::DoNotOptimize(block.get());
    benchmark::ClobberMemory();
  }
  CountWork(state, state.range(0), true);
}
BENCHMARK(BM_Scaling_MemcpyFreshBlock)->Apply(SweepFull);

// The marker sits in the last bytes, so the whole buffer is searched; the bytes before it hold
// its first characters often, as text does.
void BM_Scaling_GetChunk(benchmark::State& state) {
  static const char kMarker[] = "CHUNK:end";
  const size_t size = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<uint8_t>(i % 13 == 0 ? 'C' : 'a' + i % 23);
  std::memcpy(&bytes[size - sizeof kMarker], kMarker, sizeof kMarker);
  VornCore::CIOStorage s;
  s.LoadBuffer(bytes.data(), static_cast<unsigned>(size));
  void* found = nullptr;
  VornBench::ResetPeakMemory(state);
  for (auto _ : state) {
    s.Reset(0);
    found = s.GetChunk(kMarker);
    benchmark::DoNotOptimize(found);
  }
  if (found == nullptr) state.SkipWithError("the marker was not found");
  CountWork(state, state.range(0), true);
}
BENCHMARK(BM_Scaling_GetChunk)->Apply(SweepFull);

// Runs, counters and some noise, about as compressible as typical stored data, and its packed
// form, made once per size: by the compress benchmark's last round, or here when it has not run.
struct ZipBlock {
  std::vector<unsigned char> plain, packed;
};

ZipBlock& GetZipBlock(int64_t size) {
  static std::map<int64_t, ZipBlock> blocks;
  ZipBlock& block = blocks[size];
  if (block.plain.empty()) {
    block.plain.resize(static_cast<size_t>(size));
    std::mt19937 random(5);
    for (size_t i = 0; i < block.plain.size(); ++i)
      block.plain[i] = static_cast<unsigned char>(i % 97 < 60 ? i / 1024 : random() % 16);
  }
  return block;
}

// Compresses plain into a buffer of the bound zlib gives; empty when that fails.
std::vector<unsigned char> Pack(const std::vector<unsigned char>& plain) {
  std::vector<unsigned char> packed(compressBound(static_cast<uLong>(plain.size())));
  int length = static_cast<int>(packed.size());
  if (!VornCore::CCompressor::CompressZIP(packed.data(), &length, plain.data(),
                                          static_cast<int>(plain.size())))
    length = 0;
  packed.resize(static_cast<size_t>(length));
  return packed;
}

void BM_Scaling_CompressZIP(benchmark::State& state) {
  ZipBlock& block = GetZipBlock(state.range(0));
  std::vector<unsigned char> out(compressBound(static_cast<uLong>(block.plain.size())));
  int length = 0;
  bool packed = false;
  VornBench::ResetPeakMemory(state);
  for (auto _ : state) {
    length = static_cast<int>(out.size());
    packed = VornCore::CCompressor::CompressZIP(out.data(), &length, block.plain.data(),
                                                static_cast<int>(block.plain.size()));
    benchmark::DoNotOptimize(packed);
    benchmark::ClobberMemory();
  }
  if (!packed) {
    state.SkipWithError("the block did not compress");
    return;
  }
  block.packed.assign(out.begin(), out.begin() + length);
  CountWork(state, state.range(0), true);
}
BENCHMARK(BM_Scaling_CompressZIP)->Apply(SweepFull);

void BM_Scaling_UncompressZIP(benchmark::State& state) {
  ZipBlock& block = GetZipBlock(state.range(0));
  if (block.packed.empty()) block.packed = Pack(block.plain);
  std::vector<unsigned char> out(block.plain.size());
  VornBench::ResetPeakMemory(state);
  for (auto _ : state) {
    int length = static_cast<int>(out.size());
    benchmark::DoNotOptimize(VornCore::CCompressor::UncompressZIP(
        out.data(), &length, block.packed.data(), static_cast<int>(block.packed.size())));
    benchmark::ClobberMemory();
  }
  if (out != block.plain) state.SkipWithError("the block came back different");
  CountWork(state, state.range(0), true);
}
BENCHMARK(BM_Scaling_UncompressZIP)->Apply(SweepFull);

} // namespace
