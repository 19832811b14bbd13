// The parts of the platform file layer that every platform shares: the reading of a C stream's mode
// text, the opening for reading that defines what a file is, the read loop that fills a buffer, the
// whole-file read and the writer that replaces a file, all built on the platform's own calls.
#include "base/platform_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>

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

bool ReadWholeFile(const char* name, uint64_t maxSize, std::vector<uint8_t>& bytes) {
  bytes.clear();
  PlatformFile file = OpenForReading(name, false);
  if (!file.IsOpen()) return false;
  uint64_t size = 0;
  if (!SizeOf(file.Get(), size)) return false;
  if (size > maxSize || size >= SIZE_MAX) {
    errno = EFBIG;
    return false;
  }
  // One byte more than measured, so that a file that grew shows.
  bytes.resize(static_cast<std::size_t>(size) + 1);
  std::size_t got = 0;
  const bool read = ReadFull(file.Get(), bytes.data(), bytes.size(), got);
  if (read && got != size) errno = EIO;
  if (!read || got != size) {
    bytes.clear();
    return false;
  }
  bytes.resize(got);
  return true;
}

namespace {

// Failures that a write in place would meet as well, after it had cut the old file: no reason to
// give up the safe replace for one.
bool LackOfResources(int error) {
  return error == ENOSPC || error == EMFILE || error == ENFILE || error == ENOMEM
#ifdef EDQUOT
         || error == EDQUOT
#endif
      ;
}

// The directory that holds path: what comes before its last separator, "." for a bare name.
std::string DirectoryOf(const std::string& path) {
  std::size_t end = path.size();
  while (end > 0 && !IsDirectorySeparator(path[end - 1])) --end;
  if (end == 0) return ".";
  return path.substr(0, end == 1 ? 1 : end - 1);
}

// A name beside path for a new file: ".<last part of path>.vorn-" and six characters of a value
// that differs from call to call and from process to process.
std::string TemporaryNameBeside(const std::string& path) {
  static std::atomic<uint64_t> s_calls{0};
  std::size_t start = path.size();
  while (start > 0 && !IsDirectorySeparator(path[start - 1])) --start;
  uint64_t mix =
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (s_calls.fetch_add(1) * 0x9E3779B97F4A7C15u) ^ reinterpret_cast<std::uintptr_t>(&mix);
  mix ^= mix >> 29;
  mix *= 0xBF58476D1CE4E5B9u;
  mix ^= mix >> 32;
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = path.substr(0, start) + "." + path.substr(start) + ".vorn-";
  for (int i = 0; i < 6; ++i, mix /= 36) name += kLetters[mix % 36];
  return name;
}

} // namespace

bool ReplacingWriter::OpenInPlace(const char* name, const FileOpenMode& mode) {
  // A name that is there in any form, a link that leads nowhere included, is not removed by an
  // abandoned write: only a file that this write made is.
  FileStatus before;
  const bool existed = StatusOfName(name, before, false);
  m_target = name != nullptr ? name : "";
  m_file = OpenFile(name, mode);
  if (!m_file.IsOpen()) return false;
  FileStatus now;
  m_regularInPlace = StatusOf(m_file.Get(), now) && now.kind == FileKind::kRegular;
  m_createdInPlace = !existed;
  // Bits given by the caller are set exactly: the creation mode was narrowed by the umask. Setting
  // them fails only on a file of another owner, whose bits then stay.
  if (m_permissions != kKeepPermissions) SetPermissions(m_file.Get(), m_permissions);
  return true;
}

bool ReplacingWriter::Begin(const char* name, const FileOpenMode& inPlace, bool replace,
                            uint32_t permissions) {
  Abandon();
  m_replace = replace;
  m_permissions = permissions;
  // A name that must be free is not followed: a link there, even one that leads nowhere, is a
  // name that is taken.
  FileStatus old;
  if (!replace && StatusOfName(name, old, false)) return OpenInPlace(name, inPlace);
  const char* given = name != nullptr ? name : "";
  m_target = replace ? FollowLinks(given) : std::string(given);
  const bool exists = !m_target.empty() && StatusOfName(m_target.c_str(), old);
  // Links that cannot be followed, and a name that is no regular file, are written as they are; so
  // is a name that must be free but is taken, which the in-place mode then refuses.
  if (m_target.empty() || (exists && (old.kind != FileKind::kRegular || !replace))) {
    return OpenInPlace(name, inPlace);
  }
  if (exists) {
    // The replace must not succeed where a write to the file would be refused.
    FileOpenMode probe;
    probe.access = FileAccess::kWrite;
    probe.wait = false;
    PlatformFile writable = OpenFile(m_target.c_str(), probe);
    if (!writable.IsOpen()) return false;
    writable.Close();
    if (m_permissions == kKeepPermissions) m_permissions = old.permissions;
  }

  FileOpenMode fresh;
  fresh.access = FileAccess::kWrite;
  fresh.create = fresh.exclusive = true;
  // Open to no one else while it is written; a new file made as in place would be made otherwise.
  fresh.createPermissions = m_permissions == kKeepPermissions ? inPlace.createPermissions : 0600;
  for (int attempt = 0; attempt < 64; ++attempt) {
    std::string temporary = TemporaryNameBeside(m_target);
    m_file = OpenFile(temporary.c_str(), fresh);
    if (m_file.IsOpen()) {
      m_temporary.swap(temporary);
      // Taken now: once the file is in place nothing may fail for want of memory.
      m_directory = DirectoryOf(m_target);
      return true;
    }
    if (errno == EEXIST) continue; // the leftover of a crash, or another writer's file
    if (LackOfResources(errno)) return false;
    break; // the directory refuses new files, or names of that length
  }
  m_target.clear();
  return OpenInPlace(name, inPlace);
}

bool ReplacingWriter::Commit() {
  if (!m_file.IsOpen()) {
    errno = EBADF;
    return false;
  }
  if (InPlace()) {
    bool done = !m_regularInPlace || SyncFile(m_file.Get());
    if (!m_file.Close()) done = false;
    if (!done) {
      Abandon(); // a file this write made goes again
      return false;
    }
    m_createdInPlace = false;
    return true;
  }
  if (m_permissions != kKeepPermissions) SetPermissions(m_file.Get(), m_permissions);
  if (!SyncFile(m_file.Get()) || !m_file.Close()) {
    Abandon();
    return false;
  }
  const bool placed = m_replace ? CommitReplacing(m_temporary.c_str(), m_target.c_str())
                                : CommitNoReplace(m_temporary.c_str(), m_target.c_str());
  if (!placed) {
    Abandon();
    return false;
  }
  m_temporary.clear();
  // The content is on the disk and under its name: a directory that fails to flush the rename
  // changes neither, and a false result would tell the caller that the write had not happened.
  SyncDirectory(m_directory.c_str());
  return true;
}

void ReplacingWriter::Abandon() noexcept {
  KeptError reason;
  m_file.Close();
  if (!m_temporary.empty()) {
    RemoveFile(m_temporary.c_str());
    m_temporary.clear();
  } else if (m_createdInPlace) {
    RemoveFile(m_target.c_str());
  }
  m_createdInPlace = false;
  m_regularInPlace = false;
}

} // namespace VornCore::detail
