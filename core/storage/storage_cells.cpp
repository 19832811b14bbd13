// CIOStorage: the cell chain, construction, loading, copying, collapsing and export.
#include <VornCore/storage.h>
#include <VornCore/string.h>

#include "storage_identities.h"

#include "base/faults.h"
#include "base/platform_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace VornCore {
namespace {

using CustomCell = CIOStorage::CustomCell;

struct FreeBlock {
  void operator()(void* block) const { std::free(block); }
};

// Opens fileName for reading and measures it from the open file, so that what is measured is what
// is read. Only a regular file counts as opened: a directory is no file, and a FIFO or a device
// has no size. The open waits for a FIFO's writer, as every reader of the library does. A file of
// more than 4294967295 bytes cannot be held in one cell, so it cannot be opened either.
detail::PlatformFile OpenForLoading(const char* fileName, unsigned int& size) {
  size = 0;
  detail::PlatformFile file = detail::OpenForReading(fileName);
  uint64_t measured = 0;
  if (!file.IsOpen() || !detail::SizeOf(file.Get(), measured) ||
      measured > std::numeric_limits<unsigned int>::max())
    return detail::PlatformFile();
  size = static_cast<unsigned int>(measured);
  return file;
}

// A cell's buffer from the C heap: zeroed (calloc) or not (malloc); null when none can be had.
unsigned char* AllocateCellBuffer(std::size_t bytes, bool zeroed) {
  if (detail::FaultHere(detail::FaultPoint::kAllocation)) return nullptr;
  return static_cast<unsigned char*>(zeroed ? std::calloc(bytes, 1) : std::malloc(bytes));
}

// A cell with a buffer of size bytes and the zero byte after it that ends any text read in place.
// fill says whether the bytes are zeroed (they are not when they are about to be copied over);
// calloc hands out fresh zero pages for large cells, so zeroing them costs nothing. The buffer
// comes from malloc/calloc and the cell record from new. Heap exhaustion raises the standard
// allocation failure, as everywhere in the library; the buffer is held until the record exists,
// so a failing record does not leak it.
CustomCell* MakeCell(unsigned int size, bool fill) {
  // Where size_t has 32 bits, a cell of 4294967295 bytes and its zero byte exceed the address
  // space: the count of bytes would wrap to 0.
  if (static_cast<std::size_t>(size) == std::numeric_limits<std::size_t>::max()) {
    throw std::bad_alloc();
  }
  std::size_t bytes = static_cast<std::size_t>(size) + 1;
  std::unique_ptr<unsigned char, FreeBlock> buffer(AllocateCellBuffer(bytes, fill));
  if (buffer == nullptr) throw std::bad_alloc();
  buffer.get()[size] = 0;
  CustomCell* cell = new CustomCell{nullptr, buffer.get(), 0, size, nullptr};
  buffer.release();
  return cell;
}

void FreeCell(CustomCell* cell) {
  std::free(cell->buffer);
  std::free(cell->sideCopy);
  delete cell;
}

// Twice the previous size, but never less than the n bytes that must fit (a cell may be empty or
// smaller than half a value), and never past what a 32-bit size can say.
unsigned int GrowthSize(unsigned int previous, unsigned int n) {
  uint64_t size = 2 * static_cast<uint64_t>(previous);
  size = std::max<uint64_t>(size, n);
  return static_cast<unsigned int>(
      std::min<uint64_t>(size, std::numeric_limits<unsigned int>::max()));
}

// The cells of one storage hold at most 4294967295 bytes in all. The content lies in them, so its
// size always fits the 32 bits of GetSize and Collapse never allocates a wrapped size. This is
// how many bytes new cells may still take.
uint64_t RoomForNewCells(const CustomCell* first) {
  uint64_t held = 0;
  for (const CustomCell* cell = first; cell != nullptr; cell = cell->next) held += cell->maxSize;
  const uint64_t most = std::numeric_limits<uint32_t>::max();
  return held < most ? most - held : 0;
}

} // namespace

