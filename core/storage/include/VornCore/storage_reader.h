// CStorageReader: a cursor object that reads a CIOStorage at the speed of plain loads.
//
// A storage's own readers keep the cursor in the storage, where PushAddress and GetCellUsedSize
// see it; every read stores it back, and byte stores the caller makes may alias it, so a loop of
// reads cannot keep it in a register. A reader takes the cursor, the position of the last value,
// the bit-reading state and the overrun flag into itself when it is made, reads with them, and
// hands them back on Commit() and when it is destroyed. The storage then stands exactly as if the
// same reads had been made through it: same cursor, same PushAddress position, same overrun flag,
// same half-read bit byte.
//
//   CIOStorage in;
//   in.LoadBuffer(data, size);
//   {
//     CStorageReader reader(in);
//     int count = reader.GetInt();
//     ...
//   } // the cursor is back in `in`
//
// Values, byte order and the rules past the end are those of the storage's readers: a value that
// does not fit before the cell's end reads as zero, leaves the cursor at the end and sets the
// overrun flag. The float value types are returned by value (a copy of the stored floats), texts
// in place, as GetString returns them. The bulk readers (GetInts, GetFloats, ...) read count
// values as count single reads would, with one bounds check and one copy (a byte swap on
// big-endian hosts); the values that do not fit are zeros.
//
// One cursor object at a time per storage, and the storage itself is not used while it lives,
// except after Commit() and before the reader's next read (its destruction hands its state back
// again). A reader keeps the cell it started in: GetChunk and Reset are the reader's own.
#pragma once

#include <VornCore/storage.h>
#include <VornCore/unique_id.h>

#include <cstdint>
#include <cstring>

namespace VornCore {

namespace detail {

// A float value type made from its stored floats at p (any alignment).
template <class T> inline T LoadFloats(const unsigned char* p) {
  static_assert(IsFloatBlock<T>(), "a plain block of floats");
  float f[sizeof(T) / 4];
  for (std::size_t i = 0; i < sizeof(T) / 4; ++i) {
    if constexpr (kHostIsLittleEndian)
      std::memcpy(&f[i], p + 4 * i, 4);
    else
      f[i] = BitsFloat(GetLittle<uint32_t>(p + 4 * i));
  }
  T value;
  std::memcpy(&value, f, sizeof(T));
  return value;
}

// n little-endian images of U at from into the U array out (or the same for float blocks, which
// are arrays of uint32_t images).
template <class U>
inline void LoadLittleArray(void* out, const unsigned char* from, std::size_t n) {
  if constexpr (kHostIsLittleEndian || sizeof(U) == 1) {
    if (n != 0) std::memcpy(out, from, n * sizeof(U));
  } else {
    unsigned char* to = static_cast<unsigned char*>(out);
    for (std::size_t i = 0; i < n; ++i) {
      const U v = GetLittle<U>(from + i * sizeof(U));
      std::memcpy(to + i * sizeof(U), &v, sizeof(U));
    }
  }
}

} // namespace detail

class CStorageReader {
public:
  explicit CStorageReader(CIOStorage& storage)
      : m_storage(storage), m_cell(storage.m_currentCell), m_buffer(m_cell->buffer),
        m_cursor(m_buffer + m_cell->usedSize), m_left(m_cell->maxSize - m_cell->usedSize),
        m_position(storage.m_position), m_writeBits(storage.m_bitState),
        m_readMask(storage.m_readMask), m_readByte(storage.m_readByte),
        m_overrun(storage.m_overrun) {}
  ~CStorageReader() { Commit(); }
  CStorageReader(const CStorageReader&) = delete;
  CStorageReader& operator=(const CStorageReader&) = delete;

  // Hands the cursor, position, bit state and overrun flag back to the storage; the reader reads
  // on from them.
  void Commit() {
    m_cell->usedSize = GetCellUsedSize();
    m_storage.m_position = m_position;
    m_storage.m_bitState = m_writeBits;
    m_storage.m_readMask = m_readMask;
    m_storage.m_readByte = m_readByte;
    m_storage.m_overrun = m_overrun;
  }

