// VORN_PRINTF_FORMAT(fmt, first): marks a function whose parameter fmt is a printf format and whose
// variable arguments start at parameter first (both counted from 1, the object of a member function
// being parameter 1), so that the compiler checks every call's arguments against its format.
#pragma once

#if defined(__GNUC__)
#define VORN_PRINTF_FORMAT(fmt, first) __attribute__((format(printf, fmt, first)))
#else
#define VORN_PRINTF_FORMAT(fmt, first)
#endif
