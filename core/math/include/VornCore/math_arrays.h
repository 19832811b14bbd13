// The exported arrays of math and key values: Array<CUV>, Array<CVector3>, Array<CVector4>,
// Array<CMatrix4> and Array<KeyFloat> to Array<KeyScale>, instantiated once in the library.
//
// Elements are compared with the type's operator==, exactly, component by component (a NaN is
// never found, 0.0 equals -0.0), and copied by plain assignment. Slots made by growth are
// default-constructed: zero vectors, identity matrices, all-zero keys.
#pragma once

#include <VornCore/array.h>
#include <VornCore/export.h>
#include <VornCore/keys.h>
#include <VornCore/matrix.h>
#include <VornCore/vector.h>

namespace VornCore {

extern template class VORN_CORE_API Array<CUV>;
extern template class VORN_CORE_API Array<CVector3>;
extern template class VORN_CORE_API Array<CVector4>;
extern template class VORN_CORE_API Array<CMatrix4>;
extern template class VORN_CORE_API Array<KeyFloat>;
extern template class VORN_CORE_API Array<KeyVector3>;
extern template class VORN_CORE_API Array<KeyVector4>;
extern template class VORN_CORE_API Array<KeyQuat>;
extern template class VORN_CORE_API Array<KeyScale>;

} // namespace VornCore
