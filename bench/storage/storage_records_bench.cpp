// Records {int, CVector3, CQuat, 16-character name and its zero} written with the typed writers and
// read back with the typed readers, beside one byte vector filled and read with one memcpy per
// field. Both sides hold the same 49-byte images, so most values lie at unaligned offsets.
#include <VornCore/quaternion.h>
#include <VornCore/storage.h>
#include <VornCore/vector.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <vector>

namespace {

constexpr int kRecords = 100000;
constexpr std::size_t kNameSize = 17; // 16 characters and the zero byte
constexpr std::size_t kRecordSize = 4 + 12 + 16 + kNameSize;

struct Record {
  int id;
  VornCore::CVector3 position;
  VornCore::CQuat rotation;
  char name[kNameSize];
};

const std::vector<Record>& GetRecords() {
  static const std::vector<Record> records = [] {
    std::vector<Record> made(kRecords);
    for (int i = 0; i < kRecords; ++i) {
      Record& r = made[static_cast<std::size_t>(i)];
      float f = static_cast<float>(i);
      r.id = i * 7 - 3;
      r.position = VornCore::CVector3(f, 0.5f, -f);
      r.rotation = VornCore::CQuat(0.f, f, 0.25f, 1.f);
      std::snprintf(r.name, sizeof r.name, "record-%09d", i);
    }
    return made;
  }();
  return records;
}

// The peer's image, which is also the bytes the storage writes (x86-64 is little-endian).
const std::vector<uint8_t>& GetImage() {
  static const std::vector<uint8_t> image = [] {
    std::vector<uint8_t> bytes;
    bytes.reserve(kRecordSize * kRecords);
    for (const Record& r : GetRecords()) {
      std::size_t at = bytes.size();
      bytes.resize(at + kRecordSize);
      std::memcpy(&bytes[at], &r.id, 4);
      std::memcpy(&bytes[at + 4], &r.position, 12);
      std::memcpy(&bytes[at + 16], &r.rotation, 16);
      std::memcpy(&bytes[at + 32], r.name, kNameSize);
    }
    return bytes;
  }();
  return image;
}

// The writers fill fresh blocks of several megabytes on every round. Kept in the heap once freed,
// their pages are faulted in once, not on every round: what is timed is the copying, not the
// kernel's page faults, which vary with the load of the machine.
void KeepFreedBlocks() {
  mallopt(M_MMAP_THRESHOLD, 1 << 28);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

void BM_Storage_WriteRecords(benchmark::State& state) {
  KeepFreedBlocks();
  const std::vector<Record>& records = GetRecords();
  for (auto _ : state) {
    VornCore::CIOStorage s;
    for (const Record& r : records)
      s.Store(r.id).Store(r.position).Store(r.rotation).Store(r.name).Store('\0');
    void* block = s.Collapse();
    benchmark::DoNotOptimize(block);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_Storage_WriteRecords)->Unit(benchmark::kMicrosecond);

void BM_ByteVector_WriteRecords(benchmark::State& state) {
  KeepFreedBlocks();
  const std::vector<Record>& records = GetRecords();
  for (auto _ : state) {
    std::vector<uint8_t> bytes;
    for (const Record& r : records) {
      std::size_t at = bytes.size();
      bytes.resize(at + kRecordSize);
      uint8_t* p = bytes.data() + at;
      std::memcpy(p, &r.id, 4);
      std::memcpy(p + 4, &r.position, 12);
      std::memcpy(p + 16, &r.rotation, 16);
      std::memcpy(p + 32, r.name, kNameSize);
    }
    benchmark::DoNotOptimize(bytes.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ByteVector_WriteRecords)->Unit(benchmark::kMicrosecond);

// Both readers fold every field into one checksum, so neither can skip a load.
void BM_Storage_ReadRecords(benchmark::State& state) {
  const std::vector<uint8_t>& image = GetImage();
  VornCore::CIOStorage s;
  s.LoadBuffer(image.data(), static_cast<unsigned>(image.size()));
  for (auto _ : state) {
    s.Reset(0);
    unsigned sum = 0;
    float fsum = 0;
    for (int i = 0; i < kRecords; ++i) {
      sum += static_cast<unsigned>(s.GetInt());
      const VornCore::CVector3& v = s.GetVector3();
      fsum += v.x + v.y + v.z;
      const VornCore::CQuat& q = s.GetQuat();
      fsum += q.x + q.y + q.z + q.w;
      const unsigned char* name = s.GetString();
      sum += name[15];
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(fsum);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_Storage_ReadRecords)->Unit(benchmark::kMicrosecond);

void BM_ByteVector_ReadRecords(benchmark::State& state) {
  const std::vector<uint8_t>& image = GetImage();
  for (auto _ : state) {
    const uint8_t* p = image.data();
    unsigned sum = 0;
    float fsum = 0;
    for (int i = 0; i < kRecords; ++i, p += kRecordSize) {
      int id;
      std::memcpy(&id, p, 4);
      sum += static_cast<unsigned>(id);
      VornCore::CVector3 v;
      std::memcpy(&v, p + 4, 12);
      fsum += v.x + v.y + v.z;
      VornCore::CQuat q;
      std::memcpy(&q, p + 16, 16);
      fsum += q.x + q.y + q.z + q.w;
      unsigned char name[kNameSize];
      std::memcpy(name, p + 32, kNameSize);
      sum += name[15];
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(fsum);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ByteVector_ReadRecords)->Unit(benchmark::kMicrosecond);

} // namespace
