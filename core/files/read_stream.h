// Opening a file by name as every existence test and reader of the library does, and reading
// an unbuffered stream block by block.
#pragma once

#include <cstddef>
#include <cstdio>

namespace VornCore::detail {

// std::fopen(name, mode), except that a directory is refused (null, errno EISDIR): the C library
// on POSIX opens a directory for reading although no read of it can succeed, and a directory is
// never a file to the library. A null or empty name gives null.
std::FILE* OpenFileStream(const char* name, const char* mode);

// One read of up to size bytes from the stream's file, of what it has ready: from a pipe or a
// terminal that may be fewer bytes than asked for, but it does not wait for more once some have
// arrived. 0 at the end of the file or on an error. The stream must be unbuffered (_IONBF), so
// that it holds no bytes of its own ahead of the file's position.
size_t ReadAvailable(std::FILE* stream, void* buffer, size_t size);

} // namespace VornCore::detail
