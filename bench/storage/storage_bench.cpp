// CIOStorage writers and readers against a growing std::vector<uint8_t> and memcpy reads, and
// the text writers (StoreASCII of an int, a double and a format) against snprintf into a stack
// buffer. Each pair runs side by side.
#include <VornCore/storage.h>
#include <VornCore/vector.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// With repetitions, the fastest run is the one least disturbed by other work on the machine.
double Fastest(const std::vector<double>& runs) {
  return *std::min_element(runs.begin(), runs.end());
}

constexpr int kInts = 10000000;
constexpr int kVectors = 1000000;

// The peer appends the same little-endian bytes the storage writes (x86-64 is little-endian).
template <class T> void Append(std::vector<uint8_t>& bytes, const T& value) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
  bytes.insert(bytes.end(), p, p + sizeof(T));
}

VornCore::CVector3 Point(int i) {
  return VornCore::CVector3(static_cast<float>(i), 0.5f, static_cast<float>(-i));
}

void BM_Storage_StoreInt(benchmark::State& state) {
  for (auto _ : state) {
    VornCore::CIOStorage s;
    for (int i = 0; i < kInts; ++i) s.Store(i);
    benchmark::DoNotOptimize(s.GetAddress());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kInts);
}
BENCHMARK(BM_Storage_StoreInt)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

void BM_ByteVector_AppendInt(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < kInts; ++i) Append(bytes, i);
    benchmark::DoNotOptimize(bytes.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kInts);
}
BENCHMARK(BM_ByteVector_AppendInt)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);

void BM_Storage_StoreVector3(benchmark::State& state) {
  for (auto _ : state) {
    VornCore::CIOStorage s;
    for (int i = 0; i < kVectors; ++i) s.Store(Point(i));
    benchmark::DoNotOptimize(s.GetAddress());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kVectors);
}
BENCHMARK(BM_Storage_StoreVector3)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);

void BM_ByteVector_AppendVector3(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < kVectors; ++i) Append(bytes, Point(i));
    benchmark::DoNotOptimize(bytes.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kVectors);
}
BENCHMARK(BM_ByteVector_AppendVector3)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);

// Reading: one single-cell storage and one byte vector with the same content.
struct Images {
  std::vector<uint8_t> ints, vectors;
  Images() {
    for (int i = 0; i < kInts; ++i) Append(ints, i);
    for (int i = 0; i < kVectors; ++i) Append(vectors, Point(i));
  }
};
const Images& GetImages() {
  static const Images images;
  return images;
}

void BM_Storage_GetInt(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = GetImages().ints;
  VornCore::CIOStorage s;
  s.LoadBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
  for (auto _ : state) {
    s.Reset(0);
    unsigned sum = 0; // wraps, as signed sums may not
    for (int i = 0; i < kInts; ++i) sum += static_cast<unsigned>(s.GetInt());
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kInts);
}
BENCHMARK(BM_Storage_GetInt)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

void BM_ByteVector_MemcpyInt(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = GetImages().ints;
  for (auto _ : state) {
    const uint8_t* p = bytes.data();
    unsigned sum = 0;
    for (int i = 0; i < kInts; ++i, p += 4) {
      int v;
      std::memcpy(&v, p, 4);
      sum += static_cast<unsigned>(v);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kInts);
}
BENCHMARK(BM_ByteVector_MemcpyInt)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);

// The floor of a checked reader that keeps its cursor in memory, as a storage must between calls:
// one bounds check and one cursor store per value, nothing else. Byte loads may alias the cursor,
// so neither the store nor the loop can be hoisted or vectorised.
struct BareCursor {
  const uint8_t* buffer;
  uint32_t used;
  uint32_t size;
};

