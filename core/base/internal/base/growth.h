// Growth steps of the library's raw blocks of trivially copyable elements, by the one rule of
// <VornCore/array_growth.h>. That rule is public, since Array<T> follows it in inline code, so
// these helpers serve only the layers that see the public headers (text and above).
#pragma once

#include <VornCore/array_growth.h>

#include <cstdint>
#include <cstring>
#include <new>

namespace VornCore::detail {

// One growth step of a raw block of trivially copyable elements, whose new block allocate makes
// (null for a refusal): the first size live elements are copied as bytes into it and the old block
// is released with delete[]. False leaves everything unchanged.
template <typename E, typename Allocate>
bool GrowRawBlockWith(E*& entries, int32_t& capacity, int32_t size, Allocate allocate) {
  int32_t grown = 0;
  if (!NextCapacity(capacity, grown)) return false;
  E* block = allocate(static_cast<std::size_t>(grown));
  if (block == nullptr) return false;
  if (size > 0) std::memcpy(block, entries, static_cast<std::size_t>(size) * sizeof(E));
  delete[] entries;
  entries = block;
  capacity = grown;
  return true;
}

// A growth step from new[]: heap exhaustion raises std::bad_alloc, with nothing changed.
template <typename E> bool GrowRawBlock(E*& entries, int32_t& capacity, int32_t size) {
  return GrowRawBlockWith(entries, capacity, size, [](std::size_t count) { return new E[count]; });
}

// A growth step that reports a refused block as false instead of throwing.
template <typename E> bool TryGrowRawBlock(E*& entries, int32_t& capacity, int32_t size) noexcept {
  return GrowRawBlockWith(entries, capacity, size,
                          [](std::size_t count) { return new (std::nothrow) E[count]; });
}

// Grows by whole steps until the block holds n elements. False (nothing lost, the steps already
// taken kept) when n cannot be reached.
template <typename E> bool GrowRawBlockTo(E*& entries, int32_t& capacity, int32_t size, int32_t n) {
  while (n > capacity) {
    if (!GrowRawBlock(entries, capacity, size)) return false;
  }
  return true;
}

// Makes the block a copy of the count elements at from, growing it by whole steps as needed.
// False, with the elements left as they were, when count cannot be reached.
template <typename E>
bool AssignRawBlock(E*& entries, int32_t& capacity, int32_t& size, const E* from, int32_t count) {
  if (!GrowRawBlockTo(entries, capacity, size, count)) return false;
  size = count;
  if (count > 0) std::memcpy(entries, from, static_cast<std::size_t>(count) * sizeof(E));
  return true;
}

} // namespace VornCore::detail
