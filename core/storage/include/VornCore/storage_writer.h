// CStorageWriter: a cursor object that appends to a CIOStorage at the speed of plain stores.
//
// A storage's own writers keep the cursor in the storage, and the value's byte stores may alias
// it, so every write loads and stores it again. A writer takes the current cell, its used size,
// the position of the last value and the pending bits into itself when it is made, writes with
// them, and hands them back on Commit() and when it is destroyed. Every byte it writes is the byte
// the storage's own writer would write, cells are chained by the same rule, and afterwards the
// storage stands exactly as if the same values had been stored through it.
//
//   CIOStorage out;
//   {
//     CStorageWriter writer(out);
//     writer.Store(count);
//     ...
//   } // the cursor is back in `out`
//   const void* block = out.Collapse();
//
// The hot paths are forced inline: a call that takes the writer's address would make the compiler
// keep its fields in memory. Only the rare paths (a new cell, a text running on into new cells, the
// address stack) call into the library, with the writer's state passed by value, so the writer
// itself never escapes and its fields stay in registers. The bulk stores (StoreInts, StoreFloats,
// ...) store count values as count single stores would: each whole in one cell, one copy per cell.
//
// One cursor object at a time per storage, and the storage itself is not used while it lives,
// except after Commit() and before the writer's next store (its destruction hands its state back
// again). PushAddress and PopAddressAndStore use the storage's address stack and may be mixed
// freely with the storage's own.
#pragma once

#include <VornCore/export.h>
#include <VornCore/portability.h>
#include <VornCore/storage.h>
#include <VornCore/string.h>
#include <VornCore/unique_id.h>

#include <cstdint>
#include <cstring>
#include <string_view>

namespace VornCore {

class VORN_CORE_API CStorageWriter {
public:
  explicit CStorageWriter(CIOStorage& storage)
      : m_storage(storage), m_cell(storage.m_currentCell), m_buffer(m_cell->buffer),
        m_position(storage.m_position), m_used(m_cell->usedSize), m_size(m_cell->maxSize),
        m_bitState(storage.m_bitState), m_bitByte(storage.m_bitByte) {}
  ~CStorageWriter() { Commit(); }
  CStorageWriter(const CStorageWriter&) = delete;
  CStorageWriter& operator=(const CStorageWriter&) = delete;

  // Hands the used size, position and pending bits back to the storage; the writer writes on from
  // them.
  void Commit() {
    m_cell->usedSize = m_used;
    m_storage.m_position = m_position;
    m_storage.m_bitState = m_bitState;
    m_storage.m_bitByte = m_bitByte;
  }

  // Binary writers, byte for byte those of CIOStorage.
  CStorageWriter& Store(bool value) { return StoreUnsigned(static_cast<uint8_t>(value ? 1 : 0)); }
  CStorageWriter& Store(char value) { return StoreUnsigned(static_cast<uint8_t>(value)); }
  CStorageWriter& Store(signed char value) { return StoreUnsigned(static_cast<uint8_t>(value)); }
  CStorageWriter& Store(unsigned char value) { return StoreUnsigned(static_cast<uint8_t>(value)); }
  CStorageWriter& Store(short value) { return StoreUnsigned(static_cast<uint16_t>(value)); }
  CStorageWriter& Store(unsigned short value) {
    return StoreUnsigned(static_cast<uint16_t>(value));
  }
  CStorageWriter& Store(int value) { return StoreUnsigned(static_cast<uint32_t>(value)); }
  CStorageWriter& Store(unsigned int value) { return StoreUnsigned(static_cast<uint32_t>(value)); }
  // 4 bytes on every host, as CIOStorage stores them: a value beyond 32 bits is cut and the
  // storage reports it (HasTruncatedLong).
  CStorageWriter& Store(long value) {
    if (!detail::FitsFourBytes(value)) m_storage.NoteTruncatedLong(value);
    return StoreUnsigned(static_cast<uint32_t>(value));
  }
  CStorageWriter& Store(unsigned long value) {
    if (!detail::FitsFourBytes(value)) m_storage.NoteTruncatedLong(value);
    return StoreUnsigned(static_cast<uint32_t>(value));
  }
  CStorageWriter& Store(float value) { return StoreUnsigned(detail::FloatBits(value)); }
  CStorageWriter& Store(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return StoreUnsigned(bits);
  }
  CStorageWriter& Store(long long value) { return StoreUnsigned(static_cast<uint64_t>(value)); }
  CStorageWriter& Store(unsigned long long value) {
    return StoreUnsigned(static_cast<uint64_t>(value));
  }
  CStorageWriter& Store(const CVector2& v) { return StoreFloats(v); }
  CStorageWriter& Store(const CUV& uv) { return StoreFloats(uv); }
  CStorageWriter& Store(const CVector3& v) { return StoreFloats(v); }
  CStorageWriter& Store(const CVector4& v) { return StoreFloats(v); }
  CStorageWriter& Store(const CQuat& q) { return StoreFloats(q); }
  CStorageWriter& Store(const UniqueID& id) {
    if (m_bitState != 0) EndBits();
    unsigned char* record = Reserve(24);
    std::memset(record, 0, 24);
    detail::PutLittle(record + 8, static_cast<uint64_t>(id.GetCreationTime()));
    detail::PutLittle(record + 16, static_cast<uint32_t>(id.GetDifferentCounter()));
    return *this;
  }
  // Texts: the characters alone; null or empty texts write nothing.
  VORN_ALWAYS_INLINE CStorageWriter& Store(const char* text) {
    if (m_bitState != 0) EndBits();
    if (text != nullptr) AppendText(text, std::strlen(text));
    return *this;
  }
  VORN_ALWAYS_INLINE CStorageWriter& Store(std::string_view text) {
    if (m_bitState != 0) EndBits();
    AppendText(text.data(), text.size());
    return *this;
  }
  CStorageWriter& Store(const String& text) { return Store(text.Get()); }
  // count bytes of data; null data does nothing at all (not even completing pending bits).
  VORN_ALWAYS_INLINE CStorageWriter& Store(const void* data, unsigned int count) {
    if (data == nullptr) return *this;
    if (m_bitState != 0) EndBits();
    AppendText(static_cast<const char*>(data), count);
    return *this;
  }
  // The other storage's content, as CIOStorage::Store(CIOStorage*) stores it (other may be the
  // writer's own storage).
  CStorageWriter& Store(CIOStorage* other) {
    if (other == nullptr) return *this;
    Commit();
    m_storage.Store(other);
    Reload();
    return *this;
  }

