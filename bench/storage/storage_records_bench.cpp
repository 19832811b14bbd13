// Records {int, CVector3, CQuat, 16-character name and its zero} written with the typed writers and
// read back with the typed readers, beside one byte vector filled and read with one memcpy per
// field. Both sides hold the same 49-byte images, so most values lie at unaligned offsets.
#include <VornCore/quaternion.h>
#include <VornCore/storage.h>
#include <VornCore/storage_reader.h>
#include <VornCore/storage_writer.h>
#include <VornCore/vector.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>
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

// The same records through a cursor object, which keeps the cursor in registers.
void WriteThroughCursor(VornCore::CIOStorage& s, const std::vector<Record>& records) {
  VornCore::CStorageWriter w(s);
  for (const Record& r : records)
    w.Store(r.id).Store(r.position).Store(r.rotation).Store(r.name).Store('\0');
}

void BM_StorageWriter_WriteRecords(benchmark::State& state) {
  KeepFreedBlocks();
  const std::vector<Record>& records = GetRecords();
  for (auto _ : state) {
    VornCore::CIOStorage s;
    WriteThroughCursor(s, records);
    void* block = s.Collapse();
    benchmark::DoNotOptimize(block);
    benchmark::ClobberMemory();
  }
  // One more round, untimed, checked against the image.
  VornCore::CIOStorage s;
  WriteThroughCursor(s, records);
  const uint8_t* block = static_cast<const uint8_t*>(s.Collapse());
  if (std::vector<uint8_t>(block, block + s.GetSize()) != GetImage())
    state.SkipWithError("the writer's block differs from the image");
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_StorageWriter_WriteRecords)->Unit(benchmark::kMicrosecond);

// The floor of an exactly equivalent writer for the same mix. Cells that never move: the first of
// 4096 bytes, each further one twice the size of the one before (at least the value's size, all
// of them within 4294967295 bytes), made of zeros by calloc, with one zero byte after the end. Per
// value one capacity check, the value's bytes and two stores into the writer, which is kept in
// memory: the cursor (where the value starts, a text's last byte) and the cell's used size. The
// value's byte stores may alias the writer, so its fields are loaded again for every value. A text
// is measured, copied in place when it fits and run on into new cells when it does not. At the end
// one block of the total size, which the cells are copied into, and the cells freed. The
// storage's writers do this and test the bit-writing state besides; nothing cheaper gives the
// same results.
struct BareCell {
  BareCell* next;
  uint8_t* buffer;
  uint32_t used;
  uint32_t size;
};

struct BareWriter {
  uint8_t* buffer;   // the current cell's
  uint8_t* position; // the cursor
  uint32_t used;     // the current cell's used size
  uint32_t size;     // the current cell's size
  BareCell* current; // its record, whose used size is brought up to date when a cell is chained
  BareCell* first;
  uint64_t held; // the bytes of all cells
};

constexpr uint32_t kBareFirstCell = 4096;
constexpr uint64_t kBareMostBytes = 0xFFFFFFFFu;

BareCell* BareMakeCell(uint32_t size) {
  BareCell* cell = new BareCell{nullptr, nullptr, 0, size};
  cell->buffer = static_cast<uint8_t*>(std::calloc(std::size_t{size} + 1, 1));
  if (cell->buffer == nullptr) {
    delete cell;
    throw std::bad_alloc();
  }
  return cell;
}

void BareStart(BareWriter* w) {
  BareCell* cell = BareMakeCell(kBareFirstCell);
  *w = {cell->buffer, cell->buffer, 0, cell->size, cell, cell, cell->size};
}

// Chains a cell that holds n more bytes; false when the cells cannot take one.
bool BareGrow(BareWriter* w, uint32_t n) {
  uint64_t size = std::min(std::max<uint64_t>(2 * uint64_t{w->size}, n), kBareMostBytes - w->held);
  if (size < n) return false;
  BareCell* cell = BareMakeCell(static_cast<uint32_t>(size));
  w->current->used = w->used;
  w->current->next = cell;
  *w = {cell->buffer, w->position, 0, cell->size, cell, w->first, w->held + size};
  return true;
}

