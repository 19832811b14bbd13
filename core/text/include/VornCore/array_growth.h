// The one growth rule of the library's blocks, for Array<T>'s inline code and the library's own
// blocks alike: capacity 0, then 2, then doubling, held in a signed 32-bit count. Nothing here is
// for users.
#pragma once

#include <cstdint>

namespace VornCore::detail {

// The capacity after one growth step from current: 2 from none, else twice as many. False when
// doubling would pass INT32_MAX (past 2^30 slots); grown is then left alone.
constexpr bool NextCapacity(int32_t current, int32_t& grown) noexcept {
  if (current > INT32_MAX / 2) return false;
  grown = current == 0 ? 2 : current * 2;
  return true;
}

// The capacity that whole growth steps from current reach first at n or more; current itself when
// it already holds n. False when n cannot be reached; reached is then left alone.
constexpr bool CapacityReaching(int32_t current, int32_t n, int32_t& reached) noexcept {
  int32_t grown = current;
  while (grown < n) {
    if (!NextCapacity(grown, grown)) return false;
  }
  reached = grown;
  return true;
}

} // namespace VornCore::detail