  unsigned char GetByte() { return ReadUnsigned<uint8_t>(); }
  unsigned short GetWord() { return ReadUnsigned<uint16_t>(); }
  int GetInt() { return static_cast<int>(ReadUnsigned<uint32_t>()); }
  unsigned int GetDword() { return ReadUnsigned<uint32_t>(); }
  long GetLong() { return static_cast<int32_t>(ReadUnsigned<uint32_t>()); }
  float GetFloat() { return detail::BitsFloat(ReadUnsigned<uint32_t>()); }
  double GetDouble() {
    const uint64_t bits = ReadUnsigned<uint64_t>();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  long long GetLongLong() { return static_cast<long long>(ReadUnsigned<uint64_t>()); }
  unsigned long long GetQword() { return ReadUnsigned<uint64_t>(); }
  CVector2 GetVector2() { return ReadFloats<CVector2>(); }
  CUV GetUV() { return ReadFloats<CUV>(); }
  CVector3 GetVector3() { return ReadFloats<CVector3>(); }
  CVector4 GetVector4() { return ReadFloats<CVector4>(); }
  CQuat GetQuat() { return ReadFloats<CQuat>(); }
  // The record's creation time and counter (a null identity past the end).
  UniqueID GetUniqueID() {
    UniqueID id;
    const unsigned char* p;
    if (ReadAccess(24, p))
      id.Set(static_cast<int64_t>(detail::GetLittle<uint64_t>(p + 8)),
             detail::GetLittle<uint32_t>(p + 16));
    return id;
  }

  // The zero-terminated text in place, as CIOStorage::GetString finds it: a text ending in the
  // next 32 bytes is found in place, a longer one by memchr.
  unsigned char* GetString() {
    ClearBits();
    unsigned char* start = m_cursor;
    const std::size_t rest = m_left;
    std::size_t length = kInlineTextScan;
    if (rest >= kInlineTextScan) length = detail::FirstZeroOf32(start);
    if (__builtin_expect(length == kInlineTextScan, 0)) {
      const void* zero = std::memchr(start, 0, rest);
      if (zero == nullptr) {
        // The zero byte after every buffer ends the text.
        m_position = rest != 0 ? start + rest - 1 : start;
        m_cursor = start + rest;
        m_left = 0;
        m_overrun = true;
        return start;
      }
      length = static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - start);
    }
    m_position = start + length;
    m_cursor = start + length + 1;
    m_left = rest - length - 1;
    return start;
  }

  // Copies count bytes to out and returns the number copied (fewer at the buffer's end). Null
  // out copies nothing and returns 0.
  unsigned int GetBlock(void* out, unsigned int count) {
    if (out == nullptr) return 0;
    ClearBits();
    const unsigned int left = GetCellRemainingSize();
    const unsigned int copied = count < left ? count : left;
    unsigned char* start = m_cursor;
    if (copied != 0) std::memcpy(out, start, copied);
    m_position = copied != 0 ? start + copied - 1 : start;
    m_cursor += copied;
    m_left -= copied;
    if (copied < count) m_overrun = true;
    return copied;
  }

  // Bulk reads: count values as count single reads give them; the return is how many were in the
  // buffer (the rest are zeros, and the overrun flag is set).
  unsigned int GetBytes(unsigned char* out, unsigned int count) {
    return ReadArray<uint8_t>(out, count);
  }
  unsigned int GetWords(unsigned short* out, unsigned int count) {
    return ReadArray<uint16_t>(out, count);
  }
  unsigned int GetInts(int* out, unsigned int count) { return ReadArray<uint32_t>(out, count); }
  unsigned int GetDwords(unsigned int* out, unsigned int count) {
    return ReadArray<uint32_t>(out, count);
  }
  unsigned int GetFloats(float* out, unsigned int count) { return ReadArray<uint32_t>(out, count); }
  unsigned int GetDoubles(double* out, unsigned int count) {
    return ReadArray<uint64_t>(out, count);
  }
  unsigned int GetLongLongs(long long* out, unsigned int count) {
    return ReadArray<uint64_t>(out, count);
  }
  unsigned int GetQwords(unsigned long long* out, unsigned int count) {
    return ReadArray<uint64_t>(out, count);
  }
  unsigned int GetVector2s(CVector2* out, unsigned int count) { return ReadFloatArray(out, count); }
  unsigned int GetUVs(CUV* out, unsigned int count) { return ReadFloatArray(out, count); }
  unsigned int GetVector3s(CVector3* out, unsigned int count) { return ReadFloatArray(out, count); }
  unsigned int GetVector4s(CVector4* out, unsigned int count) { return ReadFloatArray(out, count); }
  unsigned int GetQuats(CQuat* out, unsigned int count) { return ReadFloatArray(out, count); }

