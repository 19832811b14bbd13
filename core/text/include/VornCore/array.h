// Array<T>: the library's growable array, one contiguous block of slots of which the first
// Size() hold the live elements.
//
// How it differs from std::vector:
// - Capacity 0, then 2, then doubling; memory goes back only through Empty() or the destructor.
// - The block is made with the array form of new for T, so every slot always holds an object:
//   class types are default-constructed, scalars are left uninitialised. Removing an element never
//   destroys it; its slot keeps the old value until overwritten, the block is replaced, Empty()
//   or the destructor. Elements are copied by T's assignment (growth, shifts, assignment).
// - Element blocks of CAllocateable types (String, ...) come from the current allocator through
//   T's own operator new[]; all others from the global heap. The Array object itself derives from
//   CAllocateable, so `new Array<T>` always goes through the current allocator.
// - Two ways to remove: Delete/DeleteIndex fill the hole with the last element (order changes);
//   the ...WithOrder forms shift the later elements down. InsertWithOrder puts a value at a
//   position (not a sort key) and shifts the rest up.
// - Equality, AddUnique, Find, Contains and Delete use T's operator== (for String: ASCII case
//   ignored; for float/double: exact, so NaN is never found).
// - operator[] checks its index and stops at a breakpoint trap when it is out of range; GetEntry
//   and GetEntries do no check at all.
// - A growth step that cannot get a block (a CAllocateable element type whose allocator returns
//   null) leaves the array as it was: the adding operations then simply do not add.
// - Mutators return the array itself for chaining. Pointers and references into the block are
//   valid only until the next growth, Empty() or destruction.
// - Threads, as with std::vector: separate arrays on separate threads share nothing (Sort keeps
//   its comparison per thread); one array may be read by several threads at once, but one used by
//   two threads while either changes it needs the caller's lock.
//
// Exported instantiations, 20 in all, each declared by an extern template beside its element
// type: unsigned char, bool, int, unsigned int, float, double, void* and String at the end of this
// header; CUV, CVector3, CVector4, CMatrix4, KeyFloat, KeyVector3, KeyVector4, KeyQuat and KeyScale
// in <VornCore/math_arrays.h>; UniqueID in <VornCore/unique_id.h>; CData* in <VornCore/data.h>;
// CProfiler* in <VornCore/profiler.h>. Include that header to use the library's copy. Any other
// element type is instantiated by the user's own code from the definitions below.
#pragma once

#include <VornCore/allocator.h>
#include <VornCore/array_growth.h>
#include <VornCore/export.h>
#include <VornCore/string.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace VornCore {

// Array<T>::operator[] with an index out of range: a breakpoint trap (SIGTRAP), then abort().
[[noreturn]] VORN_CORE_API void ArrayIndexTrap(int index, int size) noexcept;

namespace detail {

// qsort passes no context to its comparison, so the caller's function waits here for the length
// of one Sort. One per thread and element type; a nested Sort saves and restores it.
template <typename T> struct SortContext {
  using Compare = int (*)(T, T);
  static thread_local Compare compare;

  explicit SortContext(Compare current) noexcept : saved(compare) { compare = current; }
  ~SortContext() { compare = saved; }
  SortContext(const SortContext&) = delete;
  SortContext& operator=(const SortContext&) = delete;

  Compare saved;
};

template <typename T>
thread_local typename SortContext<T>::Compare SortContext<T>::compare = nullptr;

template <typename T> int CompareSlots(const void* a, const void* b) {
  return SortContext<T>::compare(*static_cast<const T*>(a), *static_cast<const T*>(b));
}

template <typename T> int CompareSlotPointers(const void* a, const void* b) {
  return SortContext<T>::compare(**static_cast<T* const*>(a), **static_cast<T* const*>(b));
}

} // namespace detail

