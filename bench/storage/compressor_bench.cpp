// CCompressor against zlib's compress and uncompress called directly, on the same 1 MB block.
#include <VornCore/compressor.h>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// With repetitions, the fastest run is the one least disturbed by other work on the machine.
double Fastest(const std::vector<double>& runs) {
  // Needs at least one run: for an empty vector min_element returns end(), which must not be
  // dereferenced.
  return *std::min_element(runs.begin(), runs.end());
}

constexpr int kBlock = 1 << 20;

// A block that compresses about as well as typical stored data: runs, counters and some noise.
struct Block {
  std::vector<unsigned char> plain, packed;
  int packedLength = 0;
  // compressBound gives the largest size zlib can need for kBlock input bytes, so the compress
  // call below cannot run out of room.
  Block() : plain(kBlock), packed(compressBound(kBlock)) {
    std::mt19937 random(5);
    // In every 97 bytes, the first 60 hold i / 1024 cut to a byte and the other 37 hold noise from
    // 0 to 15. For i = 5000 the remainder is 53, so the byte is 4; at i = 262144 the remainder is
    // 50 and the quotient 256 wraps to 0.
    for (int i = 0; i < kBlock; ++i)
      plain[i] = static_cast<unsigned char>(i % 97 < 60 ? i / 1024 : random() % 16);
    // Goes in as the capacity of packed and comes back as the compressed size, which is kept
    // because packed itself is not shrunk.
    uLongf length = static_cast<uLongf>(packed.size());
    compress(packed.data(), &length, plain.data(), kBlock);
    packedLength = static_cast<int>(length);
  }
};
const Block& GetBlock() {
  // Built on the first call only. Each benchmark calls this before its loop, so making the block
  // is not timed.
  static const Block block;
  return block;
}

void BM_CCompressor_CompressZIP(benchmark::State& state) {
  const Block& b = GetBlock();
  std::vector<unsigned char> out(b.packed.size());
  for (auto _ : state) {
    // Set again on every round, since the call is given its address.
    int length = static_cast<int>(out.size());
    benchmark::DoNotOptimize(
        VornCore::CCompressor::CompressZIP(out.data(), &length, b.plain.data(), kBlock));
    benchmark::ClobberMemory();
  }
  // Counts plain bytes, not packed ones, so compression and decompression rates share one scale.
  state.SetBytesProcessed(state.iterations() * int64_t{kBlock});
}
BENCHMARK(BM_CCompressor_CompressZIP)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);

void BM_Zlib_Compress(benchmark::State& state) {
  const Block& b = GetBlock();
  std::vector<unsigned char> out(b.packed.size());
  for (auto _ : state) {
    // compress overwrites this with the packed size; without a fresh value the next round would be
    // offered only that much room.
    uLongf length = static_cast<uLongf>(out.size());
    benchmark::DoNotOptimize(compress(out.data(), &length, b.plain.data(), kBlock));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kBlock});
}
BENCHMARK(BM_Zlib_Compress)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

void BM_CCompressor_UncompressZIP(benchmark::State& state) {
  const Block& b = GetBlock();
  std::vector<unsigned char> out(kBlock);
  for (auto _ : state) {
    int length = kBlock;
    benchmark::DoNotOptimize(
        VornCore::CCompressor::UncompressZIP(out.data(), &length, b.packed.data(), b.packedLength));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kBlock});
}
BENCHMARK(BM_CCompressor_UncompressZIP)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);

void BM_Zlib_Uncompress(benchmark::State& state) {
  const Block& b = GetBlock();
  std::vector<unsigned char> out(kBlock);
  for (auto _ : state) {
    uLongf length = kBlock;
    benchmark::DoNotOptimize(
        uncompress(out.data(), &length, b.packed.data(), static_cast<uLong>(b.packedLength)));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kBlock});
}
BENCHMARK(BM_Zlib_Uncompress)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

} // namespace
