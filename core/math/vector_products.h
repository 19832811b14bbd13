// The dot and cross products of CVector3, inline for the library's own geometry: the exported
// Dot and Cross of <VornCore/vector.h> are these, but a call to an exported function from inside
// the library goes through the symbol table and is never inlined. Private to the library.
#pragma once

#include <VornCore/vector.h>

namespace VornCore::detail {

// ((a.x * b.x + a.y * b.y) + a.z * b.z), every step rounded to float (no contraction here).
inline float DotProduct(const CVector3& a, const CVector3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline CVector3 CrossProduct(const CVector3& a, const CVector3& b) {
  return CVector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

} // namespace VornCore::detail
