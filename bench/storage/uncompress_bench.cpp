// UncompressZIP beside zlib's uncompress called directly, on 16 MiB of mixed text and binary
// compressed by zlib at its default level, and on its first 4 KiB, where what a call costs besides
// its symbols shows. Where libdeflate is installed, its zlib decoder runs on the same streams too:
// the figure a faster decoder would have to reach.
#include <VornCore/compressor.h>

#include <benchmark/benchmark.h>
#include <zlib.h>
#ifdef VORN_BENCH_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Times several zlib decoders on identical input and reports throughput in plain bytes. MixedData
// generates the plain bytes, Stream cuts them to size and packs them with zlib, and GetStream
// keeps one Stream per size for the whole run. Each benchmark fetches its stream and allocates its
// output before the timed loop, so only decoding is measured. After the loop CheckDecoded compares
// the output of the last round with the plain bytes and marks the run as failed if they differ.
constexpr int kPlainSize = 16 << 20;
constexpr int kSmallSize = 4 << 10;

// Alternating stretches of log-like text lines and binary records (counters, small floats, a
// little noise), the same on every run.
std::vector<unsigned char> MixedData() {
  // The standard fixes the sequence of mt19937 for a given seed, and the code takes plain
  // remainders of it instead of library distributions, whose results may differ between
  // implementations.
  std::mt19937 random(2026);
  static const char* const kWords[] = {"position", "rotation", "layer",  "net",  "pad",
                                       "via",      "track",    "copper", "GND",  "VCC",
                                       "width",    "0.25",     "1.60",   "-3.5", "outline"};
  std::vector<unsigned char> data;
  data.reserve(kPlainSize);
  uint32_t counter = 0;
  while (data.size() < static_cast<size_t>(kPlainSize)) {
    if (random() % 2 == 0) {
      // 8 to 71 lines, each with 3 to 10 words.
      const int lines = 8 + static_cast<int>(random() % 64);
      for (int line = 0; line < lines; ++line) {
        std::string text = "item " + std::to_string(counter++) + ":";
        const int words = 3 + static_cast<int>(random() % 8);
        for (int w = 0; w < words; ++w) {
          text += ' ';
          text += kWords[random() % (sizeof kWords / sizeof kWords[0])];
        }
        text += '\n';
        data.insert(data.end(), text.begin(), text.end());
      }
    } else {
      // 16 to 271 records of 16 bytes, so a binary stretch takes 256 to 4336 bytes.
      const int records = 16 + static_cast<int>(random() % 256);
      for (int r = 0; r < records; ++r) {
        unsigned char record[16];
        const uint32_t id = counter++;
        // Multiples of 0.125 from 0 to 124.875, which a float holds exactly.
        const float value = static_cast<float>(random() % 1000) * 0.125f;
        const uint32_t noise = static_cast<uint32_t>(random());
        std::memcpy(record, &id, 4);
        std::memcpy(record + 4, &value, 4);
        std::memcpy(record + 8, &noise, 4);
        // Four equal bytes that cycle with the record number: record 5 ends in 1, 1, 1, 1.
        std::memset(record + 12, static_cast<int>(r & 3), 4);
        data.insert(data.end(), record, record + sizeof record);
      }
    }
  }
  // The last stretch usually overshoots, so the cut can fall inside a line or a record.
  data.resize(kPlainSize);
  return data;
}

// The full 16 MiB are generated even for the small stream, which keeps only their first 4 KiB;
// packed starts at zlib's worst-case bound and shrinks to the real length.
struct Stream {
  std::vector<unsigned char> plain, packed;
  explicit Stream(int size) : plain(MixedData()), packed(compressBound(static_cast<uLong>(size))) {
    plain.resize(static_cast<size_t>(size));
    // In and out: the capacity of packed before the call, the compressed length after it.
    uLongf length = static_cast<uLongf>(packed.size());
    if (compress(packed.data(), &length, plain.data(), static_cast<uLong>(size)) != Z_OK)
      std::abort();
    packed.resize(length);
  }
};
const Stream& GetStream(int size) {
  // The first call builds both streams, whichever size it asks for, so callers must call this
  // before their timed loop. Any size other than kSmallSize gets the large stream.
  static const Stream large(kPlainSize), small(kSmallSize);
  return size == kSmallSize ? small : large;
}

// A decoder that disagrees with the truth measures nothing.
void CheckDecoded(benchmark::State& state, const std::vector<unsigned char>& out, bool ok,
                  size_t length) {
  // out is allocated at full size, so its own size can't reveal a short result; the length the
  // decoder reported is checked separately, before the bytes are compared.
  if (!ok || length != out.size() || out != GetStream(static_cast<int>(state.range(0))).plain)
    state.SkipWithError("wrong output");
}

void BM_CCompressor_UncompressZIP(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const Stream& s = GetStream(size);
  std::vector<unsigned char> out(static_cast<size_t>(size));
  int length = 0;
  bool ok = true;
  for (auto _ : state) {
    // Set again each round, because the call gets a pointer to it and the value left there is
    // checked as the decoded length.
    length = size;
    ok = VornCore::CCompressor::UncompressZIP(out.data(), &length, s.packed.data(),
                                              static_cast<int>(s.packed.size()));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  CheckDecoded(state, out, ok, static_cast<size_t>(length));
  state.SetBytesProcessed(state.iterations() * int64_t{size});
}
BENCHMARK(BM_CCompressor_UncompressZIP)
    ->Arg(kPlainSize)
    ->Arg(kSmallSize)
    ->Unit(benchmark::kMicrosecond);

void BM_Zlib_Uncompress(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const Stream& s = GetStream(size);
  std::vector<unsigned char> out(static_cast<size_t>(size));
  uLongf length = 0;
  bool ok = true;
  for (auto _ : state) {
    // uncompress reads the capacity from length and overwrites it with the decoded size, so it
    // must be restored before each call.
    length = static_cast<uLongf>(size);
    ok = uncompress(out.data(), &length, s.packed.data(), static_cast<uLong>(s.packed.size())) ==
         Z_OK;
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  CheckDecoded(state, out, ok, length);
  state.SetBytesProcessed(state.iterations() * int64_t{size});
}
BENCHMARK(BM_Zlib_Uncompress)->Arg(kPlainSize)->Arg(kSmallSize)->Unit(benchmark::kMicrosecond);

#ifdef VORN_BENCH_LIBDEFLATE
void BM_Libdeflate_ZlibDecompress(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const Stream& s = GetStream(size);
  std::vector<unsigned char> out(static_cast<size_t>(size));
  // Allocated once and reused by all rounds, so its setup is not timed, whereas zlib's uncompress
  // sets up and frees its inflate state within each call.
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  size_t length = 0;
  bool ok = true;
  for (auto _ : state) {
    // The capacity goes in by value and the decoded size comes back through length, so nothing
    // needs resetting between rounds.
    ok = libdeflate_zlib_decompress(decompressor, s.packed.data(), s.packed.size(), out.data(),
                                    out.size(), &length) == LIBDEFLATE_SUCCESS;
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  libdeflate_free_decompressor(decompressor);
  CheckDecoded(state, out, ok, length);
  state.SetBytesProcessed(state.iterations() * int64_t{size});
}
BENCHMARK(BM_Libdeflate_ZlibDecompress)
    ->Arg(kPlainSize)
    ->Arg(kSmallSize)
    ->Unit(benchmark::kMicrosecond);
#endif

} // namespace
