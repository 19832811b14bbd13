// VORN_PRINTF_FORMAT(fmt, first): marks a function whose parameter fmt is a printf format and whose
// variable arguments start at parameter first, so that the compiler checks every call's arguments
// against its format. Defined, with the other compiler-specific forms, in VornCore/portability.h.
#pragma once

#include <VornCore/portability.h>
