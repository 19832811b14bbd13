#include "files/read_stream.h"

#include <cerrno>
#include <sys/stat.h>

namespace VornCore::detail {

std::FILE* OpenFileStream(const char* name, const char* mode) {
  if (name == nullptr || name[0] == '\0') {
    errno = ENOENT;
    return nullptr;
  }
  std::FILE* file = std::fopen(name, mode);
  if (file == nullptr) return nullptr;
  struct stat info;
  if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(file);
    errno = EISDIR;
    return nullptr;
  }
  return file;
}

} // namespace VornCore::detail
