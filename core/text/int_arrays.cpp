/*
 * Grows, copies, searches, edits and sorts the raw blocks behind CArrayInt and CArrayByte. The
 * entries, capacity and size members change in step, and most allocation goes through detail
 * helpers that work on these three directly. The inline Add fills a free slot itself and reaches
 * AddGrowing only when the block is full. Mutators check their arguments and obtain room before
 * they touch size, so a refused call leaves the live elements as they were.
 */
#include <VornCore/array.h>
#include <VornCore/int_arrays.h>

#include "base/growth.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace VornCore {
namespace {

// Computes in 64 bits and caps the result: 536870912 slots of 4 bytes already make 2147483648,
// which an int cannot hold, so 2147483647 is returned.
int UsedRam(int32_t capacity, std::size_t elementSize, std::size_t objectSize) {
  const uint64_t used = uint64_t{static_cast<uint32_t>(capacity)} * elementSize + objectSize;
  return used > INT32_MAX ? INT32_MAX : static_cast<int>(used);
}

} // namespace

// CArrayInt ---------------------------------------------------------------------------------------

CArrayInt::CArrayInt(const CArrayInt& other) : CArrayInt() { *this = other; }

CArrayInt::~CArrayInt() { delete[] entries; }

CArrayInt& CArrayInt::operator=(const CArrayInt& other) {
  if (this != &other) detail::AssignRawBlock(entries, capacity, size, other.entries, other.size);
  return *this;
}

int CArrayInt::GetUsedRam() const { return UsedRam(capacity, sizeof *entries, sizeof *this); }

bool CArrayInt::Resize() { return detail::GrowRawBlock(entries, capacity, size); }

// A smaller n just cuts the live range. When growth fails, size keeps its old value and never
// exceeds the capacity.
void CArrayInt::ForceNewSize(int n) {
  if (n < 0 || !detail::GrowRawBlockTo(entries, capacity, size, n)) return;
  size = n;
}

void CArrayInt::AddGrowing(unsigned int value) {
  if (Resize()) entries[size++] = value;
}

void CArrayInt::AddUnique(unsigned int value) {
  if (Find(value) < 0) Add(value);
}

// An index equal to size appends. Room is made first because the shift writes to entries[size].
void CArrayInt::InsertWithOrder(unsigned int value, int index) {
  if (index < 0 || index > size) return;
  if (size == capacity && !Resize()) return;
  // Runs from the top down so that each slot is read before it is overwritten: inserting 6 at 1
  // into 5, 7, 9 moves 9, then 7, and gives 5, 6, 7, 9.
  for (int32_t j = size; j > index; --j) entries[j] = entries[j - 1];
  entries[index] = value;
  ++size;
}

// Costs one move but changes the order: deleting 8 from 4, 8, 6, 2 leaves 4, 2, 6.
bool CArrayInt::Delete(unsigned int value) {
  const int found = Find(value);
  if (found < 0) return false;
  --size;
  if (found != size) entries[found] = entries[size];
  return true;
}

bool CArrayInt::DeleteWithOrder(unsigned int value) {
  const int found = Find(value);
  if (found < 0) return false;
  DeleteIndexWithOrder(found);
  return true;
}

void CArrayInt::DeleteIndex(int index) {
  if (index < 0 || index >= size) return;
  --size;
  if (index != size) entries[index] = entries[size];
}

void CArrayInt::DeleteIndexWithOrder(int index) {
  if (index < 0 || index >= size) return;
  for (int32_t j = index; j < size - 1; ++j) entries[j] = entries[j + 1];
  --size;
}

void CArrayInt::DeleteLastEntry() {
  if (size != 0) --size;
}

// Linear scan from the front, so among duplicates the lowest position wins; the deletions by value
// rely on that.
int CArrayInt::Find(unsigned int value) const {
  for (int32_t i = 0; i < size; ++i) {
    if (entries[i] == value) return i;
  }
  return -1;
}

bool CArrayInt::Contains(unsigned int value, int* index) const {
  const int found = Find(value);
  if (found < 0) return false;
  if (index != nullptr) *index = found;
  return true;
}