CIOStorage::CIOStorage(unsigned int size, const void* data)
    : m_currentCell(nullptr), m_firstCell(nullptr), m_collapseBlock(nullptr),
      m_addressStack(nullptr), m_position(nullptr), m_addressCount(0), m_addressCapacity(0),
      m_bitState(0), m_readMask(0), m_bitByte(0), m_readByte(0), m_overrun(false),
      m_identities(nullptr) {
  Init(size, data, size);
}

CIOStorage::CIOStorage(const char* fileName) : CIOStorage(kDefaultCellSize, nullptr) {
  LoadFile(fileName);
}

CIOStorage::CIOStorage(const String& fileName) : CIOStorage(fileName.Get()) {}

CIOStorage::CIOStorage(CIOStorage& source)
    : m_currentCell(nullptr), m_firstCell(nullptr), m_collapseBlock(nullptr),
      m_addressStack(nullptr), m_position(nullptr), m_addressCount(0), m_addressCapacity(0),
      m_bitState(0), m_readMask(0), m_bitByte(0), m_readByte(0), m_overrun(false),
      m_identities(nullptr) {
  CopyFrom(source);
}

CIOStorage::CIOStorage(CIOStorage&& source) noexcept { MoveFrom(source); }

CIOStorage::~CIOStorage() { Empty(); }

CIOStorage& CIOStorage::operator=(CIOStorage& source) {
  if (&source == this) return *this;
  CopyFrom(source); // discards the own content once the copy is made
  return *this;
}

CIOStorage& CIOStorage::operator=(CIOStorage&& source) noexcept {
  if (&source == this) return *this;
  Empty();
  MoveFrom(source);
  return *this;
}

namespace {
// The buffer of every storage's m_noCells: its 0 bytes are never written, and the zero after them
// ends a text read there.
unsigned char g_noBytes[1] = {0};
} // namespace

// Every member is taken here; the source then holds nothing of its own and stands on its m_noCells.
void CIOStorage::MoveFrom(CIOStorage& source) noexcept {
  const bool sourceHasCells = source.m_firstCell != nullptr;
  m_firstCell = source.m_firstCell;
  m_currentCell = sourceHasCells ? source.m_currentCell : &m_noCells;
  m_collapseBlock = source.m_collapseBlock;
  m_addressStack = source.m_addressStack;
  m_position = sourceHasCells ? source.m_position : g_noBytes;
  m_addressCount = source.m_addressCount;
  m_addressCapacity = source.m_addressCapacity;
  m_bitState = source.m_bitState;
  m_readMask = source.m_readMask;
  m_bitByte = source.m_bitByte;
  m_readByte = source.m_readByte;
  m_overrun = source.m_overrun;
  m_truncatedLong = source.m_truncatedLong;
  m_identities = source.m_identities;
  m_zeros = source.m_zeros;
  m_noCells = CustomCell{nullptr, g_noBytes, 0, 0, nullptr};

  source.m_noCells = CustomCell{nullptr, g_noBytes, 0, 0, nullptr};
  source.m_firstCell = nullptr;
  source.m_currentCell = &source.m_noCells;
  source.m_collapseBlock = nullptr;
  source.m_addressStack = nullptr;
  source.m_position = g_noBytes;
  source.m_addressCount = source.m_addressCapacity = 0;
  source.m_bitState = source.m_readMask = 0;
  source.m_bitByte = source.m_readByte = 0;
  source.m_overrun = false;
  source.m_truncatedLong = false;
  source.m_identities = nullptr;
  source.m_zeros = ZeroValues();
}

// The new cell is made and filled before the old content is discarded: data may lie in memory this
// storage owns, and a failing allocation leaves the old content as it was. Without data the cell
// is zeros (LoadFile reads its file into it afterwards).
void CIOStorage::Init(unsigned int size, const void* data, unsigned int usedSize) {
  CustomCell* cell = MakeCell(size, data == nullptr);
  if (data != nullptr) {
    std::memcpy(cell->buffer, data, size);
    cell->usedSize = usedSize;
  }
  Empty();
  m_firstCell = m_currentCell = cell;
  m_position = cell->buffer;
}

