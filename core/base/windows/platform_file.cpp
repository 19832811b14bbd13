// Files on Windows: CreateFileA, ReadFile, WriteFile, SetFilePointerEx, GetFileSizeEx,
// GetFileInformationByHandle, SetFileInformationByHandle, FlushFileBuffers, CloseHandle,
// DeleteFileA, MoveFileA, MoveFileExA, GetFinalPathNameByHandleA, GetFileAttributesA,
// GetCurrentDirectoryA and SetCurrentDirectoryA. A NativeFile holds the HANDLE. Every failure
// leaves GetLastError as the system set it and errno set to the nearest C library code, which the
// callers of this interface read.
#include "base/platform_file.h"

#include "base/faults.h"

#include <cerrno>
#include <climits>
#include <cstdio>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace VornCore::detail {
namespace {

HANDLE ToHandle(NativeFile file) { return reinterpret_cast<HANDLE>(file); }

NativeFile FromHandle(HANDLE handle) { return reinterpret_cast<NativeFile>(handle); }

// The C library code nearest to a system error code.
int ErrnoOf(DWORD error) {
  switch (error) {
  case ERROR_FILE_NOT_FOUND:
  case ERROR_PATH_NOT_FOUND:
  case ERROR_INVALID_NAME:
  case ERROR_BAD_NETPATH:
  case ERROR_INVALID_DRIVE:
    return ENOENT;
  case ERROR_SHARING_VIOLATION:
  case ERROR_LOCK_VIOLATION:
    // Another opener holds the file: no lack of rights, and no reason of the access-denied kind.
    return EBUSY;
  case ERROR_ACCESS_DENIED:
  case ERROR_WRITE_PROTECT:
  case ERROR_CANNOT_MAKE:
    return EACCES;
  case ERROR_FILE_EXISTS:
  case ERROR_ALREADY_EXISTS:
    return EEXIST;
  case ERROR_TOO_MANY_OPEN_FILES:
    return EMFILE;
  case ERROR_INVALID_HANDLE:
    return EBADF;
  case ERROR_NOT_ENOUGH_MEMORY:
  case ERROR_OUTOFMEMORY:
    return ENOMEM;
  case ERROR_DISK_FULL:
  case ERROR_HANDLE_DISK_FULL:
    return ENOSPC;
  case ERROR_NEGATIVE_SEEK:
  case ERROR_INVALID_PARAMETER:
    return EINVAL;
  case ERROR_BROKEN_PIPE:
  case ERROR_NO_DATA:
    return EPIPE;
  case ERROR_NOT_SAME_DEVICE:
    return EXDEV;
  case ERROR_DIR_NOT_EMPTY:
    return ENOTEMPTY;
  case ERROR_FILENAME_EXCED_RANGE:
    return ENAMETOOLONG;
  case ERROR_DIRECTORY:
    return ENOTDIR;
  default:
    return EIO;
  }
}

// Records the last system error in errno; returns false for the caller's return statement.
bool Failed() {
  errno = ErrnoOf(GetLastError());
  return false;
}

// Sets both the system's last error and errno, for failures this file detects itself.
bool FailWith(DWORD error, int code) {
  SetLastError(error);
  errno = code;
  return false;
}

// The system's code for an errno that a fault point of the tests' builds (base/faults.h) set.
DWORD SystemCodeOf(int error) {
  switch (error) {
  case ENOENT:
    return ERROR_FILE_NOT_FOUND;
  case EACCES:
    return ERROR_ACCESS_DENIED;
  case EMFILE:
    return ERROR_TOO_MANY_OPEN_FILES;
  case ENOSPC:
    return ERROR_DISK_FULL;
  case EXDEV:
    return ERROR_NOT_SAME_DEVICE;
  case EEXIST:
    return ERROR_ALREADY_EXISTS;
  case ENOMEM:
    return ERROR_NOT_ENOUGH_MEMORY;
  default:
    return ERROR_GEN_FAILURE;
  }
}

// Whether the tests' plan fails this call; if so the system's last error is set as errno says.
bool Injected(FaultPoint point) {
  if (!FaultHere(point)) return false;
  SetLastError(SystemCodeOf(errno));
  return true;
}

// The calls that can fail for reasons outside the caller's control, each a fault point as on
// POSIX systems; elsewhere they are the plain system calls.
HANDLE CreateFileCall(const char* name, DWORD access, DWORD sharing, SECURITY_ATTRIBUTES* security,
                      DWORD disposition, DWORD attributes) {
  if (Injected(FaultPoint::kOpen)) return INVALID_HANDLE_VALUE;
  return CreateFileA(name, access, sharing, security, disposition, attributes, nullptr);
}

BOOL ReadFileCall(HANDLE handle, void* buffer, DWORD size, DWORD* got) {
  if (Injected(FaultPoint::kRead)) return FALSE;
  return ReadFile(handle, buffer, size, got, nullptr);
}

BOOL WriteFileCall(HANDLE handle, const void* data, DWORD size, DWORD* written) {
  if (Injected(FaultPoint::kWrite)) return FALSE;
  return WriteFile(handle, data, size, written, nullptr);
}

// A failing close still releases the handle.
BOOL CloseHandleCall(HANDLE handle) {
  if (FaultHere(FaultPoint::kClose)) {
    const int error = errno;
    CloseHandle(handle);
    SetLastError(SystemCodeOf(error));
    errno = error;
    return FALSE;
  }
  return CloseHandle(handle);
}

BOOL MoveFileCall(const char* from, const char* to, DWORD flags, FaultPoint point) {
  if (Injected(point)) return FALSE;
  return MoveFileExA(from, to, flags);
}

BOOL FlushCall(HANDLE handle) {
  if (Injected(FaultPoint::kSync)) return FALSE;
  return FlushFileBuffers(handle);
}

BOOL DeleteFileCall(const char* name) {
  if (Injected(FaultPoint::kRemove)) return FALSE;
  return DeleteFileA(name);
}

bool ValidHandle(NativeFile file) {
  if (file == kNoFile || file == 0) return FailWith(ERROR_INVALID_HANDLE, EBADF);
  return true;
}

// ReadFile and WriteFile take a 32-bit count; a larger request is taken in parts.
DWORD OneCallCount(std::size_t size) {
  constexpr std::size_t kMost = 0x40000000u;
  return static_cast<DWORD>(size < kMost ? size : kMost);
}

bool IsDirectoryName(const char* name) {
  const DWORD attributes = GetFileAttributesA(name);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Windows has no permission bits: everyone may read, the read-only attribute takes the write bits
// away and a directory is searchable.
uint32_t PermissionsOf(DWORD attributes) {
  uint32_t permissions = 0444;
  if ((attributes & FILE_ATTRIBUTE_READONLY) == 0) permissions |= 0222;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) permissions |= 0111;
  return permissions;
}

void FillStatus(const BY_HANDLE_FILE_INFORMATION& info, DWORD type, FileStatus& out) {
  const DWORD attributes = info.dwFileAttributes;
  if (type != FILE_TYPE_DISK) {
    out.kind = FileKind::kOther;
  } else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    out.kind = FileKind::kSymbolicLink;
  } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    out.kind = FileKind::kDirectory;
  } else {
    out.kind = FileKind::kRegular;
  }
  out.size = out.kind == FileKind::kRegular
                 ? (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow
                 : 0;
  out.device = info.dwVolumeSerialNumber;
  out.node = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  out.permissions = PermissionsOf(attributes);
  out.ownerWritable = (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

} // namespace

bool CloseNativeFile(NativeFile file) noexcept {
  if (!ValidHandle(file)) return false;
  return CloseHandleCall(ToHandle(file)) != 0 || Failed();
}

PlatformFile OpenFile(const char* name, const FileOpenMode& mode) {
  if (name == nullptr || name[0] == '\0') {
    FailWith(ERROR_FILE_NOT_FOUND, ENOENT);
    return PlatformFile();
  }
  DWORD access = 0;
  if (mode.access != FileAccess::kWrite) access |= GENERIC_READ;
  if (mode.access != FileAccess::kRead) {
    // Without FILE_WRITE_DATA every write goes to the end of the file, whatever the position.
    access |= mode.append ? FILE_APPEND_DATA | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE : GENERIC_WRITE;
  }
  DWORD disposition = OPEN_EXISTING;
  if (mode.create && mode.exclusive) {
    disposition = CREATE_NEW;
  } else if (mode.create && mode.truncate) {
    disposition = CREATE_ALWAYS;
  } else if (mode.create) {
    disposition = OPEN_ALWAYS;
  } else if (mode.truncate) {
    disposition = TRUNCATE_EXISTING;
  }
  // A new file without write permission for its owner is made read-only.
  const DWORD attributes =
      (mode.createPermissions & 0200) == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
  SECURITY_ATTRIBUTES security{};
  security.nLength = sizeof security;
  security.bInheritHandle = mode.inheritable ? TRUE : FALSE;
  // By default other openers are admitted, to read, write, rename and delete, as POSIX admits
  // them; the raw handles admit only those their mode names.
  DWORD sharing = 0;
  if (mode.shareRead) sharing |= FILE_SHARE_READ;
  if (mode.shareWrite) sharing |= FILE_SHARE_WRITE;
  if (mode.shareDelete) sharing |= FILE_SHARE_DELETE;
  HANDLE handle = CreateFileCall(name, access, sharing, &security, disposition, attributes);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // CreateFileA refuses a directory with ERROR_ACCESS_DENIED: tell the two apart.
    if (error == ERROR_ACCESS_DENIED && IsDirectoryName(name)) {
      FailWith(ERROR_ACCESS_DENIED, EISDIR);
    } else {
      FailWith(error, ErrnoOf(error));
    }
    return PlatformFile();
  }
  return PlatformFile(FromHandle(handle));
}

