// Replaceable allocator for the library's objects.
//
// One process-wide pointer names the current CAllocator; until a host installs its own with
// SetAllocator, a built-in allocator over malloc/realloc/free serves every request. Classes that
// derive from CAllocateable (String, every Array<T>, UniqueID, CTime, CData and its heirs) are
// created and freed through the current allocator, single objects and arrays alike. Plain buffers
// that library objects own (string characters, element blocks of arrays of plain types, storage
// cells) come from the global heap instead.
//
// Unlike a standard allocator the interface is untyped and never throws: an allocator that cannot
// serve returns null, and `new` of a CAllocateable class then yields null without constructing.
// A block is always freed through whatever allocator is current at the time of the free, so install
// yours before the library creates objects and keep it alive until they are all gone.
//
// Threads: the current allocator is called from every thread that creates or frees such objects,
// so it must be safe to call from several threads at once (the built-in one is). Install it before
// other threads use the library: objects created before the switch would be freed through the new
// allocator.
#pragma once

#include <VornCore/export.h>

#include <cstddef>
#include <cstdint>

namespace VornCore {

class VORN_CORE_API CAllocator {
public:
  // A block of at least size bytes aligned as malloc aligns, or null.
  virtual void* Allocate(uint32_t size) = 0;
  // The same as Allocate; file, line and name come from the tagged `new` and are passed through.
  virtual void* AllocateTagged(uint32_t size, const char* file, int32_t line, const char* name) = 0;
  // As realloc: contents kept up to the smaller size; null on failure with the old block intact.
  virtual void* Reallocate(void* block, uint32_t size) = 0;
  // Gives back a block of this allocator; null is accepted and ignored. A delete expression of a
  // null pointer need not call operator delete at all, so Free(null) may never arrive from one:
  // an allocator that counts its calls must not expect it.
  virtual void Free(void* block) = 0;

protected:
  CAllocator() = default;
  CAllocator(const CAllocator&) = default;
  CAllocator& operator=(const CAllocator&) = default;
  // The library never destroys an allocator, so the destructor is not virtual and not public.
  ~CAllocator() = default;
};

// The current allocator; the default one is made current on first use, so never null.
VORN_CORE_API CAllocator* GetAllocator();
// Makes allocator current without copying it or taking ownership; always true.
VORN_CORE_API bool SetAllocator(CAllocator& allocator);

// Base that routes class-level new and delete to the current allocator. No data, no virtuals.
class VORN_CORE_API CAllocateable {
public:
  // noexcept: a null block makes the new-expression yield null instead of throwing.
  static void* operator new(std::size_t size) noexcept;
  static void* operator new[](std::size_t size) noexcept;
  static void* operator new(std::size_t size, const char* file, int line,
                            const char* name) noexcept;
  static void* operator new[](std::size_t size, const char* file, int line,
                              const char* name) noexcept;
  // Pass the block to Free unchanged. For a null pointer the compiler may skip the call.
  static void operator delete(void* block) noexcept;
  static void operator delete[](void* block) noexcept;
  // Called only when a constructor of a tagged new throws; the tag is ignored.
  static void operator delete(void* block, const char* file, int line, const char* name) noexcept;
  static void operator delete[](void* block, const char* file, int line, const char* name) noexcept;
};

} // namespace VornCore