void BM_BareCursor_ReadInt(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = GetImages().ints;
  BareCursor cursor{bytes.data(), 0, static_cast<uint32_t>(bytes.size())};
  BareCursor* c = &cursor;
  benchmark::DoNotOptimize(c);
  for (auto _ : state) {
    c->used = 0;
    unsigned sum = 0;
    for (int i = 0; i < kInts; ++i) {
      int v = 0;
      if (c->size - c->used >= 4) {
        std::memcpy(&v, c->buffer + c->used, 4);
        c->used += 4;
      }
      sum += static_cast<unsigned>(v);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kInts);
}
BENCHMARK(BM_BareCursor_ReadInt)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

void BM_Storage_GetVector3(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = GetImages().vectors;
  VornCore::CIOStorage s;
  s.LoadBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
  for (auto _ : state) {
    s.Reset(0);
    float sum = 0;
    for (int i = 0; i < kVectors; ++i) {
      const VornCore::CVector3& v = s.GetVector3();
      sum += v.x + v.y + v.z;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kVectors);
}
BENCHMARK(BM_Storage_GetVector3)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

void BM_ByteVector_MemcpyVector3(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = GetImages().vectors;
  for (auto _ : state) {
    const uint8_t* p = bytes.data();
    float sum = 0;
    for (int i = 0; i < kVectors; ++i, p += 12) {
      VornCore::CVector3 v;
      std::memcpy(&v, p, 12);
      sum += v.x + v.y + v.z;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kVectors);
}
BENCHMARK(BM_ByteVector_MemcpyVector3)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);

// One number per iteration; the storage's single cell is rewound when nearly full, so no time
// goes into new cells.
void BM_Storage_StoreASCIIInt(benchmark::State& state) {
  VornCore::CIOStorage s(1 << 20);
  int i = -123456;
  for (auto _ : state) {
    if (s.GetCellRemainingSize() < 16) s.Reset(0);
    s.StoreASCII(i++);
  }
  benchmark::DoNotOptimize(s.GetAddress());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Storage_StoreASCIIInt)->ComputeStatistics("min", Fastest);

void BM_Snprintf_Int(benchmark::State& state) {
  int i = -123456;
  for (auto _ : state) {
    char text[256];
    int n = std::snprintf(text, sizeof text, "%d", i++);
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Snprintf_Int)->ComputeStatistics("min", Fastest);

// StoreASCII(double) ("%f") beside snprintf; the cell is rewound as for the integers.
void BM_Storage_StoreASCIIDouble(benchmark::State& state) {
  VornCore::CIOStorage s(1 << 20);
  double value = 16.0;
  for (auto _ : state) {
    if (s.GetCellRemainingSize() < 64) s.Reset(0);
    s.StoreASCII(value);
    value += 0.001;
  }
  benchmark::DoNotOptimize(s.GetAddress());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Storage_StoreASCIIDouble)->ComputeStatistics("min", Fastest);

void BM_Snprintf_Double(benchmark::State& state) {
  double value = 16.0;
  for (auto _ : state) {
    char text[256];
    int n = std::snprintf(text, sizeof text, "%f", value);
    value += 0.001;
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Snprintf_Double)->ComputeStatistics("min", Fastest);

// The variable-argument StoreASCII (a format and its values, line feeds written as CR LF) beside
// snprintf into a stack buffer appended to a byte vector.
void BM_Storage_StoreASCIIFormat(benchmark::State& state) {
  VornCore::CIOStorage s(1 << 20);
  int frame = 0;
  for (auto _ : state) {
    if (s.GetCellRemainingSize() < 64) s.Reset(0);
    s.StoreASCII("frame %d: %f ms\n", frame, 16.0 + frame * 0.001);
    ++frame;
  }
  benchmark::DoNotOptimize(s.GetAddress());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Storage_StoreASCIIFormat)->ComputeStatistics("min", Fastest);

void BM_ByteVector_AppendSnprintf(benchmark::State& state) {
  std::vector<uint8_t> bytes;
  bytes.reserve(1 << 20);
  int frame = 0;
  for (auto _ : state) {
    if (bytes.size() > (1 << 20) - 64) bytes.clear();
    char text[256];
    const int n =
        std::snprintf(text, sizeof text, "frame %d: %f ms\r\n", frame, 16.0 + frame * 0.001);
    bytes.insert(bytes.end(), text, text + n);
    ++frame;
  }
  benchmark::DoNotOptimize(bytes.data());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ByteVector_AppendSnprintf)->ComputeStatistics("min", Fastest);

} // namespace