bool StatusOf(NativeFile file, FileStatus& out) {
  if (!ValidHandle(file)) return false;
  const DWORD type = GetFileType(ToHandle(file));
  if (type != FILE_TYPE_DISK) {
    if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) return Failed();
    out = FileStatus();
    out.permissions = 0666;
    out.ownerWritable = true;
    return true;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(ToHandle(file), &info) == 0) return Failed();
  FillStatus(info, type, out);
  return true;
}

bool StatusOfName(const char* name, FileStatus& out, bool followLinks) {
  if (name == nullptr || name[0] == '\0') return FailWith(ERROR_FILE_NOT_FOUND, ENOENT);
  // No access is asked for, so any file and directory opens, whoever holds it and however it is
  // shared; backup semantics are what opens a directory at all.
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
  if (!followLinks) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE handle = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Failed();
  PlatformFile file(FromHandle(handle));
  return StatusOf(file.Get(), out);
}

bool SizeOf(NativeFile file, uint64_t& size) {
  FileStatus status;
  if (!StatusOf(file, status)) return false;
  if (status.kind != FileKind::kRegular) return FailWith(ERROR_INVALID_FUNCTION, ESPIPE);
  size = status.size;
  return true;
}

bool EndOffset(NativeFile file, uint64_t& offset) {
  if (!ValidHandle(file)) return false;
  if (GetFileType(ToHandle(file)) != FILE_TYPE_DISK) {
    return FailWith(ERROR_INVALID_FUNCTION, ESPIPE);
  }
  LARGE_INTEGER size;
  if (GetFileSizeEx(ToHandle(file), &size) == 0) return Failed();
  offset = static_cast<uint64_t>(size.QuadPart);
  return true;
}

