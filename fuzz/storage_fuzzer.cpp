// CIOStorage::LoadBuffer of the input, then a sequence of readers, bit readers, GetChunk and
// Reset chosen by the input's own bytes, with now and then a writer, a back-patch, a collapse or
// a copy in between. While only readers have run, every result is checked against a model of the
// loaded cell that keeps the cursor and the bit state; after a writer the run goes on unchecked
// (for crashes, overruns and leaks only), since the content has then moved on from the input.
//
// Input: byte 0 holds the number of operations (up to 48), then one byte per operation (bits 0-3
// the operation, bits 4-7 its argument), then the block that is loaded. The block is read where
// libFuzzer keeps the input, so a read past its end is an overrun. References and pointers that
// readers return are kept and read once more at the end: they must stay valid until the content
// is discarded.
#include "fuzz_support.h"

#include <VornCore/storage.h>
#include <VornCore/unique_id.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using VornCore::CIOStorage;

namespace {

constexpr unsigned kMaxOperations = 48;
// Self-appends double the storage: stop them past this size.
constexpr unsigned kMaxGrownSize = 1u << 20;
// Where the final reads of kept results go, so that they are not optimised away.
volatile uint32_t g_sink;

struct Model {
  const uint8_t* bytes = nullptr;
  uint32_t size = 0;
  uint32_t cursor = 0;
  uint8_t bitState = 0;
  uint8_t bitByte = 0;
  bool valid = true; // false once a writer has run