// Discards the whole content. Pending or half-read bits belong to that content and go with it.
void CIOStorage::Empty() {
  delete[] m_collapseBlock;
  m_collapseBlock = nullptr;
  delete[] m_addressStack;
  m_addressStack = nullptr;
  m_addressCount = m_addressCapacity = 0;
  delete m_identities;
  m_identities = nullptr;
  for (CustomCell* cell = m_firstCell; cell != nullptr;) {
    CustomCell* next = cell->next;
    FreeCell(cell);
    cell = next;
  }
  m_firstCell = m_currentCell = nullptr;
  m_position = nullptr;
  m_bitState = m_readMask = 0;
  m_bitByte = m_readByte = 0;
  m_overrun = false;
}

bool CIOStorage::NewBlock(CustomCell* previous, unsigned int size) {
  CustomCell* cell = MakeCell(size, true);
  // m_noCells is no part of the chain: a storage standing on it starts a chain of its own.
  if (previous != nullptr && previous != &m_noCells)
    previous->next = cell;
  else
    m_firstCell = cell;
  m_currentCell = cell;
  return true;
}

unsigned char* CIOStorage::Discarded() {
  // One per thread, as storages on different threads share nothing.
  static thread_local unsigned char place[24];
  return place;
}

bool CIOStorage::Grow(unsigned int n) {
  uint64_t size =
      std::min<uint64_t>(GrowthSize(m_currentCell->maxSize, n), RoomForNewCells(m_firstCell));
  if (size < n) return false;
  return NewBlock(m_currentCell, static_cast<unsigned int>(size));
}

void CIOStorage::AppendBytes(const void* data, std::size_t n) {
  // All or nothing: a text or block that the cells cannot take whole is not stored at all.
  std::size_t free = m_currentCell->maxSize - m_currentCell->usedSize;
  if (n > free && n - free > RoomForNewCells(m_firstCell)) return;
  const unsigned char* from = static_cast<const unsigned char*>(data);
  while (n > 0) {
    // Each new cell gets at least 1 byte while there is room, so this does not fail.
    if (m_currentCell->usedSize == m_currentCell->maxSize && !Grow(1)) return;
    CustomCell* cell = m_currentCell;
    std::size_t chunk = std::min<std::size_t>(n, cell->maxSize - cell->usedSize);
    unsigned char* to = cell->buffer + cell->usedSize;
    if (from != nullptr) {
      std::memcpy(to, from, chunk);
      from += chunk;
    } else {
      std::memset(to, 0, chunk);
    }
    cell->usedSize += static_cast<uint32_t>(chunk);
    n -= chunk;
    m_position = to + chunk - 1;
  }
}

void CIOStorage::CopyFrom(CIOStorage& source) {
  // The source's pending bits are part of what is copied, so they are completed before measuring.
  source.EndBits();
  unsigned int size = source.GetSize();
  void* block = source.Collapse(nullptr);
  Init(size, block, size);
}

CIOStorage& CIOStorage::LoadFile(const char* fileName) {
  TryLoadFile(fileName);
  return *this;
}

bool CIOStorage::TryLoadFile(const char* fileName) {
  // The file is open before the old content goes: the name may lie in this storage.
  unsigned int size = 0;
  detail::PlatformFile file = OpenForLoading(fileName, size);
  // A file that cannot be opened, like an empty one, leaves one 4096-byte cell of zeros.
  Init(size != 0 ? size : kDefaultCellSize, nullptr, 0);
  if (!file.IsOpen()) return false;
  if (size == 0) return true;
  // The cell is made of zeros, so a file that shrank since it was measured (or a failing read)
  // leaves zeros after what could be read.
  std::size_t got = 0;
  return detail::ReadFull(file.Get(), m_currentCell->buffer, size, got) && got == size;
}

