// The platform's files behind one small interface: open, read, write, seek, measure, flush and
// close a file, read a whole file, replace one safely, and the few name operations the file
// utilities need (status, remove, rename, the current directory). Each platform implements it in
// one source file (core/base/<platform>/platform_file.cpp); nothing here names a type of the
// platform.
//
// What a file is: a name is a file when it opens for reading and what it opens is not a directory.
// OpenFile applies this rule to every open and IsFile answers it for a name, so FileExists,
// String::IsFile, FindFile, CCustomFile, the raw handles, CIOStorage and the model loader all
// agree on it. A FIFO or a device is a file by this rule, but one without a size: only a regular
// file has a size before it is read (SizeOf). The readers that take a whole file (CIOStorage's
// LoadFile, ReadWholeFile, CWholeFileReader and so the model loader) need that size, so they open a
// FIFO or a device and then refuse it; the readers that stream (CCustomFile, the raw handles) read
// it.
//
// Waiting: opening a FIFO for reading waits for a writer, and for writing waits for a reader, as
// the C library's open does. An open with wait false returns at once instead and never makes a
// terminal the controlling one; the file it opens stays non-blocking (a read of a FIFO with nothing
// ready fails with EAGAIN), so it suits callers that only look at what a name is or that read only
// regular files, which never block.
//
// Errors: a function that fails returns false (or no file) and leaves errno set to the reason, as
// the platform gave it or as named here; a signal that interrupts a call before it did anything
// is no failure: the call is made again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace VornCore::detail {

// An open file as the platform names it (a POSIX descriptor, a Windows handle), in an integer wide
// enough for either. kNoFile names none.
using NativeFile = std::intptr_t;
constexpr NativeFile kNoFile = -1;

// Closes a file the caller holds as a value; false (errno) when the platform reports an error. The
// file is released even then: a close is never tried twice.
bool CloseNativeFile(NativeFile file) noexcept;

// Owns one open file and closes it when it goes. Moved, never copied.
class PlatformFile {
public:
  PlatformFile() noexcept = default;
  explicit PlatformFile(NativeFile file) noexcept : m_file(file) {}
  PlatformFile(PlatformFile&& other) noexcept : m_file(other.Release()) {}
  PlatformFile& operator=(PlatformFile&& other) noexcept {
    if (this != &other) {
      Close();
      m_file = other.Release();
    }
    return *this;
  }
  PlatformFile(const PlatformFile&) = delete;
  PlatformFile& operator=(const PlatformFile&) = delete;
  ~PlatformFile() { Close(); }

  bool IsOpen() const noexcept { return m_file != kNoFile; }
  NativeFile Get() const noexcept { return m_file; }
  // Hands the file over to the caller, who closes it; the owner is then empty.
  NativeFile Release() noexcept {
    const NativeFile file = m_file;
    m_file = kNoFile;
    return file;
  }
  // Closes now. False (errno) when the platform reports an error, which for a written file may be
  // the last write failing; true when there was nothing to close.
  bool Close() noexcept {
    if (m_file == kNoFile) return true;
    return CloseNativeFile(Release());
  }

private:
  NativeFile m_file = kNoFile;
};

enum class FileAccess : uint8_t { kRead, kWrite, kReadWrite };

// How OpenFile opens a name.
struct FileOpenMode {
  FileAccess access = FileAccess::kRead;
  bool create = false;      // a missing file is created, with createPermissions less the umask
  bool exclusive = false;   // with create: an existing name fails (EEXIST)
  bool truncate = false;    // an existing file is emptied
  bool append = false;      // every write goes to the end of the file
  bool inheritable = false; // stays open in programs the process executes
  bool wait = true;         // see "Waiting" above
  uint32_t createPermissions = 0666; // read and write bits for owner, group and others
  // Which other openers may read, write, or rename and delete the file while it is open. Windows
  // enforces them; POSIX systems have no mandatory sharing and admit every opener.
  bool shareRead = true;
  bool shareWrite = true;
  bool shareDelete = true;
};

// The mode of a C stream mode ("r", "wb", "a+", "rb+", ...), as fopen(3) reads it: r, w or a
// first, then '+' for reading and writing, 'x' for exclusive creation and 'e' (or 'N', the letter
// of the Windows C runtime) for a file that executed programs do not inherit; 'b' and the other
// letters change nothing here. The file is inherited unless 'e' or 'N' says otherwise, as a
// stream's is. False (errno EINVAL) for a null mode or
// one that begins with another letter.
bool StreamOpenMode(const char* mode, FileOpenMode& out);

// Opens name as mode says, applying the rule above: a directory is refused (EISDIR) and nothing
// stays open. A null or empty name fails with ENOENT.
PlatformFile OpenFile(const char* name, const FileOpenMode& mode);

// OpenFile for reading only, not inherited.
PlatformFile OpenForReading(const char* name, bool wait = true);

// Whether name is a file by the rule: it opens for reading (waiting for a FIFO's writer, as every
// reader of the library does) and is not a directory. False for a null or empty name.
bool IsFile(const char* name);

