// The parts of the platform file layer that every platform shares: the reading of a C stream's mode
// text, the opening for reading that defines what a file is, and the read loop that fills a buffer,
// all built on the platform's own calls.
#include "base/platform_file.h"

#include <cerrno>

namespace VornCore::detail {

bool StreamOpenMode(const char* mode, FileOpenMode& out) {
  FileOpenMode parsed;
  parsed.inheritable = true;
  switch (mode != nullptr ? mode[0] : '\0') {
  case 'r':
    parsed.access = FileAccess::kRead;
    break;
  case 'w':
    parsed.access = FileAccess::kWrite;
    parsed.create = parsed.truncate = true;
    break;
  case 'a':
    parsed.access = FileAccess::kWrite;
    parsed.create = parsed.append = true;
    break;
  default:
    errno = EINVAL;
    return false;
  }
  // What follows a comma names a character set, which a byte stream has no use for.
  for (const char* c = mode + 1; *c != '\0' && *c != ','; ++c) {
    if (*c == '+') parsed.access = FileAccess::kReadWrite;
    if (*c == 'x') parsed.exclusive = true;
    // "Not inherited" is 'e' in the GNU C library and 'N' in the C runtime of Windows; each
    // platform's own letter is taken on every platform, so a mode text means the same everywhere.
    if (*c == 'e' || *c == 'N') parsed.inheritable = false;
  }
  out = parsed;
  return true;
}

PlatformFile OpenForReading(const char* name, bool wait) {
  FileOpenMode mode;
  mode.wait = wait;
  return OpenFile(name, mode);
}

bool IsFile(const char* name) { return OpenForReading(name).IsOpen(); }

bool ReadFull(NativeFile file, void* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  unsigned char* bytes = static_cast<unsigned char*>(buffer);
  while (got < size) {
    std::size_t n = 0;
    if (!ReadAvailable(file, bytes + got, size - got, n)) return false;
    if (n == 0) break; // the end of the file
    got += n;
  }
  return true;
}

} // namespace VornCore::detail
