// Files on POSIX systems: open(2), read(2), write(2), lseek(2), fstat(2), stat(2), lstat(2),
// fchmod(2), fsync(2), close(2), unlink(2), rename(2), link(2), readlink(2), getcwd(3) and
// chdir(2), with Linux's renameat2(2) for a rename that never replaces.
#include "base/platform_file.h"

#include "base/faults.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace VornCore::detail {
namespace {

// A descriptor is an int; any other value names no open file.
bool ToDescriptor(NativeFile file, int& fd) {
  if (file < 0 || file > INT_MAX) {
    errno = EBADF;
    return false;
  }
  fd = static_cast<int>(file);
  return true;
}

// read(2) and write(2) may refuse counts beyond SSIZE_MAX; a larger request is taken in parts.
std::size_t OneCallCount(std::size_t size) {
  constexpr std::size_t kMost = static_cast<std::size_t>(SSIZE_MAX);
  return size < kMost ? size : kMost;
}

// The calls that can fail for reasons outside the caller's control, each a fault point of the
// tests' builds (base/faults.h); elsewhere they are the plain system calls.
int OpenCall(const char* name, int flags, mode_t permissions) {
  if (FaultHere(FaultPoint::kOpen)) return -1;
  return open(name, flags, permissions);
}

ssize_t ReadCall(int fd, void* buffer, std::size_t size) {
  if (FaultHere(FaultPoint::kRead)) return -1;
  return read(fd, buffer, size);
}

ssize_t WriteCall(int fd, const void* data, std::size_t size) {
  if (FaultHere(FaultPoint::kWrite)) return -1;
  return write(fd, data, size);
}

// A failing close still releases the descriptor, as a real one does on Linux.
int CloseCall(int fd) {
  if (FaultHere(FaultPoint::kClose)) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return close(fd);
}

int RenameCall(const char* from, const char* to) {
  if (FaultHere(FaultPoint::kRename)) return -1;
  return rename(from, to);
}

int SyncCall(int fd) {
  if (FaultHere(FaultPoint::kSync)) return -1;
  return fsync(fd);
}

int UnlinkCall(const char* name) {
  if (FaultHere(FaultPoint::kRemove)) return -1;
  return unlink(name);
}

// Renames from to to, never replacing: in one step where the file system can (renameat2, else a
// second name made with link(2) and the first removed), else the test and the rename in two.
// point is the kind of fault point the renames are.
bool RenameWithoutReplacing(const char* from, const char* to, FaultPoint point) {
  if (!FaultHere(point)) {
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  }
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (link(from, to) == 0) {
    if (UnlinkCall(from) == 0) return true;
    const KeptError reason;
    unlink(to); // the second name goes again: the rename did not happen
    return false;
  }
  if (errno == EEXIST) return false;
  struct stat target;
  if (lstat(to, &target) == 0) {
    errno = EEXIST;
    return false;
  }
  return rename(from, to) == 0;
}

FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISDIR(mode)) return FileKind::kDirectory;
  if (S_ISLNK(mode)) return FileKind::kSymbolicLink;
  return FileKind::kOther;
}

void FillStatus(const struct stat& info, FileStatus& out) {
  out.kind = KindOf(info.st_mode);
  out.size =
      out.kind == FileKind::kRegular && info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0;
  out.device = static_cast<uint64_t>(info.st_dev);
  out.node = static_cast<uint64_t>(info.st_ino);
  out.permissions = static_cast<uint32_t>(info.st_mode & 0777);
  out.ownerWritable = (info.st_mode & S_IWUSR) != 0;
}

} // namespace

bool CloseNativeFile(NativeFile file) noexcept {
  int fd = -1;
  if (!ToDescriptor(file, fd)) return false;
  // Linux releases the descriptor even when close reports EINTR: never retry.
  return CloseCall(fd) == 0;
}

