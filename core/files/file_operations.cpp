// Delete, copy and move with one logged line per failure, and the attribute query.
#include <VornCore/file_api.h>
#include <VornCore/log.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace VornCore {
namespace {

// A String without text names no file; the empty name fails as a missing one.
const char* NameOf(const String& name) { return name.Get() != nullptr ? name.Get() : ""; }

// Whether the directory part of path exists (the current directory for a bare name).
bool ParentIsDirectory(const char* path) {
  const char* slash = std::strrchr(path, '/');
  std::string parent;
  if (slash == nullptr) {
    parent = ".";
  } else if (slash == path) {
    parent = "/";
  } else {
    parent.assign(path, static_cast<size_t>(slash - path));
  }
  struct stat info;
  return stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The Windows name of an errno, for the file that caused it.
const char* ReasonOf(int error, const char* path) {
  switch (error) {
  case ENOENT: return ParentIsDirectory(path) ? "ERROR_FILE_NOT_FOUND" : "ERROR_PATH_NOT_FOUND";
  case ENOTDIR: return "ERROR_PATH_NOT_FOUND";
  case EMFILE:
  case ENFILE: return "ERROR_TOO_MANY_OPEN_FILES";
  case EACCES:
  case EPERM:
  case EROFS: return "ERROR_ACCESS_DENIED";
  default: return "Unknown error";
  }
}

// A failure of a two-name operation: the errno and the name it concerns.
struct Failure {
  int error = 0;
  const char* path = nullptr;
};

int OpenRetrying(const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Copies every remaining byte of in to out; 0 or the errno of the failing call.
int CopyBytes(int in, int out) {
  constexpr size_t kChunk = 65536;
  std::unique_ptr<unsigned char[]> chunk(new unsigned char[kChunk]);
  for (;;) {
    const ssize_t got = read(in, chunk.get(), kChunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return 0;
    ssize_t done = 0;
    while (done < got) {
      const ssize_t put = write(out, chunk.get() + done, static_cast<size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      done += put;
    }
  }
}

// Copies a plain file with its permission bits. A target that cannot be completed is removed.
Failure CopyPlainFile(const char* from, const char* to, bool overwrite) {
  const int in = OpenRetrying(from, O_RDONLY | O_CLOEXEC, 0);
  if (in < 0) return {errno, from};
  struct stat source;
  if (fstat(in, &source) != 0) {
    const Failure failure{errno, from};
    close(in);
    return failure;
  }
  if (S_ISDIR(source.st_mode)) {
    close(in);
    return {EISDIR, from};
  }
  // Truncating the target would destroy the source when both name one file (or two links of it).
  struct stat target;
  if (overwrite && stat(to, &target) == 0 && target.st_dev == source.st_dev &&
      target.st_ino == source.st_ino) {
    close(in);
    return {EINVAL, to};
  }

  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL);
  const int out = OpenRetrying(to, flags, source.st_mode & 0777);
  if (out < 0) {
    const Failure failure{errno, to};
    close(in);
    return failure;
  }
  // fchmod gives the exact bits: the creation mode was narrowed by the umask, and an existing
  // target kept its own.
  int error = fchmod(out, source.st_mode & 0777) == 0 ? 0 : errno;
  if (error == 0) error = CopyBytes(in, out);
  if (close(out) != 0 && error == 0) error = errno;
  close(in);
  if (error != 0) {
    unlink(to);
    return {error, to};
  }
  return {};
}

Failure MoveEntry(const char* from, const char* to) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return {};
  int error = errno;
  if (error == EINVAL || error == ENOSYS) {
    // A file system without the no-replace rename: test for the target, then rename.
    struct stat target;
    if (lstat(to, &target) == 0) return {EEXIST, to};
    if (rename(from, to) == 0) return {};
    error = errno;
  }
  struct stat source;
  const bool sourceThere = lstat(from, &source) == 0;
  if (error == EXDEV && sourceThere && S_ISREG(source.st_mode)) {
    // Another file system: a plain file moves by copy and delete.
    const Failure copied = CopyPlainFile(from, to, false);
    if (copied.error != 0) return copied;
    if (unlink(from) == 0) return {};
    const Failure failure{errno, from};
    unlink(to);
    return failure;
  }
  return {error, sourceThere ? to : from};
}

void LogTwoNameFailure(const char* verb, const char* from, const char* to, const Failure& failure) {
  LogError("Unable to %s File [%s] to [%s] : %s\n", verb, from, to,
           ReasonOf(failure.error, failure.path));
}

// The last component of path (trailing slashes ignored) begins with a dot, "." and ".." aside.
bool IsHiddenName(const char* path) {
  size_t end = std::strlen(path);
  while (end > 1 && path[end - 1] == '/') --end;
  size_t start = end;
  while (start > 0 && path[start - 1] != '/') --start;
  const size_t length = end - start;
  if (length == 0 || path[start] != '.') return false;
  const bool dotOrDotDot = length == 1 || (length == 2 && path[start + 1] == '.');
  return !dotOrDotDot;
}

} // namespace

bool DeleteFileA(const String& name) {
  const char* path = NameOf(name);
  if (unlink(path) == 0) return true;
  const int error = errno;
  LogError("Unable to Delete File [%s] : %s\n", path, ReasonOf(error, path));
  return false;
}

bool VornCopyFile(const String& from, const String& to, bool overwrite) {
  const Failure failure = CopyPlainFile(NameOf(from), NameOf(to), overwrite);
  if (failure.error == 0) return true;
  LogTwoNameFailure("Copy", NameOf(from), NameOf(to), failure);
  return false;
}

bool MoveFileA(const String& from, const String& to) {
  const Failure failure = MoveEntry(NameOf(from), NameOf(to));
  if (failure.error == 0) return true;
  LogTwoNameFailure("Move", NameOf(from), NameOf(to), failure);
  return false;
}

uint32_t GetFileAttributesA(const String& name) {
  const char* path = NameOf(name);
  struct stat info;
  if (stat(path, &info) != 0) return FILE_ATTRB_INVALID;
  uint32_t bits = 0;
  if ((info.st_mode & S_IWUSR) == 0) bits |= FILE_ATTRB_READONLY;
  if (IsHiddenName(path)) bits |= FILE_ATTRB_HIDDEN;
  if (S_ISDIR(info.st_mode)) bits |= FILE_ATTRB_DIRECTORY;
  return bits != 0 ? bits : FILE_ATTRB_NORMAL;
}

} // namespace VornCore
