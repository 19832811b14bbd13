// CIOStorage: readers of texts, identifiers and bits, and the marker search.
#include <VornCore/storage.h>

#include "storage_identities.h"

#include <cstring>

namespace VornCore {
namespace {

constexpr std::size_t kMaxChunkName = 1023;

} // namespace

// Reads from usedSize, which serves as the read cursor too, and stays within the current cell.
// With maxSize 10 and usedSize 7, asking for 5 copies 3, sets m_overrun and returns 3.
unsigned int CIOStorage::GetBlock(void* out, unsigned int count) {
  if (out == nullptr) return 0;
  if ((m_bitState | m_readMask) != 0) m_bitState = m_readMask = 0;
  CustomCell* cell = m_currentCell;
  const unsigned int left = cell->maxSize - cell->usedSize;
  const unsigned int copied = count < left ? count : left;
  unsigned char* start = cell->buffer + cell->usedSize;
  if (copied != 0) std::memcpy(out, start, copied);
  // As after Store(data, count): the last byte of the block is the one PushAddress remembers.
  m_position = copied != 0 ? start + copied - 1 : start;
  cell->usedSize += copied;
  if (copied < count) m_overrun = true;
  return copied;
}

const UniqueID& CIOStorage::GetUniqueID() {
  unsigned char* record;
  if (!ReadAccess(24, record)) record = nullptr;
  if (m_identities == nullptr) m_identities = new IdentityCopies;
  // Reading the same record again updates the same object, so a reference returned earlier shows
  // the new value.
  UniqueID& id = m_identities->byRecord[record];
  if (record != nullptr)
    id.Set(static_cast<int64_t>(detail::GetLittle<uint64_t>(record + 8)),
           detail::GetLittle<uint32_t>(record + 16));
  else
    id.Null();
  return id;
}

bool CIOStorage::GetBit() {
  // Bits come highest first. The mask reaches 0 after the eighth, which makes the next call fetch
  // a byte; a failed fetch supplies eight zero bits.
  if (m_readMask == 0) {
    unsigned char* p;
    m_readByte = ReadAccess(1, p) ? *p : 0;
    m_readMask = 128;
  }
  bool bit = (m_readByte & m_readMask) != 0;
  m_readMask = static_cast<uint8_t>(m_readMask >> 1);
  return bit;
}

unsigned int CIOStorage::GetBits(unsigned int count) {
  unsigned int value = 0;
  // The first bit read ends up highest, mirroring StoreBits: 1, 0, 1 gives 5. Past 32 bits, the
  // earliest are shifted out.
  for (unsigned int i = 0; i < count; ++i) value = (value << 1) | (GetBit() ? 1u : 0u);
  return value;
}

void* CIOStorage::GetChunk(const char* name) {
  if (name == nullptr) return nullptr;
  std::size_t length = strnlen(name, kMaxChunkName + 1);
  CustomCell* cell = m_currentCell;
  // A name longer than the cell would make the subtraction for last wrap.
  if (length > kMaxChunkName || length > cell->maxSize) return nullptr;
  unsigned char* buffer = cell->buffer;
  std::size_t last = cell->maxSize - length; // the last offset tried
  std::size_t offset = 0;
  while (offset <= last) {
    if (length != 0) {
      // Scans only starts that leave room for the whole name: with maxSize 10, length 4 and offset
      // 2, bytes 2 to 6.
      const void* first = std::memchr(buffer + offset, name[0], last - offset + 1);
      if (first == nullptr) return nullptr;
      offset = static_cast<std::size_t>(static_cast<const unsigned char*>(first) - buffer);
    }
    if (std::memcmp(buffer + offset, name, length) == 0) {
      // Later reads continue right after the marker; a failed search leaves the cursor alone.
      cell->usedSize = static_cast<uint32_t>(offset + length);
      return buffer + offset + length;
    }
    ++offset;
  }
  return nullptr;
}

} // namespace VornCore
