// The point and vector products are inline in <VornCore/matrix.h>. Callers built against headers
// in which they were out of line call them by their exported names, so the library emits one
// exported copy of each: these references make the compiler emit them, and the export mark of
// their declarations (VORN_CORE_INLINE_API) exports them. GCC for Windows exports an inline
// function only when keeping inline exports, which CMake turns on for this file alone.
#include <VornCore/matrix.h>

namespace VornCore {
namespace {

[[gnu::used]] CVector3& (CVector3::*const kPointProduct)(const CMatrix4&) = &CVector3::operator*=;
[[gnu::used]] CVector4& (CVector4::*const kVectorProduct)(const CMatrix4&) = &CVector4::operator*=;

} // namespace
} // namespace VornCore