template <typename T> class Array : public CAllocateable {
public:
  Array() noexcept : capacity(0), size(0), entries(nullptr) {}
  // An empty array assigned from other: the smallest capacity of 2, 4, 8, ... that holds it.
  Array(const Array<T>& other);
  // Takes other's block, capacity and size; other is left empty (capacity 0, no block). No
  // element is copied or moved, so pointers into the block stay valid and now point into this
  // array.
  Array(Array<T>&& other) noexcept;
  virtual ~Array();

  // Grows as needed (the capacity never shrinks) and copies other's live elements; when the
  // growth cannot be had, nothing is copied.
  Array<T>& operator=(const Array<T>& other);
  // Releases this array's block and takes other's, as the move constructor does; other is left
  // empty. Moving an array to itself changes nothing.
  Array<T>& operator=(Array<T>&& other) noexcept;
  // Element-wise equality over this array's size. An empty array equals every array, and an
  // array equals a longer one that begins with the same elements; one that holds fewer elements
  // than this array is unequal.
  bool operator==(const Array<T>& other);

  T& operator[](int index) const {
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(size)) {
      ArrayIndexTrap(index, size);
    }
    return entries[index];
  }
  // No check: index from 0 to Size() - 1.
  T& GetEntry(int index) const { return entries[index]; }
  T* GetEntries() const { return entries; }
  int Size() const { return size; }
  int SizeMax() const { return capacity; }
  // SizeMax() * sizeof(T) + sizeof(Array<T>): the whole block, not what the elements own.
  int GetUsedRam() const;

  // The live elements as a range, for range-for and the standard algorithms. An empty array with
  // no block gives two null pointers, an empty range. Valid as long as pointers into the block.
  T* begin() { return entries; }
  T* end() { return entries + size; }
  const T* begin() const { return entries; }
  const T* end() const { return entries + size; }

  Array<T>& Add(const T& value) {
    const int32_t n = size;
    if (n < capacity) {
      entries[n] = value;
      size = n + 1;
      return *this;
    }
    return AddGrowing(value);
  }
  // Adds value only when no equal element is present.
  Array<T>& AddUnique(const T& value);
  // Puts value at index (0 to Size(); Size() appends), shifting the later elements up. Another
  // index is ignored.
  Array<T>& InsertWithOrder(const T& value, int index);
  // Remove the first element equal to value; false when there is none.
  bool Delete(const T& value);
  bool DeleteWithOrder(const T& value);
  // Remove the element at index (0 to Size() - 1; another index is ignored).
  void DeleteIndex(int index);
  void DeleteIndexWithOrder(int index);
  void DeleteLastEntry();
  // Lowest position of an element equal to value, or -1.
  int Find(const T& value) const;
  // Whether value is present; its lowest position goes to *index when found and index is set.
  bool Contains(const T& value, int* index) const;
  // Size 0; block and slots stay.
  Array<T>& Clear();
  // Releases the block: capacity 0, size 0, no block.
  Array<T>& Empty();
  // Size n, growing first as needed; new live slots keep whatever they held. A negative n, or a
  // size whose growth cannot be had, leaves the size as it was.
  Array<T>& ForceNewSize(int n);
  // Sorts the live elements, not stably. compare returns a negative number when its first
  // argument belongs before the second, 0 when they rank alike, a positive number otherwise.
  // Trivially copyable elements are sorted in place by qsort; others through a qsort of pointers
  // to them, then moved into place, so that no object is ever moved as raw bytes.
  void Sort(int (*compare)(T, T));

protected:
  int32_t capacity; // slots in the block
  int32_t size;     // live elements, slots 0 to size - 1
  T* entries;       // the block; null exactly while capacity is 0

private:
  // One growth step: 2 slots from none, else twice as many. False leaves the array unchanged.
  bool Resize();
  Array<T>& AddGrowing(const T& value);
  // Whether p points into this array's block (growth would release it).
  bool InBlock(const T* p) const;
};

// Definitions. They are out of class and not inline: the exported instantiations are compiled
// once into the library, and any other element type is instantiated from them where it is used.

template <typename T> Array<T>::Array(const Array<T>& other) : Array() { *this = other; }

template <typename T>
Array<T>::Array(Array<T>&& other) noexcept
    : capacity(other.capacity), size(other.size), entries(other.entries) {
  other.capacity = 0;
  other.size = 0;
  other.entries = nullptr;
}

template <typename T> Array<T>::~Array() { delete[] entries; }