CIOStorage& CIOStorage::LoadBuffer(const void* data, unsigned int size) {
  if (data == nullptr)
    Init(kDefaultCellSize, nullptr, 0);
  else
    Init(size, data, 0);
  return *this;
}

CIOStorage& CIOStorage::Clean() {
  Init(kDefaultCellSize, nullptr, 0);
  return *this;
}

bool CIOStorage::SaveCell(const CustomCell* cell, FILE* stream) {
  if (cell->usedSize == 0) return true;
  return std::fwrite(cell->buffer, 1, cell->usedSize, stream) == cell->usedSize;
}

bool CIOStorage::ExportToDisk(FILE* stream) {
  if (stream == nullptr) return false;
  EndBits();
  for (const CustomCell* cell = m_firstCell; cell != nullptr; cell = cell->next) {
    if (!SaveCell(cell, stream)) return false;
  }
  return true;
}

bool CIOStorage::ExportToDisk(const char* fileName, const char* mode) {
  if (fileName == nullptr) return false;
  detail::FileOpenMode openMode;
  if (!detail::StreamOpenMode(mode != nullptr ? mode : "wb", openMode)) return false;
  // A mode that empties the file ("w", "wb", "w+") writes a whole new content: it replaces the
  // old file only once it is complete and on the disk, so a failure or a crash never leaves a
  // save cut short. Appending, and the other modes, write where the file is.
  const bool wholeFile = openMode.truncate && !openMode.append && !openMode.exclusive;
  detail::ReplacingWriter replacing;
  detail::PlatformFile inPlace;
  if (wholeFile) {
    if (!replacing.Begin(fileName, openMode, true)) return false;
  } else {
    inPlace = detail::OpenFile(fileName, openMode);
    if (!inPlace.IsOpen()) return false;
  }
  const detail::NativeFile file = wholeFile ? replacing.Get() : inPlace.Get();
  EndBits();
  bool written = true;
  for (const CustomCell* cell = m_firstCell; cell != nullptr && written; cell = cell->next) {
    std::size_t done = 0;
    if (cell->usedSize != 0) written = detail::WriteAll(file, cell->buffer, cell->usedSize, done);
  }
  if (wholeFile) {
    if (written) return replacing.Commit();
    replacing.Abandon();
    return false;
  }
  // Some file systems report a failed write only at the close: it fails the export too.
  if (!inPlace.Close()) written = false;
  return written;
}

unsigned int CIOStorage::GetSize() const {
  // Summed wide; the cells never hold more than 32 bits can count (RoomForNewCells).
  uint64_t size = 0;
  for (const CustomCell* cell = m_firstCell; cell != nullptr; cell = cell->next)
    size += cell->usedSize;
  return static_cast<unsigned int>(size);
}

CIOStorage& CIOStorage::Padd() {
  EndBits();
  unsigned int size = GetSize();
  if (size >= 8) AppendBytes(nullptr, size - size % 8);
  return *this;
}

void* CIOStorage::Collapse(void* destination) {
  EndBits();
  unsigned int size = GetSize();
  unsigned char* block = static_cast<unsigned char*>(destination);
  if (block == nullptr) {
    delete[] m_collapseBlock;
    m_collapseBlock = nullptr;
    if (size == 0) return nullptr;
    m_collapseBlock = new unsigned char[size];
    block = m_collapseBlock;
  }
  unsigned char* to = block;
  for (const CustomCell* cell = m_firstCell; cell != nullptr; cell = cell->next) {
    if (cell->usedSize == 0) continue;
    std::memcpy(to, cell->buffer, cell->usedSize);
    to += cell->usedSize;
  }
  m_addressCount = 0;
  return block;
}

CIOStorage& CIOStorage::Reset(unsigned int offset) {
  m_overrun = false;
  if (offset < m_currentCell->maxSize) {
    m_currentCell->usedSize = offset;
    m_position = m_currentCell->buffer + offset;
  }
  return *this;
}

} // namespace VornCore