bool SeekFile(NativeFile file, int64_t distance, SeekFrom from, uint64_t& position) {
  if (!ValidHandle(file)) return false;
  if (GetFileType(ToHandle(file)) != FILE_TYPE_DISK) {
    return FailWith(ERROR_INVALID_FUNCTION, ESPIPE);
  }
  DWORD method = FILE_BEGIN;
  if (from == SeekFrom::kCurrent) method = FILE_CURRENT;
  if (from == SeekFrom::kEnd) method = FILE_END;
  LARGE_INTEGER move;
  move.QuadPart = distance;
  LARGE_INTEGER now;
  // A move before the start fails with ERROR_NEGATIVE_SEEK and leaves the position alone.
  if (SetFilePointerEx(ToHandle(file), move, &now, method) == 0) return Failed();
  position = static_cast<uint64_t>(now.QuadPart);
  return true;
}

bool SetPermissions(NativeFile file, uint32_t permissions) {
  if (!ValidHandle(file)) return false;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(ToHandle(file), &info) == 0) return Failed();
  // Only the owner's write bit has a Windows form: the read-only attribute.
  DWORD attributes = info.dwFileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if ((permissions & 0200) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = attributes;
  // Zero times leave the file's times as they are.
  if (SetFileInformationByHandle(ToHandle(file), FileBasicInfo, &basic, sizeof basic) == 0) {
    return Failed();
  }
  return true;
}