void CArrayInt::Sort(int (*compare)(unsigned int, unsigned int)) {
  // Fewer than two elements need no sorting, and leaving here also keeps a null block away from
  // qsort.
  if (compare == nullptr || size < 2) return;
  // The context Array<unsigned int>::Sort uses: saved and restored, so that a comparison may
  // itself sort another array.
  const detail::SortContext<unsigned int> context(compare);
  std::qsort(entries, static_cast<std::size_t>(size), sizeof *entries,
             &detail::CompareSlots<unsigned int>);
}

void CArrayInt::Empty() {
  delete[] entries;
  entries = nullptr;
  capacity = 0;
  size = 0;
}

// CArrayByte --------------------------------------------------------------------------------------

CArrayByte::CArrayByte(const CArrayByte& other) : CArrayByte() { *this = other; }

CArrayByte::~CArrayByte() { delete[] entries; }

CArrayByte& CArrayByte::operator=(const CArrayByte& other) {
  if (this != &other) detail::AssignRawBlock(entries, capacity, size, other.entries, other.size);
  return *this;
}

int CArrayByte::GetUsedRam() const { return UsedRam(capacity, 1, sizeof *this); }

bool CArrayByte::Resize() { return detail::GrowRawBlock(entries, capacity, size); }

void CArrayByte::ForceNewSize(int n) {
  if (n < 0 || !detail::GrowRawBlockTo(entries, capacity, size, n)) return;
  size = n;
}

void CArrayByte::AddGrowing(char byte) {
  if (Resize()) entries[size++] = byte;
}

void CArrayByte::Add(const char* bytes, int count) {
  // A negative count, or one that would carry the size past 2^31 - 1, adds nothing.
  if (count <= 0 || bytes == nullptr || count > INT32_MAX - size) return;
  // With size 3 and capacity 4, adding 6 bytes gives n = 9, and doubling goes through 8 to 16.
  const int32_t at = size;
  const int32_t n = at + count;
  if (n <= capacity) {
    // The run may lie in this block, even across the slots it is copied to.
    std::memmove(entries + at, bytes, static_cast<std::size_t>(count));
    size = n;
    return;
  }
  // The capacity that the doubling steps reach, made as one block. Both copies go in before the
  // old block is released, so bytes may point into it.
  int32_t grown = 0;
  if (!detail::CapacityReaching(capacity, n, grown)) return;
  // No member has changed yet, so if new throws, the array is still intact.
  char* block = new char[static_cast<std::size_t>(grown)];
  if (at != 0) std::memcpy(block, entries, static_cast<std::size_t>(at));
  std::memcpy(block + at, bytes, static_cast<std::size_t>(count));
  delete[] entries;
  entries = block;
  capacity = grown;
  size = n;
}

void CArrayByte::DeleteIndex(int index) {
  if (index < 0 || index >= size) return;
  std::memmove(entries + index, entries + index + 1, static_cast<std::size_t>(size - index - 1));
  --size;
}

void CArrayByte::DeleteRange(int count, int start) {
  if (count > size) count = size;
  if (count <= 0 || start < 0 || start >= size) return;
  // A run reaching past the end is cut there instead of moving a negative number of bytes.
  if (count > size - start) count = size - start;
  // The ranges may overlap, hence memmove. With size 10, start 7 and count 5, count becomes 3,
  // nothing moves and the size drops to 7.
  std::memmove(entries + start, entries + start + count,
               static_cast<std::size_t>(size - count - start));
  size -= count;
}

void CArrayByte::DeleteLastEntry() {
  if (size != 0) --size;
}

void CArrayByte::Empty() {
  delete[] entries;
  entries = nullptr;
  capacity = 0;
  size = 0;
}

bool CArrayByte::CheckChunk(const String& tag, int offset) const {
  const uint32_t length = tag.Length();
  // The sum is taken in 64 bits so that a large offset cannot wrap. With size 10, a tag of 4 fits
  // at offset 6 but not at 7.
  if (offset < 0 || int64_t{size} < int64_t{offset} + length) return false;
  if (length == 0) return true;
  return std::memcmp(entries + offset, tag.Get(), length) == 0;
}

} // namespace VornCore