  // Bits as CIOStorage::GetBit and GetBits read them.
  bool GetBit() {
    if (m_readMask == 0) {
      const unsigned char* p;
      const uint8_t byte = ReadAccess(1, p) ? *p : 0;
      m_readByte = byte;
      m_readMask = 128;
    }
    const bool bit = (m_readByte & m_readMask) != 0;
    m_readMask = static_cast<uint16_t>(m_readMask >> 1);
    return bit;
  }
  unsigned int GetBits(unsigned int count) {
    unsigned int value = 0;
    for (unsigned int i = 0; i < count; ++i) value = (value << 1) | (GetBit() ? 1u : 0u);
    return value;
  }

  bool HasOverrun() const { return m_overrun; }
  // The cursor (bytes of the cell read so far), what is left after it, and its address.
  unsigned int GetCellUsedSize() const { return static_cast<unsigned int>(m_cursor - m_buffer); }
  unsigned int GetCellRemainingSize() const { return static_cast<unsigned int>(m_left); }
  void* GetAddress() const { return m_cursor; }
  unsigned int GetCellMaxSize() const { return GetCellUsedSize() + GetCellRemainingSize(); }
  // CIOStorage::Reset: clears the overrun flag and moves the cursor to offset if it lies in the
  // cell.
  CStorageReader& Reset(unsigned int offset) {
    m_overrun = false;
    const unsigned int size = GetCellMaxSize();
    if (offset < size) {
      m_cursor = m_buffer + offset;
      m_left = size - offset;
      m_position = m_cursor;
    }
    return *this;
  }
  // CIOStorage::GetChunk from this reader's cursor state.
  void* GetChunk(const char* name) {
    Commit();
    void* found = m_storage.GetChunk(name);
    m_cursor = m_buffer + m_cell->usedSize;
    m_left = m_cell->maxSize - m_cell->usedSize;
    return found;
  }

private:
  static constexpr std::size_t kInlineTextScan = 32;

  // A byte read ends bit reading and drops bits pending from StoreBit, as the storage's do. The
  // fields live in registers while the reader reads, so clearing them is cheaper than testing
  // them, and after the first read the compiler knows they are zero.
  void ClearBits() { m_writeBits = m_readMask = 0; }
  bool ReadAccess(unsigned int n, const unsigned char*& p) {
    ClearBits();
    unsigned char* at = m_cursor;
    p = at;
    m_position = at;
    if (__builtin_expect(n > m_left, 0)) {
      m_cursor = at + m_left;
      m_left = 0;
      m_overrun = true;
      return false;
    }
    m_cursor = at + n;
    m_left -= n;
    return true;
  }
  template <class U> U ReadUnsigned() {
    const unsigned char* p;
    return ReadAccess(sizeof(U), p) ? detail::GetLittle<U>(p) : U(0);
  }
  template <class T> T ReadFloats() {
    const unsigned char* p;
    return ReadAccess(sizeof(T), p) ? detail::LoadFloats<T>(p) : T();
  }
  // count values of size sizeof(U) (U the unsigned type of their image) into out.
  template <class U> unsigned int ReadArray(void* out, unsigned int count) {
    return ReadImages<U>(out, count, sizeof(U));
  }
  template <class T> unsigned int ReadFloatArray(T* out, unsigned int count) {
    static_assert(detail::IsFloatBlock<T>(), "a plain block of floats");
    return ReadImages<uint32_t>(out, count, sizeof(T));
  }
  // count values of size bytes each, made of images of U.
  template <class U> unsigned int ReadImages(void* out, unsigned int count, std::size_t size) {
    if (count == 0) return 0;
    ClearBits();
    unsigned char* start = m_cursor;
    const std::size_t fit = m_left / size;
    const std::size_t n = count < fit ? count : fit;
    detail::LoadLittleArray<U>(out, start, n * size / sizeof(U));
    m_cursor = start + n * size;
    m_left -= n * size;
    if (n == count) {
      m_position = start + (n - 1) * size;
      return count;
    }
    // The values past the end read as zero; the first of them leaves the position at the cursor,
    // any further one at the end.
    std::memset(static_cast<unsigned char*>(out) + n * size, 0, (count - n) * size);
    unsigned char* end = m_cursor + m_left;
    m_position = count - n == 1 ? m_cursor : end;
    m_cursor = end;
    m_left = 0;
    m_overrun = true;
    return static_cast<unsigned int>(n);
  }

  CIOStorage& m_storage;
  CIOStorage::CustomCell* m_cell;
  unsigned char* m_buffer;
  unsigned char* m_cursor; // the cell's used size, as an address
  std::size_t m_left;      // the bytes after the cursor
  unsigned char* m_position;
  uint16_t m_writeBits; // bits pending from StoreBit, dropped by the first byte read
  uint16_t m_readMask;
  uint8_t m_readByte;
  bool m_overrun;
};

} // namespace VornCore