  // Bulk stores: count values as count single stores write them.
  CStorageWriter& StoreBytes(const unsigned char* values, unsigned int count) {
    return StoreArray<uint8_t>(values, count);
  }
  CStorageWriter& StoreWords(const unsigned short* values, unsigned int count) {
    return StoreArray<uint16_t>(values, count);
  }
  CStorageWriter& StoreShorts(const short* values, unsigned int count) {
    return StoreArray<uint16_t>(values, count);
  }
  CStorageWriter& StoreInts(const int* values, unsigned int count) {
    return StoreArray<uint32_t>(values, count);
  }
  CStorageWriter& StoreDwords(const unsigned int* values, unsigned int count) {
    return StoreArray<uint32_t>(values, count);
  }
  CStorageWriter& StoreFloats(const float* values, unsigned int count) {
    return StoreArray<uint32_t>(values, count);
  }
  CStorageWriter& StoreDoubles(const double* values, unsigned int count) {
    return StoreArray<uint64_t>(values, count);
  }
  CStorageWriter& StoreLongLongs(const long long* values, unsigned int count) {
    return StoreArray<uint64_t>(values, count);
  }
  CStorageWriter& StoreQwords(const unsigned long long* values, unsigned int count) {
    return StoreArray<uint64_t>(values, count);
  }
  CStorageWriter& StoreVector2s(const CVector2* values, unsigned int count) {
    return StoreFloatArray(values, count);
  }
  CStorageWriter& StoreUVs(const CUV* values, unsigned int count) {
    return StoreFloatArray(values, count);
  }
  CStorageWriter& StoreVector3s(const CVector3* values, unsigned int count) {
    return StoreFloatArray(values, count);
  }
  CStorageWriter& StoreVector4s(const CVector4* values, unsigned int count) {
    return StoreFloatArray(values, count);
  }
  CStorageWriter& StoreQuats(const CQuat* values, unsigned int count) {
    return StoreFloatArray(values, count);
  }

  // Text forms, as CIOStorage::StoreASCII writes them (through the storage: they format first).
  template <class... Args> CStorageWriter& StoreASCII(const Args&... args) {
    Commit();
    m_storage.StoreASCII(args...);
    Reload();
    return *this;
  }

  // Bit fields, as CIOStorage::StoreBit, StoreBits and EndBits write them.
  CStorageWriter& StoreBit(bool bit) {
    m_bitByte = static_cast<uint8_t>((m_bitByte << 1) | (bit ? 1 : 0));
    if (++m_bitState == 8) {
      m_bitState = 0;
      *Reserve(1) = m_bitByte;
    }
    return *this;
  }
  CStorageWriter& StoreBits(unsigned int value, unsigned int count) {
    for (unsigned int i = count; i-- > 0;) StoreBit(i < 32 && ((value >> i) & 1u) != 0);
    return *this;
  }
  VORN_ALWAYS_INLINE CStorageWriter& EndBits() {
    if (m_bitState != 0) {
      const uint8_t byte = static_cast<uint8_t>(m_bitByte << (8 - m_bitState));
      *Reserve(1) = byte;
      m_bitState = 0;
    }
    return *this;
  }

  // Back-patching through the storage's address stack: PushAddress remembers where the most
  // recent value starts; PopAddressAndStore writes over the most recent address.
  bool PushAddress() {
    m_storage.m_position = m_position;
    return m_storage.PushAddress();
  }
  template <class T> CStorageWriter& PopAddressAndStore(T value) {
    m_storage.PopAddressAndStore(value);
    return *this;
  }