bool TruncateFile(NativeFile file, uint64_t length) {
  if (!ValidHandle(file)) return false;
  if (length > static_cast<uint64_t>(INT64_MAX)) return FailWith(ERROR_INVALID_PARAMETER, EINVAL);
  // Setting the end takes write access to the data, which a file opened for appending lacks: a
  // second handle of the same file, with that access, sets it.
  HANDLE writer = ReOpenFile(ToHandle(file), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
  if (writer == INVALID_HANDLE_VALUE) return Failed();
  const PlatformFile owner(FromHandle(writer));
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
  if (SetFileInformationByHandle(writer, FileEndOfFileInfo, &end, sizeof end) == 0) return Failed();
  return true;
}

namespace {

// The byte LockAppending locks: far beyond the end of any file's data.
OVERLAPPED AppendLockByte() {
  OVERLAPPED at{};
  at.Offset = 0xFFFFFFFEu;
  at.OffsetHigh = 0x7FFFFFFFu;
  return at;
}

} // namespace

bool LockAppending(NativeFile file, bool wait) {
  if (!ValidHandle(file)) return false;
  OVERLAPPED at = AppendLockByte();
  const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  if (LockFileEx(ToHandle(file), flags, 0, 1, 0, &at) != 0) return true;
  if (GetLastError() == ERROR_LOCK_VIOLATION) return FailWith(ERROR_LOCK_VIOLATION, EBUSY);
  return Failed();
}

void UnlockAppending(NativeFile file) {
  if (!ValidHandle(file)) return;
  OVERLAPPED at = AppendLockByte();
  UnlockFileEx(ToHandle(file), 0, 1, 0, &at);
}

// The C runtime's text streams write a line feed as carriage return and line feed.
const char* TextLineEnd() { return "\r\n"; }

bool ReadAvailable(NativeFile file, void* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  if (!ValidHandle(file)) return false;
  DWORD n = 0;
  if (ReadFileCall(ToHandle(file), buffer, OneCallCount(size), &n) == 0) {
    // A pipe whose writer has closed it reports its end as an error.
    if (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF) return true;
    return Failed();
  }
  got = n;
  return true;
}

bool WriteAll(NativeFile file, const void* data, std::size_t size, std::size_t& written) {
  written = 0;
  if (!ValidHandle(file)) return false;
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  while (written < size) {
    DWORD n = 0;
    if (WriteFileCall(ToHandle(file), bytes + written, OneCallCount(size - written), &n) == 0) {
      return Failed();
    }
    if (n == 0) return FailWith(ERROR_HANDLE_DISK_FULL, ENOSPC);
    written += n;
  }
  return true;
}

const char* LastErrorName() {
  switch (GetLastError()) {
  case ERROR_FILE_NOT_FOUND:
    return "ERROR_FILE_NOT_FOUND";
  case ERROR_PATH_NOT_FOUND:
    return "ERROR_PATH_NOT_FOUND";
  case ERROR_TOO_MANY_OPEN_FILES:
    return "ERROR_TOO_MANY_OPEN_FILES";
  case ERROR_ACCESS_DENIED:
    return "ERROR_ACCESS_DENIED";
  case ERROR_ENCRYPTION_FAILED:
    return "ERROR_ENCRYPTION_FAILED";
  default:
    return "Unknown error";
  }
}

KeptError::KeptError() noexcept : m_errno(errno), m_system(GetLastError()) {}

KeptError::~KeptError() {
  SetLastError(static_cast<DWORD>(m_system));
  errno = m_errno;
}

std::string FollowLinks(const char* name) {
  const DWORD attributes = GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return name;
  }
  // A reparse point (a symbolic link, a junction): the name of the file it leads to, as the system
  // gives it for a handle opened through it.
  HANDLE handle = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::string();
  std::string path(MAX_PATH, '\0');
  DWORD length = 0;
  for (;;) {
    length = GetFinalPathNameByHandleA(handle, &path[0], static_cast<DWORD>(path.size()),
                                       FILE_NAME_NORMALIZED);
    if (length == 0 || length < path.size()) break;
    path.resize(length + 1); // too small: the length asked for includes the zero
  }
  CloseHandle(handle);
  if (length == 0) return std::string();
  path.resize(length);
  return path;
}

