// The raw handle functions over the platform layer's files: a handle is the platform's value of
// the open file.
#include <VornCore/file_api.h>

#include "base/platform_file.h"

#include <cerrno>
#include <climits>

namespace VornCore {
namespace {

// A handle names a file only up to INT_MAX; FILE_HANDLE_INVALID and above are no file.
bool ToNativeFile(uint32_t handle, detail::NativeFile& file) {
  if (handle > static_cast<uint32_t>(INT_MAX)) {
    errno = EBADF;
    return false;
  }
  file = static_cast<detail::NativeFile>(handle);
  return true;
}

} // namespace

uint32_t VornCreateFile(const char* name, uint32_t mode, FILE_CREATEATTRB disposition) {
  if (name == nullptr) {
    errno = EINVAL;
    return FILE_HANDLE_INVALID;
  }
  detail::FileOpenMode how;
  const bool read = (mode & FILE_MODE_READ) != 0;
  const bool write = (mode & FILE_MODE_WRITE) != 0;
  if (write) {
    how.access = read ? detail::FileAccess::kReadWrite : detail::FileAccess::kWrite;
  } else {
    how.access = detail::FileAccess::kRead;
  }
  switch (disposition) {
  case FILE_CREATE_NEW:
    how.create = how.exclusive = true;
    break;
  case FILE_CREATE_ALWAYS:
    how.create = how.truncate = true;
    break;
  case FILE_OPEN_EXISTING:
    break;
  case FILE_OPEN_ALWAYS:
    how.create = true;
    break;
  default:
    errno = EINVAL;
    return FILE_HANDLE_INVALID;
  }
  // Only the other openers the mode names are admitted (where the system enforces sharing).
  how.shareRead = (mode & FILE_MODE_SHARE_READ) != 0;
  how.shareWrite = (mode & FILE_MODE_SHARE_WRITE) != 0;
  how.shareDelete = false;
  // Not inherited by executed programs; a directory is refused (EISDIR), as by every opener.
  detail::PlatformFile file = detail::OpenFile(name, how);
  if (!file.IsOpen()) return FILE_HANDLE_INVALID;
  return static_cast<uint32_t>(file.Release());
}

bool CloseFile(uint32_t handle) {
  detail::NativeFile file = detail::kNoFile;
  if (!ToNativeFile(handle, file)) return false;
  return detail::CloseNativeFile(file);
}

uint32_t SeekFilePtr(uint32_t handle, int32_t distance, FILE_SEEK origin) {
  detail::NativeFile file = detail::kNoFile;
  if (!ToNativeFile(handle, file)) return FILE_POSITION_INVALID;
  detail::SeekFrom from;
  switch ((static_cast<uint32_t>(origin) >> 1) & 3u) {
  case 0:
    from = detail::SeekFrom::kStart;
    break;
  case 1:
    from = detail::SeekFrom::kCurrent;
    break;
  case 2:
    from = detail::SeekFrom::kEnd;
    break;
  default:
    errno = EINVAL;
    return FILE_POSITION_INVALID;
  }
  uint64_t before = 0;
  if (!detail::SeekFile(file, 0, detail::SeekFrom::kCurrent, before)) return FILE_POSITION_INVALID;
  uint64_t after = 0;
  if (!detail::SeekFile(file, distance, from, after)) return FILE_POSITION_INVALID;
  if (after >= FILE_POSITION_INVALID) {
    // Not representable in 32 bits: undo the move rather than report a wrong position.
    uint64_t restored = 0;
    detail::SeekFile(file, static_cast<int64_t>(before), detail::SeekFrom::kStart, restored);
    errno = EOVERFLOW;
    return FILE_POSITION_INVALID;
  }
  return static_cast<uint32_t>(after);
}

uint32_t GetFilePosition(uint32_t handle) { return SeekFilePtr(handle, 0, FILE_SEEK_CURRENT); }

bool WriteFile(uint32_t handle, const void* data, uint32_t size, uint32_t* written) {
  std::size_t done = 0;
  bool ok = true;
  detail::NativeFile file = detail::kNoFile;
  if (!ToNativeFile(handle, file)) {
    ok = false;
  } else if (data == nullptr && size != 0) {
    errno = EINVAL;
    ok = false;
  } else {
    ok = detail::WriteAll(file, data, size, done);
  }
  if (written != nullptr) *written = static_cast<uint32_t>(done);
  return ok;
}

bool ReadFile(uint32_t handle, void* buffer, uint32_t size, uint32_t* read) {
  std::size_t done = 0;
  bool ok = true;
  detail::NativeFile file = detail::kNoFile;
  if (!ToNativeFile(handle, file)) {
    ok = false;
  } else if (buffer == nullptr && size != 0) {
    errno = EINVAL;
    ok = false;
  } else {
    ok = detail::ReadFull(file, buffer, size, done);
  }
  if (read != nullptr) *read = static_cast<uint32_t>(done);
  return ok;
}

} // namespace VornCore