PlatformFile OpenFile(const char* name, const FileOpenMode& mode) {
  if (name == nullptr || name[0] == '\0') {
    errno = ENOENT;
    return PlatformFile();
  }
  int flags = 0;
  switch (mode.access) {
  case FileAccess::kRead:
    flags = O_RDONLY;
    break;
  case FileAccess::kWrite:
    flags = O_WRONLY;
    break;
  case FileAccess::kReadWrite:
    flags = O_RDWR;
    break;
  }
  if (mode.create) flags |= O_CREAT;
  if (mode.exclusive) flags |= O_EXCL;
  if (mode.truncate) flags |= O_TRUNC;
  if (mode.append) flags |= O_APPEND;
  if (!mode.inheritable) flags |= O_CLOEXEC;
  if (!mode.wait) flags |= O_NONBLOCK | O_NOCTTY;

  int fd = -1;
  do {
    fd = OpenCall(name, flags, static_cast<mode_t>(mode.createPermissions));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return PlatformFile();
  PlatformFile file(fd);

  // POSIX opens a directory for reading, although no read of it succeeds: never a file here.
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    file.Close();
    errno = EISDIR;
    return PlatformFile();
  }
  return file;
}

bool StatusOf(NativeFile file, FileStatus& out) {
  int fd = -1;
  if (!ToDescriptor(file, fd)) return false;
  struct stat info;
  if (fstat(fd, &info) != 0) return false;
  FillStatus(info, out);
  return true;
}

bool StatusOfName(const char* name, FileStatus& out, bool followLinks) {
  if (name == nullptr) {
    errno = ENOENT;
    return false;
  }
  struct stat info;
  if ((followLinks ? stat(name, &info) : lstat(name, &info)) != 0) return false;
  FillStatus(info, out);
  return true;
}

bool SizeOf(NativeFile file, uint64_t& size) {
  FileStatus status;
  if (!StatusOf(file, status)) return false;
  if (status.kind != FileKind::kRegular) {
    errno = ESPIPE;
    return false;
  }
  size = status.size;
  return true;
}

bool EndOffset(NativeFile file, uint64_t& offset) {
  int fd = -1;
  if (!ToDescriptor(file, fd)) return false;
  // A regular file ends at its size, also where the system cannot seek from the end (the files of
  // /proc report 0 and refuse the seek); the C library's streams measure it the same way.
  struct stat info;
  if (fstat(fd, &info) != 0) return false;
  if (S_ISREG(info.st_mode)) {
    offset = info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0;
    return true;
  }
  const off_t here = lseek(fd, 0, SEEK_CUR);
  if (here < 0) return false;
  const off_t end = lseek(fd, 0, SEEK_END);
  if (end < 0) return false;
  lseek(fd, here, SEEK_SET);
  offset = static_cast<uint64_t>(end);
  return true;
}

bool SeekFile(NativeFile file, int64_t distance, SeekFrom from, uint64_t& position) {
  int fd = -1;
  if (!ToDescriptor(file, fd)) return false;
  int whence = SEEK_SET;
  if (from == SeekFrom::kCurrent) whence = SEEK_CUR;
  if (from == SeekFrom::kEnd) whence = SEEK_END;
  const off_t moved = static_cast<off_t>(distance);
  if (static_cast<int64_t>(moved) != distance) {
    errno = EOVERFLOW;
    return false;
  }
  const off_t now = lseek(fd, moved, whence);
  if (now < 0) return false;
  position = static_cast<uint64_t>(now);
  return true;
}

bool SetPermissions(NativeFile file, uint32_t permissions) {
  int fd = -1;
  if (!ToDescriptor(file, fd)) return false;
  return fchmod(fd, static_cast<mode_t>(permissions & 0777)) == 0;
}

