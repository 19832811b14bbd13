// The exported instantiations of Array<T> declared in <VornCore/math_arrays.h>.
#include <VornCore/math_arrays.h>

#include "base/array_instantiation.h"

namespace VornCore {

// These explicit instantiations compile every ordinary member of Array defined by this point, used
// or not, so each element type must be complete here and support whatever those members do with
// it.
VORN_ARRAY_INSTANTIATIONS_BEGIN
template class VORN_CORE_API Array<CUV>;
template class VORN_CORE_API Array<CVector3>;
template class VORN_CORE_API Array<CVector4>;
template class VORN_CORE_API Array<CMatrix4>;
template class VORN_CORE_API Array<KeyFloat>;
template class VORN_CORE_API Array<KeyVector3>;
template class VORN_CORE_API Array<KeyVector4>;
template class VORN_CORE_API Array<KeyQuat>;
template class VORN_CORE_API Array<KeyScale>;
VORN_ARRAY_INSTANTIATIONS_END

} // namespace VornCore
