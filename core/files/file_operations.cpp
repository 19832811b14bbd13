// Delete, copy and move with one logged line per failure, the attribute query, and the making of
// directories.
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
  const char* slash = nullptr;
  for (const char* c = path; *c != '\0'; ++c) {
    if (detail::IsDirectorySeparator(*c)) slash = c;
  }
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

// A failure of a two-name operation: the errno and the name it concerns, and the reason as the
// system names it where it does (Windows).
struct Failure {
  int error = 0;
  const char* path = nullptr;
  const char* systemReason = nullptr;
};

// The failure of the call just made, concerning path.
Failure FailureAt(const char* path) {
  const int error = errno;
  return {error, path, detail::LastErrorName()};
}

const char* ReasonOf(const Failure& failure) {
  return failure.systemReason != nullptr ? failure.systemReason
                                         : ReasonOf(failure.error, failure.path);
}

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

// Copies a plain file with its permission bits through a replacing writer: an existing target is
// replaced only once the copy is complete and on the disk, and a copy that never replaces takes
// the target's name only while it is free. A copy that cannot be completed leaves no file behind.
Failure CopyPlainFile(const char* from, const char* to, bool overwrite) {
  // Taken before any file is made: std::bad_alloc then leaves nothing behind.
  std::unique_ptr<unsigned char[]> chunk(new unsigned char[kCopyChunk]);
  // A directory is refused here (EISDIR), as by every opener.
  detail::PlatformFile in = detail::OpenForReading(from);
  if (!in.IsOpen()) return FailureAt(from);
  detail::FileStatus source;
  if (!detail::StatusOf(in.Get(), source)) return FailureAt(from);
  // A copy onto the source itself (or another link of it) would destroy it where it is written in
  // place, and means nothing where it is not.
  detail::FileStatus target;
  if (overwrite && detail::StatusOfName(to, target) && target.device == source.device &&
      target.node == source.node) {
    return {EINVAL, to, nullptr};
  }

  // How the target is written where it cannot be replaced safely (a FIFO, a device, a directory
  // that refuses new files).
  detail::FileOpenMode inPlace;
  inPlace.access = detail::FileAccess::kWrite;
  inPlace.create = true;
  inPlace.truncate = overwrite;
  inPlace.exclusive = !overwrite;
  inPlace.createPermissions = source.permissions;
  detail::ReplacingWriter out;
  if (!out.Begin(to, inPlace, overwrite, source.permissions)) return FailureAt(to);
  const int error = CopyBytes(in.Get(), out.Get(), chunk.get());
  if (error != 0) {
    out.Abandon();
    return {error, to, nullptr};
  }
  if (!out.Commit()) return FailureAt(to);
  return {};
}

Failure MoveEntry(const char* from, const char* to) {
  if (detail::RenameNoReplace(from, to)) return {};
  const int error = errno;
  const char* systemReason = detail::LastErrorName();
  detail::FileStatus source;
  const bool sourceThere = detail::StatusOfName(from, source, false);
  if (error == EXDEV && sourceThere && source.kind == detail::FileKind::kRegular) {
    // Another file system: a plain file moves by copy and delete.
    const Failure copied = CopyPlainFile(from, to, false);
    if (copied.error != 0) return copied;
    if (detail::RemoveFile(from)) return {};
    const Failure failure = FailureAt(from);
    detail::RemoveFile(to);
    return failure;
  }
  return {error, sourceThere ? to : from, systemReason};
}

void LogTwoNameFailure(const char* verb, const char* from, const char* to, const Failure& failure) {
  LogError("Unable to %s File [%s] to [%s] : %s\n", verb, from, to, ReasonOf(failure));
}

// The last component of path (trailing slashes ignored) begins with a dot, "." and ".." aside.
bool IsHiddenName(const char* path) {
  size_t end = std::strlen(path);
  while (end > 1 && detail::IsDirectorySeparator(path[end - 1])) --end;
  size_t start = end;
  while (start > 0 && !detail::IsDirectorySeparator(path[start - 1])) --start;
  const size_t length = end - start;
  if (length == 0 || path[start] != '.') return false;
  const bool dotOrDotDot = length == 1 || (length == 2 && path[start + 1] == '.');
  return !dotOrDotDot;
}

// The directory that holds path: path without its last component and the separators before it.
// Empty when path has no directory part, or is a root ("/", "C:\\") that has none.
std::string ParentOf(const std::string& path) {
  size_t end = path.size();
  while (end > 0 && detail::IsDirectorySeparator(path[end - 1])) --end;
  while (end > 0 && !detail::IsDirectorySeparator(path[end - 1])) --end;
  const size_t separator = end;
  while (end > 0 && detail::IsDirectorySeparator(path[end - 1])) --end;
  if (end == 0 && separator > 0) end = 1; // the root of an absolute path
  if (end == 0 || end == path.size() || path[end - 1] == ':') return std::string();
  return path.substr(0, end);
}

// Makes path and, where it is missing, each directory above it. Only the ancestors that are found
// missing are made, from the nearest existing one down, so a root or a drive is never made. The
// failure is the first that cannot be passed: where a parent is taken by a file, that of path
// itself (a missing directory of the path), as the system reports it for a single level.
Failure MakeDirectories(const std::string& path) {
  if (detail::MakeDirectory(path.c_str())) return {};
  const Failure failure = FailureAt(path.c_str());
  if (failure.error != ENOENT) return failure;
  const std::string parent = ParentOf(path);
  if (parent.empty()) return failure;
  const Failure above = MakeDirectories(parent);
  if (above.error == EEXIST) return failure;
  if (above.error != 0) return above;
  if (detail::MakeDirectory(path.c_str())) return {};
  return FailureAt(path.c_str());
}

// A missing directory of the path is the one reason of ENOENT for a directory being made.
const char* DirectoryReasonOf(const Failure& failure) {
  if (failure.systemReason == nullptr && failure.error == ENOENT) return "ERROR_PATH_NOT_FOUND";
  return ReasonOf(failure);
}

} // namespace

bool DeleteFileA(const String& name) {
  const char* path = NameOf(name);
  if (detail::RemoveFile(path)) return true;
  LogError("Unable to Delete File [%s] : %s\n", path, ReasonOf(FailureAt(path)));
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

bool CreateDirectoryA(const char* name) {
  const char* path = name != nullptr ? name : "";
  const Failure failure = MakeDirectories(path);
  if (failure.error == 0) return true;
  LogError("Unable to Create Directory [%s] : %s\n", path, DirectoryReasonOf(failure));
  return false;
}

} // namespace VornCore