template <typename T> Array<T>& Array<T>::operator=(Array<T>&& other) noexcept {
  if (this == &other) return *this;
  delete[] entries;
  capacity = other.capacity;
  size = other.size;
  entries = other.entries;
  other.capacity = 0;
  other.size = 0;
  other.entries = nullptr;
  return *this;
}

template <typename T> Array<T>& Array<T>::operator=(const Array<T>& other) {
  if (this == &other) return *this;
  while (other.size > capacity) {
    if (!Resize()) return *this;
  }
  size = other.size;
  std::copy(other.entries, other.entries + other.size, entries);
  return *this;
}

template <typename T> bool Array<T>::operator==(const Array<T>& other) {
  if (other.size < size) return false;
  for (int32_t i = 0; i < size; ++i) {
    if (!(entries[i] == other.entries[i])) return false;
  }
  return true;
}

template <typename T> int Array<T>::GetUsedRam() const {
  const uint64_t used = uint64_t{static_cast<uint32_t>(capacity)} * sizeof(T) + sizeof(Array<T>);
  return used > INT32_MAX ? INT32_MAX : static_cast<int>(used);
}

template <typename T> bool Array<T>::Resize() {
  int32_t grown = 0;
  if (!detail::NextCapacity(capacity, grown)) return false;
  // A CAllocateable T has a non-throwing operator new[]: a refused block arrives as null. The
  // block is owned until it is taken, so an assignment that throws (a String copy that finds the
  // heap exhausted) gives it back and leaves the array as it was.
  // The count is named first: GCC 12 warns of a sign change inside new T[...] for a one-byte T
  // when the cast stands in the brackets.
  const std::size_t count = static_cast<std::size_t>(grown);
  std::unique_ptr<T[]> block(new T[count]);
  if (block == nullptr) return false;
  std::copy(entries, entries + size, block.get());
  delete[] entries;
  entries = block.release();
  capacity = grown;
  return true;
}

template <typename T> bool Array<T>::InBlock(const T* p) const {
  // std::less gives a total order over pointers, unlike < on unrelated addresses.
  return entries != nullptr && !std::less<const T*>()(p, entries) &&
         std::less<const T*>()(p, entries + capacity);
}

// GCC 12 and later, inlining this into a caller, takes value for a slot of the block that Resize
// releases: InBlock is what rules that out, which the warning cannot follow.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
template <typename T> Array<T>& Array<T>::AddGrowing(const T& value) {
  if (InBlock(&value)) {
    // value is one of our own slots: copy it before growth releases the block.
    const T kept(value); // NOLINT(performance-unnecessary-copy-initialization)
    if (Resize()) entries[size++] = kept;
    return *this;
  }
  if (Resize()) entries[size++] = value;
  return *this;
}
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif

template <typename T> Array<T>& Array<T>::AddUnique(const T& value) {
  if (Find(value) >= 0) return *this;
  return Add(value);
}

template <typename T> Array<T>& Array<T>::InsertWithOrder(const T& value, int index) {
  if (index < 0 || index > size) return *this;
  if (InBlock(&value)) {
    // The shift (or growth) below would change or release the slot value lies in.
    const T kept(value); // NOLINT(performance-unnecessary-copy-initialization)
    return InsertWithOrder(kept, index);
  }
  if (size == capacity && !Resize()) return *this;
  for (int32_t j = size; j > index; --j) entries[j] = entries[j - 1];
  entries[index] = value;
  ++size;
  return *this;
}

template <typename T> bool Array<T>::Delete(const T& value) {
  const int found = Find(value);
  if (found < 0) return false;
  --size;
  if (found != size) entries[found] = entries[size];
  return true;
}

template <typename T> bool Array<T>::DeleteWithOrder(const T& value) {
  const int found = Find(value);
  if (found < 0) return false;
  for (int32_t j = found; j < size - 1; ++j) entries[j] = entries[j + 1];
  --size;
  return true;
}

template <typename T> void Array<T>::DeleteIndex(int index) {
  if (index < 0 || index >= size) return;
  --size;
  if (index != size) entries[index] = entries[size];
}