bool TruncateFile(NativeFile file, uint64_t length) {
  int fd = -1;
  if (!ToDescriptor(file, fd)) return false;
  if (length > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) {
    errno = EFBIG;
    return false;
  }
  int result = 0;
  do {
    result = ftruncate(fd, static_cast<off_t>(length));
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

// A write with O_APPEND moves to the end and writes in one step.
bool LockAppending(NativeFile, bool) { return true; }
void UnlockAppending(NativeFile) {}

const char* TextLineEnd() { return "\n"; }

bool ReadAvailable(NativeFile file, void* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  int fd = -1;
  if (!ToDescriptor(file, fd)) return false;
  for (;;) {
    const ssize_t n = ReadCall(fd, buffer, OneCallCount(size));
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return true;
    }
    if (errno != EINTR) return false; // a signal before any byte came is no end of the file
  }
}

bool WriteAll(NativeFile file, const void* data, std::size_t size, std::size_t& written) {
  written = 0;
  int fd = -1;
  if (!ToDescriptor(file, fd)) return false;
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  while (written < size) {
    const ssize_t n = WriteCall(fd, bytes + written, OneCallCount(size - written));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

const char* LastErrorName() { return nullptr; }

KeptError::KeptError() noexcept : m_errno(errno), m_system(0) {}

KeptError::~KeptError() { errno = m_errno; }

std::string FollowLinks(const char* name) {
  std::string path = name;
  // As many links as the system itself follows in one name (Linux's limit) before ELOOP.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    // A name that is missing is where a link that leads nowhere yet would make its file.
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    // One byte more than the link's length, so that a link changed meanwhile shows.
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1,
                       '\0');
    const ssize_t length = readlink(path.c_str(), &target[0], target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return std::string();
    target.resize(static_cast<std::size_t>(length));
    // A relative link is read from the directory that holds it.
    const std::size_t slash = path.rfind('/');
    if (target[0] != '/' && slash != std::string::npos) target.insert(0, path, 0, slash + 1);
    path.swap(target);
  }
  return std::string();
}

bool SyncFile(NativeFile file) {
  int fd = -1;
  if (!ToDescriptor(file, fd)) return false;
  return SyncCall(fd) == 0;
}

bool SyncDirectory(const char* directory) {
  const int fd = OpenCall(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  // A directory that cannot be read cannot be flushed either: the rename stands as it is.
  if (fd < 0) return true;
  // Some file systems flush no directory and say so (EINVAL): their renames need no flush.
  const bool synced = SyncCall(fd) == 0 || errno == EINVAL;
  const int error = errno;
  const bool closed = CloseCall(fd) == 0;
  if (!synced) errno = error;
  return synced && closed;
}

bool CommitReplacing(const char* temporary, const char* target) {
  if (FaultHere(FaultPoint::kCommit)) return false;
  return rename(temporary, target) == 0;
}

bool CommitNoReplace(const char* temporary, const char* target) {
  return RenameWithoutReplacing(temporary, target, FaultPoint::kCommit);
}

bool RemoveFile(const char* name) { return UnlinkCall(name) == 0; }

bool RenameFile(const char* from, const char* to) { return RenameCall(from, to) == 0; }

bool RenameNoReplace(const char* from, const char* to) {
  return RenameWithoutReplacing(from, to, FaultPoint::kRename);
}

char DirectorySeparator() { return '/'; }

bool IsDirectorySeparator(char c) { return c == '/'; }

bool CurrentDirectory(char* buffer, std::size_t size) { return getcwd(buffer, size) != nullptr; }

bool ChangeDirectory(const char* directory) {
  return directory != nullptr && chdir(directory) == 0;
}

} // namespace VornCore::detail

// Directories: mkdir(2).
namespace VornCore::detail {
namespace {

int MkdirCall(const char* name) {
  if (FaultHere(FaultPoint::kMakeDirectory)) return -1;
  return mkdir(name, 0777);
}

} // namespace

bool MakeDirectory(const char* name) {
  if (name == nullptr || name[0] == '\0') {
    errno = ENOENT;
    return false;
  }
  if (MkdirCall(name) == 0) return true;
  if (errno != EEXIST) return false;
  // The name is taken: by a directory (a link to one counts) that is what was asked for.
  struct stat info;
  if (stat(name, &info) == 0 && S_ISDIR(info.st_mode)) return true;
  errno = EEXIST;
  return false;
}

} // namespace VornCore::detail