enum class FileKind : uint8_t {
  kRegular,
  kDirectory,
  kSymbolicLink, // only when links are not followed
  kOther         // a FIFO, a device, a socket
};

// What the platform records of a file.
struct FileStatus {
  FileKind kind = FileKind::kOther;
  uint64_t size = 0;        // a regular file's length in bytes; 0 for the other kinds
  uint64_t device = 0;      // device and node together tell one file from another: two names of one
  uint64_t node = 0;        // file (hard links, or a link and its target) have the same pair
  uint32_t permissions = 0; // the read, write and execute bits of owner, group and others
  bool ownerWritable = false;
};

// The status of an open file.
bool StatusOf(NativeFile file, FileStatus& out);
// The status of a name: of the file a symbolic link leads to, or of the link itself when
// followLinks is false.
bool StatusOfName(const char* name, FileStatus& out, bool followLinks = true);

// The size of an open regular file. False for any other kind (ESPIPE): a FIFO or a device has no
// size before it is read.
bool SizeOf(NativeFile file, uint64_t& size);

// Where the file ends, the position left where it was: a regular file's size as its status
// records it, otherwise the offset a seek to the end reaches (0 for /dev/null). False where the
// file cannot seek (a FIFO, a terminal: ESPIPE).
bool EndOffset(NativeFile file, uint64_t& offset);

enum class SeekFrom : uint8_t { kStart, kCurrent, kEnd };

// Moves the position by distance from the origin; position receives the new one. A position
// before the start fails (EINVAL) and leaves the position alone.
bool SeekFile(NativeFile file, int64_t distance, SeekFrom from, uint64_t& position);

// Gives the file the permissions bits (as FileStatus::permissions holds them).
bool SetPermissions(NativeFile file, uint32_t permissions);

// Gives an open file the length length: a longer file loses its tail, a shorter one grows with
// zeros. The position stays where it was. The file may be open for appending only.
bool TruncateFile(NativeFile file, uint64_t length);

// Keeps the appends of other processes to file off until UnlockAppending, for a writer whose
// appends must land whole where the system's own appending may not keep them apart (Wine emulates
// an append with a seek and a write, and another process can come between them). It locks a byte
// far beyond any data, so readers and writers of the data are not held up. Waits for another
// holder unless wait is false, which fails at once instead (EBUSY). Nothing to do where each
// append is one step (POSIX O_APPEND): true at once.
bool LockAppending(NativeFile file, bool wait);
void UnlockAppending(NativeFile file);

// How a line ends in a text file of the platform: "\n", or "\r\n" on Windows.
const char* TextLineEnd();

// One read of up to size bytes of what the file has ready: from a pipe or a terminal that may be
// fewer bytes than asked for, but the call does not wait for more once some have come. got 0 at
// the end of the file. False (got 0) on an error.
bool ReadAvailable(NativeFile file, void* buffer, std::size_t size, std::size_t& got);

// Reads until size bytes have come or the file ends. False on an error; got holds the bytes read
// before it, in both cases.
bool ReadFull(NativeFile file, void* buffer, std::size_t size, std::size_t& got);

// Writes all size bytes. False on an error; written holds the bytes written before it.
bool WriteAll(NativeFile file, const void* data, std::size_t size, std::size_t& written);

// Reads a whole regular file, measured and read through one open file so that both concern the
// same file. The open does not wait: a FIFO is refused at once, like any file without a size
// (ESPIPE). False also for a size beyond maxSize (EFBIG) and when the file is not exactly as long
// as it was measured when it has been read (it shrank or grew meanwhile: EIO). bytes is left
// empty on failure.
bool ReadWholeFile(const char* name, uint64_t maxSize, std::vector<uint8_t>& bytes);

// Why the last failing call of this interface failed, by the name that Windows gives its error
// code in the file operations' log lines: "ERROR_FILE_NOT_FOUND" (2), "ERROR_PATH_NOT_FOUND" (3),
// "ERROR_TOO_MANY_OPEN_FILES" (4), "ERROR_ACCESS_DENIED" (5), "ERROR_ENCRYPTION_FAILED" (6000),
// "Unknown error" for any other code. Null on POSIX systems, whose callers name the reason from
// errno. Read at once after the failing call: the next call may change it.
const char* LastErrorName();

// Keeps the reason of a failure (errno, and the system's last error on Windows) while the code
// that cleans up after it makes calls of its own; puts it back when it goes.
class KeptError {
public:
  KeptError() noexcept;
  ~KeptError();
  KeptError(const KeptError&) = delete;
  KeptError& operator=(const KeptError&) = delete;

private:
  int m_errno;
  [[maybe_unused]] unsigned long m_system; // the system's last error, where it keeps one apart
};

