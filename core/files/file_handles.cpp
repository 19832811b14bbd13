// The raw handle functions over POSIX descriptors.
#include <VornCore/file_api.h>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VornCore {
namespace {

// A handle names a descriptor only up to INT_MAX; FILE_HANDLE_INVALID and above are no descriptor.
bool ToDescriptor(uint32_t handle, int& fd) {
  if (handle > static_cast<uint32_t>(INT_MAX)) {
    errno = EBADF;
    return false;
  }
  fd = static_cast<int>(handle);
  return true;
}

} // namespace

uint32_t VornCreateFile(const char* name, uint32_t mode, FILE_CREATEATTRB disposition) {
  if (name == nullptr) {
    errno = EINVAL;
    return FILE_HANDLE_INVALID;
  }
  int flags = O_CLOEXEC;
  const bool read = (mode & FILE_MODE_READ) != 0;
  const bool write = (mode & FILE_MODE_WRITE) != 0;
  if (write) {
    flags |= read ? O_RDWR : O_WRONLY;
  } else {
    flags |= O_RDONLY;
  }
  switch (disposition) {
  case FILE_CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
  case FILE_CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
  case FILE_OPEN_EXISTING: break;
  case FILE_OPEN_ALWAYS: flags |= O_CREAT; break;
  default: errno = EINVAL; return FILE_HANDLE_INVALID;
  }

  int fd = -1;
  do {
    fd = open(name, flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return FILE_HANDLE_INVALID;

  // POSIX opens a directory for reading; a file handle never names one.
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(fd);
    errno = EISDIR;
    return FILE_HANDLE_INVALID;
  }
  return static_cast<uint32_t>(fd);
}

bool CloseFile(uint32_t handle) {
  int fd = -1;
  if (!ToDescriptor(handle, fd)) return false;
  // Linux releases the descriptor even when close reports EINTR: never retry.
  return close(fd) == 0;
}

uint32_t SeekFilePtr(uint32_t handle, int32_t distance, FILE_SEEK origin) {
  int fd = -1;
  if (!ToDescriptor(handle, fd)) return FILE_POSITION_INVALID;
  int whence;
  switch ((static_cast<uint32_t>(origin) >> 1) & 3u) {
  case 0: whence = SEEK_SET; break;
  case 1: whence = SEEK_CUR; break;
  case 2: whence = SEEK_END; break;
  default: errno = EINVAL; return FILE_POSITION_INVALID;
  }
  const off_t before = lseek(fd, 0, SEEK_CUR);
  if (before < 0) return FILE_POSITION_INVALID;
  const off_t after = lseek(fd, static_cast<off_t>(distance), whence);
  if (after < 0) return FILE_POSITION_INVALID;
  if (after >= static_cast<off_t>(FILE_POSITION_INVALID)) {
    // Not representable in 32 bits: undo the move rather than report a wrong position.
    lseek(fd, before, SEEK_SET);
    errno = EOVERFLOW;
    return FILE_POSITION_INVALID;
  }
  return static_cast<uint32_t>(after);
}

uint32_t GetFilePosition(uint32_t handle) { return SeekFilePtr(handle, 0, FILE_SEEK_CURRENT); }

bool WriteFile(uint32_t handle, const void* data, uint32_t size, uint32_t* written) {
  uint32_t done = 0;
  bool ok = true;
  int fd = -1;
  if (!ToDescriptor(handle, fd)) {
    ok = false;
  } else if (data == nullptr && size != 0) {
    errno = EINVAL;
    ok = false;
  }
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  while (ok && done < size) {
    const ssize_t n = write(fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
    } else {
      done += static_cast<uint32_t>(n);
    }
  }
  if (written != nullptr) *written = done;
  return ok;
}

bool ReadFile(uint32_t handle, void* buffer, uint32_t size, uint32_t* read) {
  uint32_t done = 0;
  bool ok = true;
  int fd = -1;
  if (!ToDescriptor(handle, fd)) {
    ok = false;
  } else if (buffer == nullptr && size != 0) {
    errno = EINVAL;
    ok = false;
  }
  unsigned char* bytes = static_cast<unsigned char*>(buffer);
  while (ok && done < size) {
    const ssize_t n = ::read(fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
    } else if (n == 0) {
      break; // end of the file
    } else {
      done += static_cast<uint32_t>(n);
    }
  }
  if (read != nullptr) *read = done;
  return ok;
}

} // namespace VornCore