bool SyncFile(NativeFile file) {
  if (!ValidHandle(file)) return false;
  return FlushCall(ToHandle(file)) != 0 || Failed();
}

// The replacing move writes through, so nothing is left to flush in the directory.
bool SyncDirectory(const char*) { return true; }

bool CommitReplacing(const char* temporary, const char* target) {
  return MoveFileCall(temporary, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH,
                      FaultPoint::kCommit) != 0 ||
         Failed();
}

// Without MOVEFILE_REPLACE_EXISTING the move fails on an existing target, in one step.
bool CommitNoReplace(const char* temporary, const char* target) {
  return MoveFileCall(temporary, target, MOVEFILE_WRITE_THROUGH, FaultPoint::kCommit) != 0 ||
         Failed();
}

namespace {

// An empty name fails as a missing file, whatever the system would answer for it.
bool NoName(const char* name) { return name == nullptr || name[0] == '\0'; }

} // namespace

bool RemoveFile(const char* name) {
  if (NoName(name)) return FailWith(ERROR_FILE_NOT_FOUND, ENOENT);
  return DeleteFileCall(name) != 0 || Failed();
}

bool RenameFile(const char* from, const char* to) {
  if (NoName(from) || NoName(to)) return FailWith(ERROR_FILE_NOT_FOUND, ENOENT);
  return MoveFileCall(from, to, MOVEFILE_REPLACE_EXISTING, FaultPoint::kRename) != 0 || Failed();
}

// A move without MOVEFILE_REPLACE_EXISTING (MoveFileA's) never replaces an existing target, in one
// step.
bool RenameNoReplace(const char* from, const char* to) {
  if (NoName(from) || NoName(to)) return FailWith(ERROR_FILE_NOT_FOUND, ENOENT);
  return MoveFileCall(from, to, 0, FaultPoint::kRename) != 0 || Failed();
}

char DirectorySeparator() { return '\\'; }

bool IsDirectorySeparator(char c) { return c == '\\' || c == '/'; }

bool CurrentDirectory(char* buffer, std::size_t size) {
  const DWORD capacity = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
  const DWORD length = GetCurrentDirectoryA(capacity, buffer);
  if (length == 0) return Failed();
  // A buffer too small gets nothing and the length the directory needs, its zero included.
  if (length >= capacity) return FailWith(ERROR_INSUFFICIENT_BUFFER, ERANGE);
  return true;
}

bool ChangeDirectory(const char* directory) {
  if (directory == nullptr) return FailWith(ERROR_PATH_NOT_FOUND, ENOENT);
  return SetCurrentDirectoryA(directory) != 0 || Failed();
}

} // namespace VornCore::detail

// Directories: CreateDirectoryA, the system's (this library has a function of that name too).
namespace VornCore::detail {
namespace {

BOOL CreateDirectoryCall(const char* name) {
  if (Injected(FaultPoint::kMakeDirectory)) return FALSE;
  return ::CreateDirectoryA(name, nullptr);
}

} // namespace

bool MakeDirectory(const char* name) {
  if (name == nullptr || name[0] == '\0') return FailWith(ERROR_PATH_NOT_FOUND, ENOENT);
  if (CreateDirectoryCall(name) != 0) return true;
  if (GetLastError() != ERROR_ALREADY_EXISTS) return Failed();
  // The name is taken: by a directory that is what was asked for.
  if (IsDirectoryName(name)) return true;
  return FailWith(ERROR_ALREADY_EXISTS, EEXIST);
}

} // namespace VornCore::detail