  // The reading step: the n bytes at the cursor, or false (cursor to the end) when they do not fit.
  bool Read(uint32_t n, const uint8_t*& p) {
    bitState = 0;
    if (n > size - cursor) {
      cursor = size;
      return false;
    }
    p = bytes + cursor;
    cursor += n;
    return true;
  }
  uint64_t Little(uint32_t n) {
    const uint8_t* p = nullptr;
    if (!Read(n, p)) return 0;
    uint64_t v = 0;
    for (uint32_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
  }
  bool Bit() {
    if (bitState == 0) {
      const uint8_t* p = nullptr;
      const bool got = Read(1, p);
      bitByte = got ? *p : 0;
      bitState = 128;
    }
    const bool bit = (bitByte & bitState) != 0;
    bitState = static_cast<uint8_t>(bitState >> 1);
    return bit;
  }
};

// Kept results of in-place readers: address and length, read again at the end.
struct Kept {
  const void* address;
  size_t length;
};

template <class T>
void CheckFloats(Model& model, std::vector<Kept>& kept, const T& value, bool checked) {
  kept.push_back({&value, sizeof(T)});
  if (!checked) return;
  const uint8_t* p = nullptr;
  uint8_t expected[sizeof(T)] = {};
  if (model.Read(sizeof(T), p)) std::memcpy(expected, p, sizeof(T));
  VORN_FUZZ_CHECK(std::memcmp(&value, expected, sizeof(T)) == 0);
}

// A name for GetChunk: a piece of the block (so that it is found now and then), or text that
// cannot be in it.
std::string ChunkName(const uint8_t* block, uint32_t size, uint32_t argument) {
  if (argument == 15) return std::string(1100, 'x'); // longer than any name may be
  if (argument == 14) return std::string();
  if (size == 0) return "absent";
  const uint32_t from = argument * size / 14;
  const uint32_t length = std::min<uint32_t>(argument % 5 + 1, size - from);
  return std::string(reinterpret_cast<const char*>(block + from), length).c_str();
}

uint32_t RefChunk(const Model& model, const std::string& name, bool& found) {
  found = false;
  const size_t length = name.size();
  if (length > 1023 || length > model.size) return 0;
  for (size_t offset = 0; offset + length <= model.size; ++offset) {
    if (std::memcmp(model.bytes + offset, name.data(), length) == 0) {
      found = true;
      return static_cast<uint32_t>(offset + length);
    }
  }
  return 0;
}

void Write(CIOStorage& storage, uint32_t argument, const uint8_t* block, uint32_t size) {
  switch (argument) {
  case 0:
    storage.Store(static_cast<int>(size));
    break;
  case 1:
    storage.Store(static_cast<short>(argument));
    break;
  case 2:
    storage.Store(1.5);
    break;
  case 3:
    storage.Store(VornCore::CVector3(1.0f, 2.0f, 3.0f));
    break;
  case 4:
    storage.StoreBits(size, 5);
    break;
  case 5:
    storage.StoreBit(true);
    break;
  case 6:
    storage.EndBits();
    break;
  case 7:
    storage.Store(block, std::min<uint32_t>(size, 300));
    break;
  case 8:
    storage.PushAddress();
    break;
  case 9:
    storage.PopAddressAndStore(static_cast<int>(0x7eadbeef));
    break;
  case 10:
    storage.PopAddressAndStore(2.5);
    break;
  case 11:
    if (storage.GetSize() < kMaxGrownSize) storage.Padd();
    break;
  case 12:
    if (storage.GetSize() < kMaxGrownSize) storage.Store(&storage);
    break;
  case 13:
    storage.StoreASCII(-0.25f);
    break;
  case 14:
    storage.Collapse(nullptr);
    break;
  default:
    storage.Store(VornCore::UniqueID());
    break;
  }
}

// A copy holds the source's content in one full cell; the source keeps its content.
void CheckCopy(CIOStorage& storage) {
  storage.EndBits();
  const unsigned size = storage.GetSize();
  std::vector<uint8_t> content(size);
  if (size != 0) storage.Collapse(content.data());
  CIOStorage copy(storage);
  VORN_FUZZ_CHECK(copy.GetSize() == size && copy.GetCellMaxSize() == size);
  std::vector<uint8_t> again(size);
  if (size != 0) copy.Collapse(again.data());
  VORN_FUZZ_CHECK(content == again);
  CIOStorage assigned;
  assigned.Store(1);
  assigned = copy;
  VORN_FUZZ_CHECK(assigned.GetSize() == size);
  assigned.Reset(0);
  for (unsigned i = 0; i < std::min(size, 16u); ++i) {
    VORN_FUZZ_CHECK(assigned.GetByte() == content[i]);
  }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  VornFuzz::QuietLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t operations = std::min<size_t>(data[0] % (kMaxOperations + 1), size - 1);
  const uint8_t* program = data + 1;
  const uint8_t* block = program + operations;
  const auto blockSize = static_cast<uint32_t>(size - 1 - operations);

  CIOStorage storage;
  storage.Store(42); // content that the load must discard
  storage.LoadBuffer(block, blockSize);
  const auto* buffer = static_cast<const unsigned char*>(storage.GetAddress());

  Model model;
  model.bytes = block;
  model.size = blockSize;
  std::vector<Kept> kept;

  for (size_t i = 0; i < operations; ++i) {
    const uint32_t argument = program[i] >> 4;
    const bool checked = model.valid;
    switch (program[i] & 15) {
    case 0: {
      const unsigned char v = storage.GetByte();
      if (checked) VORN_FUZZ_CHECK(v == model.Little(1));
      break;
    }
    case 1: {
      const unsigned short v = storage.GetWord();
      if (checked) VORN_FUZZ_CHECK(v == model.Little(2));
      break;
    }
    case 2: {
      const uint32_t v =
          (argument & 1) != 0 ? static_cast<uint32_t>(storage.GetInt()) : storage.GetDword();
      if (checked) VORN_FUZZ_CHECK(v == model.Little(4));
      break;
    }
    case 3: {
      const long v = storage.GetLong();
      if (checked) {
        VORN_FUZZ_CHECK(v == static_cast<int32_t>(static_cast<uint32_t>(model.Little(4))));
      }
      break;
    }
    case 4: {
      const float v = storage.GetFloat();
      uint32_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      if (checked) VORN_FUZZ_CHECK(bits == model.Little(4));
      break;
    }
    case 5: {
      const unsigned char* text = storage.GetString();
      VORN_FUZZ_CHECK(text != nullptr);
      const size_t length = std::strlen(reinterpret_cast<const char*>(text));
      kept.push_back({text, length + 1});
      if (checked) {
        model.bitState = 0;
        const uint32_t start = model.cursor;
        VORN_FUZZ_CHECK(text == buffer + start);
        const void* zero = std::memchr(model.bytes + start, 0, model.size - start);
        const size_t expected =
            zero != nullptr
                ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - (model.bytes + start))
                : model.size - start;
        VORN_FUZZ_CHECK(length == expected);
        model.cursor = zero != nullptr ? start + static_cast<uint32_t>(expected) + 1 : model.size;
      }
      break;
    }
    case 6: {
      const VornCore::UniqueID& id = storage.GetUniqueID();
      kept.push_back({&id, sizeof id});
      if (checked) {
        const uint8_t* p = nullptr;
        const bool got = model.Read(24, p);
        uint64_t time = 0;
        uint32_t counter = 0;
        for (int b = 0; got && b < 8; ++b) time |= static_cast<uint64_t>(p[8 + b]) << (8 * b);
        for (int b = 0; got && b < 4; ++b) counter |= static_cast<uint32_t>(p[16 + b]) << (8 * b);
        VORN_FUZZ_CHECK(static_cast<uint64_t>(id.GetCreationTime()) == time);
        VORN_FUZZ_CHECK(id.GetDifferentCounter() == counter);
      }
      break;
    }
    case 7:
      if ((argument & 1) != 0)
        CheckFloats(model, kept, storage.GetUV(), checked);
      else
        CheckFloats(model, kept, storage.GetVector2(), checked);
      break;
    case 8:
      CheckFloats(model, kept, storage.GetVector3(), checked);
      break;
    case 9:
      if ((argument & 1) != 0)
        CheckFloats(model, kept, storage.GetQuat(), checked);
      else
        CheckFloats(model, kept, storage.GetVector4(), checked);
      break;
    case 10: {
      const bool bit = storage.GetBit();
      if (checked) VORN_FUZZ_CHECK(bit == model.Bit());
      break;
    }
    case 11: {
      const unsigned count = argument * 3; // 0 to 45: past 32 only the last 32 bits are kept
      const unsigned bits = storage.GetBits(count);
      if (checked) {
        unsigned expected = 0;
        for (unsigned b = 0; b < count; ++b) expected = (expected << 1) | (model.Bit() ? 1u : 0u);
        VORN_FUZZ_CHECK(bits == expected);
      }
      break;
    }
    case 12: {
      const std::string name = ChunkName(block, blockSize, argument);
      void* at = storage.GetChunk(name.c_str());
      if (checked) {
        bool found = false;
        const uint32_t end = RefChunk(model, name, found);
        VORN_FUZZ_CHECK((at != nullptr) == found);
        if (found) {
          VORN_FUZZ_CHECK(at == buffer + end);
          model.cursor = end;
        }
      }
      break;
    }
    case 13: {
      const uint32_t offset = argument < 15 ? argument * blockSize / 14 : blockSize + argument;
      storage.Reset(offset);
      if (checked && offset < model.size) model.cursor = offset;
      break;
    }
    case 14:
      Write(storage, argument, block, blockSize);
      model.valid = false;
      break;
    default:
      // Completing bits a bit reader left would append a byte: the content then moves on.
      if (model.bitState != 0) model.valid = false;
      CheckCopy(storage);
      break;
    }
    if (model.valid) {
      VORN_FUZZ_CHECK(storage.GetCellUsedSize() == model.cursor);
      VORN_FUZZ_CHECK(storage.GetSize() == model.cursor);
      VORN_FUZZ_CHECK(storage.GetCellMaxSize() == model.size);
      VORN_FUZZ_CHECK(storage.GetAddress() == buffer + model.cursor);
    }
  }

  // Everything returned in place is still there to be read.
  uint32_t sum = 0;
  for (const Kept& k : kept) {
    const auto* p = static_cast<const volatile uint8_t*>(k.address);
    for (size_t b = 0; b < k.length; ++b) sum += p[b];
  }
  g_sink = sum;

  // Loading a null block leaves one empty default cell.
  storage.LoadBuffer(nullptr, blockSize);
  VORN_FUZZ_CHECK(storage.GetSize() == 0 && storage.GetCellMaxSize() == 4096);
  return 0;
}
