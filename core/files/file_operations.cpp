// Delete, copy and move with one logged line per failure, and the attribute query.
#include <VornCore/file_api.h>
#include <VornCore/log.h>

#include "base/platform_file.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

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
  detail::FileStatus info;
  return detail::StatusOfName(parent.c_str(), info) && info.kind == detail::FileKind::kDirectory;
}

// The Windows name of an errno, for the file that caused it.
const char* ReasonOf(int error, const char* path) {
  switch (error) {
  case ENOENT:
    return ParentIsDirectory(path) ? "ERROR_FILE_NOT_FOUND" : "ERROR_PATH_NOT_FOUND";
  case ENOTDIR:
    return "ERROR_PATH_NOT_FOUND";
  case EMFILE:
  case ENFILE:
    return "ERROR_TOO_MANY_OPEN_FILES";
  case EACCES:
  case EPERM:
  case EROFS:
    return "ERROR_ACCESS_DENIED";
  default:
    return "Unknown error";
  }
}

// A failure of a two-name operation: the errno and the name it concerns.
struct Failure {
  int error = 0;
  const char* path = nullptr;
};

constexpr size_t kCopyChunk = 65536;

// Copies every remaining byte of in to out through chunk (kCopyChunk bytes); 0 or the errno of
// the failing call.
int CopyBytes(detail::NativeFile in, detail::NativeFile out, unsigned char* chunk) {
  for (;;) {
    size_t got = 0;
    if (!detail::ReadAvailable(in, chunk, kCopyChunk, got)) return errno;
    if (got == 0) return 0;
    size_t put = 0;
    if (!detail::WriteAll(out, chunk, got, put)) return errno;
  }
}

// Copies a plain file with its permission bits. A target that cannot be completed is removed.
Failure CopyPlainFile(const char* from, const char* to, bool overwrite) {
  // Taken before the target is made or truncated: std::bad_alloc then leaves no partial target.
  std::unique_ptr<unsigned char[]> chunk(new unsigned char[kCopyChunk]);
  // A directory is refused here (EISDIR), as by every opener.
  detail::PlatformFile in = detail::OpenForReading(from);
  if (!in.IsOpen()) return {errno, from};
  detail::FileStatus source;
  if (!detail::StatusOf(in.Get(), source)) return {errno, from};
  // Truncating the target would destroy the source when both name one file (or two links of it).
  detail::FileStatus target;
  if (overwrite && detail::StatusOfName(to, target) && target.device == source.device &&
      target.node == source.node) {
    return {EINVAL, to};
  }

  detail::FileOpenMode mode;
  mode.access = detail::FileAccess::kWrite;
  mode.create = true;
  mode.truncate = overwrite;
  mode.exclusive = !overwrite;
  mode.createPermissions = source.permissions;
  detail::PlatformFile out = detail::OpenFile(to, mode);
  if (!out.IsOpen()) return {errno, to};
  // The bits are set exactly here: the creation mode was narrowed by the umask, and an existing
  // target kept its own. Setting them can fail only on an existing target of another owner,
  // whose bits are then left as they are rather than failing a copy that can be made.
  detail::SetPermissions(out.Get(), source.permissions);
  int error = CopyBytes(in.Get(), out.Get(), chunk.get());
  if (!out.Close() && error == 0) error = errno;
  in.Close();
  if (error != 0) {
    detail::RemoveFile(to);
    return {error, to};
  }
  return {};
}

Failure MoveEntry(const char* from, const char* to) {
  if (detail::RenameNoReplace(from, to)) return {};
  const int error = errno;
  detail::FileStatus source;
  const bool sourceThere = detail::StatusOfName(from, source, false);
  if (error == EXDEV && sourceThere && source.kind == detail::FileKind::kRegular) {
    // Another file system: a plain file moves by copy and delete.
    const Failure copied = CopyPlainFile(from, to, false);
    if (copied.error != 0) return copied;
    if (detail::RemoveFile(from)) return {};
    const Failure failure{errno, from};
    detail::RemoveFile(to);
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
  if (detail::RemoveFile(path)) return true;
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
  detail::FileStatus info;
  if (!detail::StatusOfName(path, info)) return FILE_ATTRB_INVALID;
  uint32_t bits = 0;
  if (!info.ownerWritable) bits |= FILE_ATTRB_READONLY;
  if (IsHiddenName(path)) bits |= FILE_ATTRB_HIDDEN;
  if (info.kind == detail::FileKind::kDirectory) bits |= FILE_ATTRB_DIRECTORY;
  return bits != 0 ? bits : FILE_ATTRB_NORMAL;
}

} // namespace VornCore