template <typename T> void Array<T>::DeleteIndexWithOrder(int index) {
  if (index < 0 || index >= size) return;
  for (int32_t j = index; j < size - 1; ++j) entries[j] = entries[j + 1];
  --size;
}

template <typename T> void Array<T>::DeleteLastEntry() {
  if (size != 0) --size;
}

template <typename T> int Array<T>::Find(const T& value) const {
  for (int32_t i = 0; i < size; ++i) {
    if (entries[i] == value) return i;
  }
  return -1;
}

template <typename T> bool Array<T>::Contains(const T& value, int* index) const {
  const int found = Find(value);
  if (found < 0) return false;
  if (index != nullptr) *index = found;
  return true;
}

template <typename T> Array<T>& Array<T>::Clear() {
  size = 0;
  return *this;
}

template <typename T> Array<T>& Array<T>::Empty() {
  delete[] entries;
  entries = nullptr;
  capacity = 0;
  size = 0;
  return *this;
}

template <typename T> Array<T>& Array<T>::ForceNewSize(int n) {
  if (n < 0) return *this;
  while (n > capacity) {
    if (!Resize()) return *this;
  }
  size = n;
  return *this;
}

template <typename T> void Array<T>::Sort(int (*compare)(T, T)) {
  if (compare == nullptr || size < 2) return;
  const detail::SortContext<T> context(compare);
  const auto count = static_cast<std::size_t>(size);
  if constexpr (std::is_trivially_copyable_v<T>) {
    std::qsort(entries, count, sizeof(T), &detail::CompareSlots<T>);
  } else {
    std::unique_ptr<T*[]> order(new T*[count]);
    for (std::size_t i = 0; i < count; ++i) order[i] = entries + i;
    std::qsort(order.get(), count, sizeof(T*), &detail::CompareSlotPointers<T>);
    // order[k] names the element that belongs at k: follow each cycle of the permutation with
    // one element held aside; a placed position is marked by a null entry.
    for (std::size_t k = 0; k < count; ++k) {
      if (order[k] == nullptr) continue;
      if (order[k] == entries + k) {
        order[k] = nullptr;
        continue;
      }
      T held(std::move(entries[k]));
      std::size_t j = k;
      for (;;) {
        const auto from = static_cast<std::size_t>(order[j] - entries);
        order[j] = nullptr;
        if (from == k) {
          entries[j] = std::move(held);
          break;
        }
        entries[j] = std::move(entries[from]);
        j = from;
      }
    }
  }
}

// Exported instantiations. Another element type of the library is exported the same way: an
// extern template line beside that type's header (after including this one), and the matching
// `template class VORN_CORE_API Array<X>;` in one .cpp of the library, placed between
// VORN_ARRAY_INSTANTIATIONS_BEGIN and VORN_ARRAY_INSTANTIATIONS_END of
// "base/array_instantiation.h".
//
// VORN_CORE_EXTERN_TEMPLATE(Array<X>) is that extern template line. MinGW's GCC exports only the
// out-of-line members of an instantiation from a DLL, yet leaves the inline ones to the DLL in a
// caller that sees the extern declaration: there a caller outside the library makes its own copy of
// the type instead, and the DLL's instantiation serves the callers of other compilers.
#if defined(_WIN32) && defined(__GNUC__) && !defined(VornCore_EXPORTS)
#define VORN_CORE_EXTERN_TEMPLATE(...)
#else
#define VORN_CORE_EXTERN_TEMPLATE(...) extern template class VORN_CORE_API __VA_ARGS__
#endif
VORN_CORE_EXTERN_TEMPLATE(Array<unsigned char>);
VORN_CORE_EXTERN_TEMPLATE(Array<bool>);
VORN_CORE_EXTERN_TEMPLATE(Array<int>);
VORN_CORE_EXTERN_TEMPLATE(Array<unsigned int>);
VORN_CORE_EXTERN_TEMPLATE(Array<float>);
VORN_CORE_EXTERN_TEMPLATE(Array<double>);
VORN_CORE_EXTERN_TEMPLATE(Array<void*>);
VORN_CORE_EXTERN_TEMPLATE(Array<String>);

} // namespace VornCore