// A value that the cells can no longer take is written here, outside the writer.
uint8_t* BareRefused() {
  static uint8_t place[16];
  return place;
}

template <class T> void BareStore(BareWriter* w, const T& value) {
  uint8_t* p = BareRefused();
  if (w->size - w->used >= sizeof(T) || BareGrow(w, sizeof(T))) {
    p = w->buffer + w->used;
    w->used += static_cast<uint32_t>(sizeof(T));
    w->position = p;
  }
  std::memcpy(p, &value, sizeof(T));
}

// A text that does not fit the current cell, stored whole across new cells or not at all.
void BareRunOn(BareWriter* w, const char* text, std::size_t n) {
  const std::size_t free = w->size - w->used;
  if (n > free && n - free > kBareMostBytes - w->held) return;
  while (n > 0) {
    if (w->used == w->size && !BareGrow(w, 1)) return;
    const std::size_t chunk = std::min<std::size_t>(n, w->size - w->used);
    uint8_t* to = w->buffer + w->used;
    std::memcpy(to, text, chunk);
    text += chunk;
    n -= chunk;
    w->used += static_cast<uint32_t>(chunk);
    w->position = to + chunk - 1;
  }
}

void BareStoreText(BareWriter* w, const char* text) {
  const std::size_t n = std::strlen(text);
  // 1 <= n <= free in one test: n - 1 wraps for an empty text.
  if (n - 1 < std::size_t{w->size - w->used}) {
    uint8_t* to = w->buffer + w->used;
    // The storage's own short-text copy: two overlapping words for 4 to 16 bytes.
    VornCore::detail::CopyShortOrLong(to, text, n);
    w->used += static_cast<uint32_t>(n);
    w->position = to + n - 1;
  } else if (n != 0) {
    BareRunOn(w, text, n);
  }
}

// The cells' used bytes end to end in one new block, whose size goes to size; then the cells are
// freed.
uint8_t* BareCollapse(BareWriter* w, std::size_t& size) {
  w->current->used = w->used;
  size = 0;
  for (const BareCell* cell = w->first; cell != nullptr; cell = cell->next) size += cell->used;
  uint8_t* block = new uint8_t[size];
  uint8_t* to = block;
  for (BareCell* cell = w->first; cell != nullptr;) {
    std::memcpy(to, cell->buffer, cell->used);
    to += cell->used;
    BareCell* next = cell->next;
    std::free(cell->buffer);
    delete cell;
    cell = next;
  }
  return block;
}

void BM_BareWriter_WriteRecords(benchmark::State& state) {
  KeepFreedBlocks();
  const std::vector<Record>& records = GetRecords();
  // Once its address has escaped, the writer is memory the compiler cannot see into; the copy of
  // the pointer stays in a register.
  BareWriter writer{};
  BareWriter* escaped = &writer;
  benchmark::DoNotOptimize(escaped);
  BareWriter* const w = escaped;
  // Each round first frees the block of the round before, so that it finds the heap as a round of
  // the storage does; the last block is checked against the image.
  uint8_t* kept = nullptr;
  std::size_t keptSize = 0;
  for (auto _ : state) {
    delete[] kept;
    BareStart(w);
    for (const Record& r : records) {
      BareStore(w, r.id);
      BareStore(w, r.position);
      BareStore(w, r.rotation);
      BareStoreText(w, r.name);
      BareStore(w, '\0');
    }
    std::size_t size;
    uint8_t* block = BareCollapse(w, size);
    benchmark::DoNotOptimize(block);
    benchmark::ClobberMemory();
    kept = block;
    keptSize = size;
  }
  const std::vector<uint8_t>& image = GetImage();
  if (keptSize != image.size() || std::memcmp(kept, image.data(), keptSize) != 0)
    state.SkipWithError("the bare writer's block differs from the image");
  delete[] kept;
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_BareWriter_WriteRecords)->Unit(benchmark::kMicrosecond);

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