// Writes the whole content of a file so that a failure or a crash at any moment leaves its name
// holding the old bytes or the new ones, never neither and never a mix: the bytes go to a new
// file beside the target (".<name>.vorn-" and six letters or digits, so that a leftover of a
// crash is recognised and never taken for the name of a later save), which is flushed to the disk
// and then renamed over the target; on POSIX systems the directory is flushed after the rename,
// on Windows the rename itself writes through.
//
// Begin on a name, write the content through Get, then Commit; Abandon (or the destructor) removes
// an unfinished file. A symbolic link stays as it is: the file it leads to is replaced. The file
// replaced keeps its owner's view of it: a target that this process may not open for writing is
// refused as an in-place write would refuse it, and the new file gets the old one's permission
// bits (or the bits given). Where there is nothing to replace safely the writer writes in place,
// through a file opened with the in-place mode given to Begin: a name that is not a regular file
// (a FIFO, a device), links that cannot be followed, and a directory that refuses new files (the
// target opens for writing, but no file can be made beside it).
class ReplacingWriter {
public:
  // Permission bits that say "those of the file replaced, or of a new file made in place".
  static constexpr uint32_t kKeepPermissions = 0xFFFFFFFFu;

  ReplacingWriter() noexcept = default;
  ~ReplacingWriter() { Abandon(); }
  ReplacingWriter(const ReplacingWriter&) = delete;
  ReplacingWriter& operator=(const ReplacingWriter&) = delete;

  // Opens for writing the content that will replace name. With replace false the name must be
  // free: an existing one fails (EEXIST) now, and one that appears meanwhile at Commit, which
  // then never replaces it. inPlace is the mode of the in-place write (its createPermissions those
  // of a new file); permissions are given to the file written, replaced or new (kKeepPermissions:
  // see above). False (errno) when nothing could be opened.
  bool Begin(const char* name, const FileOpenMode& inPlace, bool replace,
             uint32_t permissions = kKeepPermissions);
  NativeFile Get() const noexcept { return m_file.Get(); }
  // Whether the content goes straight to the name (see above).
  bool InPlace() const noexcept { return m_temporary.empty(); }
  // Flushes the content to the disk and puts it under the name. False (errno) on any failure,
  // after which the name holds the old bytes (or, written in place, what reached the file) and no
  // temporary file stays. The flush of the directory after the rename is made, but its failure is
  // not reported: by then the new bytes are on the disk and under the name.
  bool Commit();
  // Gives up: closes the file and removes it if it was made for this write.
  void Abandon() noexcept;

private:
  bool OpenInPlace(const char* name, const FileOpenMode& mode);

  PlatformFile m_file;
  std::string m_target;    // where the content goes: the name, its links followed
  std::string m_temporary; // the new file beside it; empty when writing in place
  std::string m_directory; // the directory that holds both
  uint32_t m_permissions = kKeepPermissions;
  bool m_replace = true;
  bool m_createdInPlace = false; // the in-place file is new: an abandoned write removes it
  bool m_regularInPlace = false; // the in-place file is a regular one, flushed at Commit
};

// The name of the file that name leads to through symbolic links: name itself when it is no link
// (or the system has none). For a link to a missing name, that name, where a write through the
// link would make the file. An empty text when the links cannot be followed (a loop, a link that
// cannot be read).
std::string FollowLinks(const char* name);

// Flushes what was written to the file down to the disk.
bool SyncFile(NativeFile file);
// Flushes a directory, so that a rename in it is on the disk. True where the system has no such
// flush, or the directory cannot be opened to flush it.
bool SyncDirectory(const char* directory);
// Puts the finished file temporary in place of target, replacing it in one step.
bool CommitReplacing(const char* temporary, const char* target);
// Puts temporary under the name target only if that name is free (EEXIST), in one step where
// the file system offers one.
bool CommitNoReplace(const char* temporary, const char* target);

// Removes a file's name; a directory is not removed.
bool RemoveFile(const char* name);
// Renames from to to, replacing what to names.
bool RenameFile(const char* from, const char* to);
// Renames from to to unless to exists (EEXIST). Where the file system cannot rename without
// replacing in one step, a second name is made with a hard link and the first one removed; only
// where it has no hard links either are the test for the target and the rename two steps.
bool RenameNoReplace(const char* from, const char* to);

// The separator the platform writes between the parts of a path ('/'; '\\' on Windows), and
// whether c separates parts of a path there (on Windows '/' does as well; on POSIX systems a
// backslash is an ordinary character of a name).
char DirectorySeparator();
bool IsDirectorySeparator(char c);

// The current directory into buffer, zero-terminated, without a separator at its end (the root
// aside). False when it cannot be read or does not fit size bytes with its zero (ERANGE).
bool CurrentDirectory(char* buffer, std::size_t size);
// Makes directory the current directory; false, and nothing changed, on failure.
bool ChangeDirectory(const char* directory);

// Makes the directory name, one level: its parent must exist. True also when name is a directory
// already; a name taken by anything else fails with EEXIST, a missing parent with ENOENT, a null or
// empty name with ENOENT.
bool MakeDirectory(const char* name);

} // namespace VornCore::detail
