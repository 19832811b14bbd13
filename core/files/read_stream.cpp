/*
 * Streams are opened through stdio and checked on the open descriptor, then read with the system
 * call, past stdio's buffering.
 */
#include "read_stream.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace VornCore::detail {

std::FILE* OpenFileStream(const char* name, const char* mode) {
  if (name == nullptr || name[0] == '\0') {
    errno = ENOENT;
    return nullptr;
  }
  std::FILE* file = std::fopen(name, mode);
  if (file == nullptr) return nullptr;
  struct stat info;
  // A failed fstat keeps the stream; only a confirmed directory is refused.
  if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(file);
    // Set after fclose, which may itself change errno.
    errno = EISDIR;
    return nullptr;
  }
  return file;
}

size_t ReadAvailable(std::FILE* stream, void* buffer, size_t size) {
  const int fd = fileno(stream);
  if (fd < 0) return 0;
  for (;;) {
    const ssize_t got = read(fd, buffer, size);
    // A short count ends the loop too: 100 bytes ready of 4096 asked gives 100.
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) return 0; // a signal before any byte came is no end of the file
  }
}

} // namespace VornCore::detail
