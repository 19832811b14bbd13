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

VORN_CORE_EXTERN_TEMPLATE(Array<CUV>);
VORN_CORE_EXTERN_TEMPLATE(Array<CVector3>);
VORN_CORE_EXTERN_TEMPLATE(Array<CVector4>);
VORN_CORE_EXTERN_TEMPLATE(Array<CMatrix4>);
VORN_CORE_EXTERN_TEMPLATE(Array<KeyFloat>);
VORN_CORE_EXTERN_TEMPLATE(Array<KeyVector3>);
VORN_CORE_EXTERN_TEMPLATE(Array<KeyVector4>);
VORN_CORE_EXTERN_TEMPLATE(Array<KeyQuat>);
VORN_CORE_EXTERN_TEMPLATE(Array<KeyScale>);

} // namespace VornCore