  // Sum of the used sizes of all cells (pending bits not counted), as CIOStorage::GetSize.
  unsigned int GetSize() const { return m_storage.GetSize() - m_cell->usedSize + m_used; }
  unsigned int GetCellUsedSize() const { return m_used; }
  unsigned int GetCellRemainingSize() const { return m_size - m_used; }
  void* GetAddress() const { return m_buffer + m_used; }

private:
  // The paths that leave the current cell. Each takes the writer's state by value (so the writer
  // never escapes), updates the storage and returns nothing: Reload takes the state up again.
  // Grow chains a cell that holds n more bytes; false when the cells cannot take one.
  static bool Grow(CIOStorage& storage, uint32_t used, unsigned int n);
  // The n bytes of data, run on into new cells, whole or not at all.
  static void Append(CIOStorage& storage, uint32_t used, unsigned char* position, const char* data,
                     std::size_t n);

  // Takes up the storage's current cell, its used size and the position after a rare path.
  void TakeCell() {
    CIOStorage::CustomCell* cell = m_storage.m_currentCell;
    m_cell = cell;
    m_buffer = cell->buffer;
    m_size = cell->maxSize;
    m_used = cell->usedSize;
  }
  // Takes up the whole state after an operation of the storage's own.
  void Reload() {
    TakeCell();
    m_position = m_storage.m_position;
    m_bitState = m_storage.m_bitState;
    m_bitByte = m_storage.m_bitByte;
  }
  VORN_ALWAYS_INLINE unsigned char* Reserve(unsigned int n) {
    if (n > m_size - m_used) {
      // A refused value goes to a scratch place outside the storage.
      if (!Grow(m_storage, m_used, n)) return CIOStorage::Discarded();
      TakeCell();
    }
    unsigned char* p = m_buffer + m_used;
    m_used += n;
    m_position = p;
    return p;
  }
  VORN_ALWAYS_INLINE void AppendText(const char* text, std::size_t n) {
    // 1 <= n <= free in one test: n - 1 wraps for an empty text.
    if (n - 1 < std::size_t{m_size - m_used}) {
      unsigned char* to = m_buffer + m_used;
      detail::CopyShortOrLong(to, text, n);
      m_used += static_cast<uint32_t>(n);
      m_position = to + n - 1;
    } else if (n != 0) {
      Append(m_storage, m_used, m_position, text, n);
      TakeCell();
      m_position = m_storage.m_position;
    }
  }
  template <class U> VORN_ALWAYS_INLINE CStorageWriter& StoreUnsigned(U value) {
    if (m_bitState != 0) EndBits();
    detail::PutLittle(Reserve(sizeof(U)), value);
    return *this;
  }
  template <class T> VORN_ALWAYS_INLINE CStorageWriter& StoreFloats(const T& value) {
    if (m_bitState != 0) EndBits();
    detail::PutFloats(Reserve(sizeof(T)), value);
    return *this;
  }
  template <class U> CStorageWriter& StoreArray(const void* values, unsigned int count) {
    return StoreImages<U>(values, count, sizeof(U));
  }
  template <class T> CStorageWriter& StoreFloatArray(const T* values, unsigned int count) {
    static_assert(detail::IsFloatBlock<T>(), "a plain block of floats");
    return StoreImages<uint32_t>(values, count, sizeof(T));
  }
  // count values of size bytes each, made of images of U, each value whole in one cell.
  template <class U>
  CStorageWriter& StoreImages(const void* values, unsigned int count, std::size_t size) {
    if (count == 0) return *this;
    if (m_bitState != 0) EndBits();
    const unsigned char* from = static_cast<const unsigned char*>(values);
    std::size_t left = count;
    for (;;) {
      const std::size_t fit = (m_size - m_used) / size;
      const std::size_t n = left < fit ? left : fit;
      if (n != 0) {
        unsigned char* to = m_buffer + m_used;
        StoreLittleArray<U>(to, from, n * size / sizeof(U));
        m_used += static_cast<uint32_t>(n * size);
        m_position = to + (n - 1) * size;
        from += n * size;
        left -= n;
      }
      if (left == 0) return *this;
      // The next value goes wholly into a new cell; the rest are refused with it when none can
      // be had, as each of them would be.
      if (!Grow(m_storage, m_used, static_cast<unsigned int>(size))) return *this;
      TakeCell();
    }
  }
  template <class U>
  static void StoreLittleArray(unsigned char* to, const unsigned char* from, std::size_t n) {
    if constexpr (detail::kHostIsLittleEndian || sizeof(U) == 1) {
      std::memcpy(to, from, n * sizeof(U));
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        U v;
        std::memcpy(&v, from + i * sizeof(U), sizeof(U));
        detail::PutLittle(to + i * sizeof(U), v);
      }
    }
  }

  CIOStorage& m_storage;
  CIOStorage::CustomCell* m_cell;
  unsigned char* m_buffer;
  unsigned char* m_position;
  uint32_t m_used;
  uint32_t m_size;
  uint16_t m_bitState;
  uint8_t m_bitByte;
};

} // namespace VornCore
