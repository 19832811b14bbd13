// CArrayInt and CArrayByte: two plain growable arrays of raw values, unsigned 32-bit integers
// and bytes.
//
// They share Array<T>'s layout (capacity, size, entries) and growth rule (capacity 0, then 2,
// then doubling; memory goes back only through Empty() or the destructor), but differ from it:
// - No CAllocateable base: the objects and their blocks come from the global heap.
// - Contents are raw memory, copied and moved as bytes. New slots are never initialised, and
//   removed elements leave their old values beyond the size.
// - No range test anywhere, not even in operator[]; mutators return nothing.
// - CArrayByte is a byte buffer for chunked data: it appends and removes runs of bytes and tests
//   whether enough bytes are stored or a tag stands at a position. Its DeleteIndex keeps the
//   order of the bytes (unlike CArrayInt::DeleteIndex) and ignores a position outside the array.
//
// Indices and counts outside the limits that callers keep (see each member) get a defined result:
// the mutators ignore them, so a bad index never writes outside the block.
//
// Threads, as with std::vector: separate arrays share nothing; one array may be read by several
// threads at once, but a change needs it to itself.
#pragma once

#include <VornCore/export.h>
#include <VornCore/string.h>

#include <cstdint>

namespace VornCore {

class VORN_CORE_API CArrayInt {
public:
  CArrayInt() noexcept : capacity(0), size(0), entries(nullptr) {}
  CArrayInt(const CArrayInt& other);
  virtual ~CArrayInt();
  // Grows as needed (never shrinks) and copies other's live elements as one block.
  CArrayInt& operator=(const CArrayInt& other);

  // No range test: index from 0 to Size() - 1.
  unsigned int& operator[](int index) const { return entries[index]; }
  unsigned int& GetEntry(int index) const { return entries[index]; }
  unsigned int* GetEntries() const { return entries; }
  int Size() const { return size; }
  int SizeMax() const { return capacity; }
  // SizeMax() * 4 + the size of the array object.
  int GetUsedRam() const;

  // The live elements as a range (two null pointers while there is no block).
  unsigned int* begin() { return entries; }
  unsigned int* end() { return entries + size; }
  const unsigned int* begin() const { return entries; }
  const unsigned int* end() const { return entries + size; }

  // Size n (n >= 0), growing first as needed; new live slots hold whatever they held.
  void ForceNewSize(int n);
  void Add(unsigned int value) {
    if (size < capacity) {
      entries[size++] = value;
      return;
    }
    AddGrowing(value);
  }
  // Adds value only when no element equals it.
  void AddUnique(unsigned int value);
  // Puts value at index (0 to Size()) and shifts the later elements up.
  void InsertWithOrder(unsigned int value, int index);
  // Remove the first element equal to value; false when there is none.
  bool Delete(unsigned int value);
  bool DeleteWithOrder(unsigned int value);
  // Remove the element at index (0 to Size() - 1): the last element fills the hole, or the later
  // elements shift down.
  void DeleteIndex(int index);
  void DeleteIndexWithOrder(int index);
  void DeleteLastEntry();
  // Lowest position of value, or -1.
  int Find(unsigned int value) const;
  // Whether value is present; its lowest position goes to *index when found and index is set.
  bool Contains(unsigned int value, int* index) const;
  // Sorts the live elements with qsort, not stably. compare returns a negative number when its
  // first argument belongs before the second, 0 when they rank alike, a positive number otherwise.
  void Sort(int (*compare)(unsigned int, unsigned int));
  // Size 0; the block stays.
  void Clear() { size = 0; }
  // Releases the block: capacity 0, size 0, no block.
  void Empty();

protected:
  // One growth step: 2 slots from none, else twice as many. False leaves the array unchanged.
  bool Resize();

  int32_t capacity;      // slots in the block
  int32_t size;          // live elements
  unsigned int* entries; // the block; null exactly while capacity is 0

private:
  void AddGrowing(unsigned int value);
};

class VORN_CORE_API CArrayByte {
public:
  CArrayByte() noexcept : capacity(0), size(0), entries(nullptr) {}
  CArrayByte(const CArrayByte& other);
  virtual ~CArrayByte();
  CArrayByte& operator=(const CArrayByte& other);

  // No range test: index from 0 to Size() - 1.
  char& operator[](int index) const { return entries[index]; }
  char& GetEntry(int index) const { return entries[index]; }
  char* GetEntries() const { return entries; }
  int Size() const { return size; }
  int SizeMax() const { return capacity; }
  // SizeMax() + the size of the array object.
  int GetUsedRam() const;

  // The live bytes as a range (two null pointers while there is no block).
  char* begin() { return entries; }
  char* end() { return entries + size; }
  const char* begin() const { return entries; }
  const char* end() const { return entries + size; }

  void ForceNewSize(int n);
  void Add(char byte) {
    if (size < capacity) {
      entries[size++] = byte;
      return;
    }
    AddGrowing(byte);
  }
  // Appends count bytes (count >= 0). They may lie inside this array: they are copied before
  // growth releases the old block.
  void Add(const char* bytes, int count);
  // Removes the byte at index, keeping the order of the rest; an index outside the array is
  // ignored.
  void DeleteIndex(int index);
  // Removes count bytes from position start. count is first limited to Size(); a run reaching
  // past the end stops at the end.
  void DeleteRange(int count, int start);
  void DeleteLastEntry();
  void Clear() { size = 0; }
  void Empty();

  // Whether at least count bytes are stored.
  bool CheckStroredSize(int count) const { return size >= count; }
  // Whether the bytes from offset on spell tag exactly (case matters). An empty tag is found at
  // any offset up to Size().
  bool CheckChunk(const String& tag, int offset) const;

protected:
  bool Resize();

  int32_t capacity;
  int32_t size;
  char* entries;

private:
  void AddGrowing(char byte);
};

} // namespace VornCore