void BM_StorageReader_ReadRecords(benchmark::State& state) {
  const std::vector<uint8_t>& image = GetImage();
  VornCore::CIOStorage s;
  s.LoadBuffer(image.data(), static_cast<unsigned>(image.size()));
  for (auto _ : state) {
    s.Reset(0);
    VornCore::CStorageReader in(s);
    unsigned sum = 0;
    float fsum = 0;
    for (int i = 0; i < kRecords; ++i) {
      sum += static_cast<unsigned>(in.GetInt());
      const VornCore::CVector3 v = in.GetVector3();
      fsum += v.x + v.y + v.z;
      const VornCore::CQuat q = in.GetQuat();
      fsum += q.x + q.y + q.z + q.w;
      const unsigned char* name = in.GetString();
      sum += name[15];
    }
    // The sums are taken before the check: with a call between the loop and their last use, GCC
    // keeps fsum in memory all through the loop.
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(fsum);
    if (in.HasOverrun()) state.SkipWithError("the reader ran past the image");
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_StorageReader_ReadRecords)->Unit(benchmark::kMicrosecond);

// The floor of an exactly equivalent checked reader for the same mix: a cursor kept in memory
// (one bounds check, one cursor store and one store of the value's start per read), floats at an
// unaligned offset copied to an aligned side place, the name found as GetString finds it. Byte
// loads may alias the cursor, so its stores cannot leave the loop. The storage's readers do this
// and test the bit-reading state besides; nothing cheaper gives the same results.
struct BareCursor {
  uint8_t* buffer;
  uint8_t* position;
  uint8_t* side;
  uint32_t used;
  uint32_t size;
};

template <class T> const T& BareFloats(BareCursor* c, const T& zero) {
  if (c->size - c->used < sizeof(T)) {
    c->position = c->buffer + c->used;
    c->used = c->size;
    return zero;
  }
  uint8_t* p = c->buffer + c->used;
  c->position = p;
  c->used += static_cast<uint32_t>(sizeof(T));
  if ((reinterpret_cast<std::uintptr_t>(p) & 3u) == 0)
    return *std::launder(static_cast<const T*>(std::memmove(p, p, sizeof(T))));
  std::size_t offset = static_cast<std::size_t>(p - c->buffer);
  void* slot = c->side + ((offset + 3) & ~std::size_t{3});
  T value;
  std::memcpy(&value, p, sizeof(T));
  return *::new (slot) T(value);
}

// The same scan as GetString: the first 32 bytes in place, the rest by memchr.
const uint8_t* BareText(BareCursor* c) {
  uint8_t* start = c->buffer + c->used;
  const std::size_t rest = c->size - c->used;
  std::size_t length = 32;
  if (rest >= 32) length = VornCore::detail::FirstZeroOf32(start);
  if (length == 32) {
    const void* zero = std::memchr(start, 0, rest);
    if (zero == nullptr) {
      c->position = rest != 0 ? start + rest - 1 : start; // the zero byte after the buffer ends it
      c->used = c->size;
      return start;
    }
    length = static_cast<std::size_t>(static_cast<const uint8_t*>(zero) - start);
  }
  c->position = start + length;
  c->used += static_cast<uint32_t>(length + 1);
  return start;
}

void BM_BareCursor_ReadRecords(benchmark::State& state) {
  std::vector<uint8_t> image = GetImage();
  image.push_back(0);
  std::vector<uint32_t> side(image.size() / 4 + 2);
  BareCursor cursor{image.data(), image.data(), reinterpret_cast<uint8_t*>(side.data()), 0,
                    static_cast<uint32_t>(image.size() - 1)};
  BareCursor* c = &cursor;
  benchmark::DoNotOptimize(c);
  static const VornCore::CVector3 zeroVector;
  static const VornCore::CQuat zeroQuat;
  for (auto _ : state) {
    c->used = 0;
    unsigned sum = 0;
    float fsum = 0;
    for (int i = 0; i < kRecords; ++i) {
      int id = 0;
      uint8_t* p = c->buffer + c->used;
      c->position = p;
      if (c->size - c->used >= 4) {
        std::memcpy(&id, p, 4);
        c->used += 4;
      } else {
        c->used = c->size;
      }
      sum += static_cast<unsigned>(id);
      const VornCore::CVector3& v = BareFloats(c, zeroVector);
      fsum += v.x + v.y + v.z;
      const VornCore::CQuat& q = BareFloats(c, zeroQuat);
      fsum += q.x + q.y + q.z + q.w;
      const unsigned char* name = BareText(c);
      sum += name[15];
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(fsum);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_BareCursor_ReadRecords)->Unit(benchmark::kMicrosecond);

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

// A stream of 1,000,000 ints copied into an array of the caller's, 256 at a time: through
// GetInts, and with one memcpy per group from a byte vector holding the same images.
constexpr unsigned kStreamInts = 1000000;
constexpr unsigned kIntGroup = 256;

const std::vector<uint8_t>& GetIntImage() {
  static const std::vector<uint8_t> image = [] {
    std::vector<uint8_t> bytes(std::size_t{kStreamInts} * 4);
    for (unsigned i = 0; i < kStreamInts; ++i) {
      const int v = static_cast<int>(i * 2654435761u);
      std::memcpy(&bytes[std::size_t{i} * 4], &v, 4);
    }
    return bytes;
  }();
  return image;
}

void BM_StorageReader_GetInts(benchmark::State& state) {
  const std::vector<uint8_t>& image = GetIntImage();
  VornCore::CIOStorage s;
  s.LoadBuffer(image.data(), static_cast<unsigned>(image.size()));
  std::vector<int> values(kStreamInts);
  for (auto _ : state) {
    s.Reset(0);
    VornCore::CStorageReader in(s);
    for (unsigned i = 0; i < kStreamInts; i += kIntGroup) {
      const unsigned n = kStreamInts - i < kIntGroup ? kStreamInts - i : kIntGroup;
      in.GetInts(&values[i], n);
    }
    if (in.HasOverrun()) state.SkipWithError("the reader ran past the image");
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
  if (std::memcmp(values.data(), image.data(), image.size()) != 0)
    state.SkipWithError("GetInts read other values");
  state.SetBytesProcessed(state.iterations() * int64_t{kStreamInts} * 4);
}
BENCHMARK(BM_StorageReader_GetInts)->Unit(benchmark::kMicrosecond);

void BM_Memcpy_GetInts(benchmark::State& state) {
  const std::vector<uint8_t>& image = GetIntImage();
  std::vector<int> values(kStreamInts);
  for (auto _ : state) {
    const uint8_t* p = image.data();
    for (unsigned i = 0; i < kStreamInts; i += kIntGroup) {
      const unsigned n = kStreamInts - i < kIntGroup ? kStreamInts - i : kIntGroup;
      std::memcpy(&values[i], p, std::size_t{n} * 4);
      p += std::size_t{n} * 4;
    }
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kStreamInts} * 4);
}
BENCHMARK(BM_Memcpy_GetInts)->Unit(benchmark::kMicrosecond);

// The memcpy reader above copies a name of known length; a reader of zero-terminated texts must
// find each one's end, and its next record starts there. This one finds it as GetString does (the
// first 32 bytes in place, a branch per byte) and checks nothing else: the floor of any reader of
// these records that takes the texts as they are stored.
void BM_ByteVector_ReadRecordsFindingNames(benchmark::State& state) {
  // The in-place search reads 32 bytes: padding lets the last names be found the same way.
  static const std::vector<uint8_t> image = [] {
    std::vector<uint8_t> padded = GetImage();
    padded.resize(padded.size() + 32);
    return padded;
  }();
  for (auto _ : state) {
    const uint8_t* p = image.data();
    unsigned sum = 0;
    float fsum = 0;
    for (int i = 0; i < kRecords; ++i) {
      int id;
      std::memcpy(&id, p, 4);
      sum += static_cast<unsigned>(id);
      VornCore::CVector3 v;
      std::memcpy(&v, p + 4, 12);
      fsum += v.x + v.y + v.z;
      VornCore::CQuat q;
      std::memcpy(&q, p + 16, 16);
      fsum += q.x + q.y + q.z + q.w;
      const unsigned char* name = p + 32;
      sum += name[15];
      p = name + VornCore::detail::FirstZeroOf32(name) + 1;
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(fsum);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ByteVector_ReadRecordsFindingNames)->Unit(benchmark::kMicrosecond);

} // namespace
