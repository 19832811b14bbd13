// The exported instantiations of Array<T> declared at the end of <VornCore/array.h>.
#include <VornCore/array.h>
#include <VornCore/string.h>

#include "base/array_instantiation.h"

namespace VornCore {

VORN_ARRAY_INSTANTIATIONS_BEGIN
template class VORN_CORE_API Array<unsigned char>;
template class VORN_CORE_API Array<bool>;
template class VORN_CORE_API Array<int>;
template class VORN_CORE_API Array<unsigned int>;
template class VORN_CORE_API Array<float>;
template class VORN_CORE_API Array<double>;
template class VORN_CORE_API Array<void*>;
template class VORN_CORE_API Array<String>;
VORN_ARRAY_INSTANTIATIONS_END

} // namespace VornCore
