// Brackets for the explicit instantiation definitions of exported Array<T> types:
//
//   #include "base/array_instantiation.h"
//   VORN_ARRAY_INSTANTIATIONS_BEGIN
//   template class VORN_CORE_API Array<CVector3>;
//   VORN_ARRAY_INSTANTIATIONS_END
//
// The extern template declaration in the header already gave the instantiation default
// visibility; GCC then warns that the repeated attribute on the definition is ignored. Clang
// wants it there, so it stays and the warning is silenced for these lines only.
#pragma once

#define VORN_ARRAY_INSTANTIATIONS_BEGIN                                                            \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wattributes\"")
#define VORN_ARRAY_INSTANTIATIONS_END _Pragma("GCC diagnostic pop")
