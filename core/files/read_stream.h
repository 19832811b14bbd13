// Opening a file by name as every existence test and reader of the library does.
#pragma once

#include <cstdio>

namespace VornCore::detail {

// std::fopen(name, mode), except that a directory is refused (null, errno EISDIR): the C library
// on POSIX opens a directory for reading although no read of it can succeed, and a directory is
// never a file to the library. A null or empty name gives null.
std::FILE* OpenFileStream(const char* name, const char* mode);

} // namespace VornCore::detail
