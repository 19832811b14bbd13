// VORN_PRINTF_FORMAT(fmt, first): marks a function whose parameter fmt is a printf format and whose
// variable arguments start at parameter first (both counted from 1, the object of a member function
// being parameter 1), so that the compiler checks every call's arguments against its format.
#pragma once

#if defined(__MINGW32__)
// The library formats with MinGW's C99 printf (libstdc++ selects it), not with the system's
// msvcrt one: %zu, %lld and %hhd are checked as C99 has them.
#define VORN_PRINTF_FORMAT(fmt, first) __attribute__((format(gnu_printf, fmt, first)))
#elif defined(__GNUC__)
#define VORN_PRINTF_FORMAT(fmt, first) __attribute__((format(printf, fmt, first)))
#else
#define VORN_PRINTF_FORMAT(fmt, first)
#endif
