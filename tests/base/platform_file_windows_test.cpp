// The platform layer's files on Windows: the system's own answers (its error codes, attributes,
// sharing), each also given as the C library code that the layer's callers read.
#include "base/platform_file.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

using namespace VornCore::detail;
using VornTest::TempDir;

namespace {

// Sets up a file's starting contents and reads them back, so that a later mismatch points at the
// platform layer. ASSERT_EQ returns from this helper alone: after a failure here the calling test
// is marked failed but runs on.
void Write(const std::string& path, const std::string& contents) {
  VornTest::WriteFile(path, contents);
  ASSERT_EQ(VornTest::ReadFile(path), contents) << path;
}

// The flags go in the order create, exclusive, truncate, append, always with read and write
// access. WriteMode(false, false, true, false), for example, opens a file that must already exist
// and empties it. Fields not set here, such as createPermissions, keep the defaults of
// FileOpenMode.
FileOpenMode WriteMode(bool create, bool exclusive, bool truncate, bool append) {
  FileOpenMode mode;
  mode.access = FileAccess::kReadWrite;
  mode.create = create;
  mode.exclusive = exclusive;
  mode.truncate = truncate;
  mode.append = append;
  return mode;
}

} // namespace

TEST(WindowsPlatformFile, ADirectoryIsRefusedAndIsNoFile) {
  TempDir dir;
  SetLastError(0);
  errno = 0;
  EXPECT_FALSE(OpenForReading(dir.Path().c_str()).IsOpen());
  EXPECT_EQ(errno, EISDIR);
  // The temporary PlatformFile is already destroyed here, so the refusal must leave the thread's
  // last error in place while errno gets its own code.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << "the system's own code";
  EXPECT_FALSE(IsFile(dir.Path().c_str()));
  FileStatus status;
  ASSERT_TRUE(StatusOfName(dir.Path().c_str(), status));
  EXPECT_EQ(status.kind, FileKind::kDirectory);
}

TEST(WindowsPlatformFile, MissingNamesGiveTheSystemsCodes) {
  TempDir dir;
  errno = 0;
  EXPECT_FALSE(OpenForReading(dir.File("missing").c_str()).IsOpen());
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(OpenForReading(dir.File("nodir/missing").c_str()).IsOpen());
  EXPECT_EQ(errno, ENOENT);
  // A missing folder and a missing file have different system codes, yet both reach errno as
  // ENOENT, so only GetLastError tells them apart.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(OpenForReading("").IsOpen());
  EXPECT_EQ(errno, ENOENT);
}

TEST(WindowsPlatformFile, CreationModesAndTheReadOnlyAttribute) {
  TempDir dir;
  const std::string path = dir.File("f");
  FileOpenMode readOnly = WriteMode(true, true, false, false);
  // 0444 gives the owner no write bit, which the layer turns into the read-only attribute.
  readOnly.createPermissions = 0444;
  PlatformFile created = OpenFile(path.c_str(), readOnly);
  ASSERT_TRUE(created.IsOpen()) << GetLastError();
  std::size_t written = 0;
  // Access is fixed when a handle is opened, so the attribute binds later openers and not this
  // handle.
  EXPECT_TRUE(WriteAll(created.Get(), "abc", 3, written)) << "the creator may still write";
  FileStatus status;
  ASSERT_TRUE(StatusOf(created.Get(), status));
  EXPECT_FALSE(status.ownerWritable);
  EXPECT_EQ(status.permissions, 0444u);
  ASSERT_TRUE(created.Close());

  errno = 0;
  EXPECT_FALSE(OpenFile(path.c_str(), WriteMode(true, true, false, false)).IsOpen());
  EXPECT_EQ(errno, EEXIST) << "exclusive creation of an existing name";
  if (VornTest::ReadOnlyAttributeHolds()) {
    EXPECT_FALSE(OpenFile(path.c_str(), WriteMode(false, false, true, false)).IsOpen());
    EXPECT_EQ(errno, EACCES) << "a read-only file opened for writing";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }

  // Taking the attribute away makes the file writable again.
  ASSERT_TRUE(VornTest::SetReadOnlyAttribute(path, false));
  PlatformFile writer = OpenFile(path.c_str(), WriteMode(false, false, true, false));
  EXPECT_TRUE(writer.IsOpen());
}

TEST(WindowsPlatformFile, SetPermissionsSetsAndClearsTheReadOnlyAttribute) {
  TempDir dir;
  const std::string path = dir.File("f");
  Write(path, "x");
  PlatformFile file = OpenFile(path.c_str(), WriteMode(false, false, false, false));
  ASSERT_TRUE(file.IsOpen());
  ASSERT_TRUE(SetPermissions(file.Get(), 0444));
  EXPECT_NE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  ASSERT_TRUE(SetPermissions(file.Get(), 0666));
  // A failed GetFileAttributesA returns a value with all bits set, so a lookup error cannot pass
  // for a cleared attribute.
  EXPECT_EQ(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
}

TEST(WindowsPlatformFile, OtherOpenersAreAdmittedUnlessOneHoldsTheFileWithoutSharing) {
  TempDir dir;
  const std::string path = dir.File("f");
  Write(path, "abc");
  PlatformFile first = OpenFile(path.c_str(), WriteMode(false, false, false, false));
  ASSERT_TRUE(first.IsOpen());
  // Windows checks sharing both ways: this open must be admitted by first, and must itself allow
  // the write access that first already holds.
  PlatformFile second = OpenForReading(path.c_str());
  EXPECT_TRUE(second.IsOpen()) << "the layer shares reading, writing and deleting";
  // Both handles have to go before the next open, since a share mode of 0 is refused while another
  // handle has the file open for reading.
  second.Close();
  first.Close();

  HANDLE exclusive = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
  errno = 0;
  EXPECT_FALSE(OpenForReading(path.c_str()).IsOpen());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(errno, EBUSY);
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(ReadWholeFile(path.c_str(), 100, bytes));
  EXPECT_FALSE(RemoveFile(path.c_str()));
  CloseHandle(exclusive);
  EXPECT_TRUE(ReadWholeFile(path.c_str(), 100, bytes));
  // The contents are still there, so the failed RemoveFile did not leave a deletion waiting for
  // the last handle to close.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abc");
}

TEST(WindowsPlatformFile, AppendedWritesGoToTheEnd) {
  TempDir dir;
  const std::string path = dir.File("f");
  Write(path, "abc");
  PlatformFile file = OpenFile(path.c_str(), WriteMode(false, false, false, true));
  ASSERT_TRUE(file.IsOpen());
  uint64_t position = 99;
  // The position starts at 99 so that the 0 must come from SeekFile. The write that follows still
  // lands at the end: without append mode "de" would overwrite the start and give "dec".
  ASSERT_TRUE(SeekFile(file.Get(), 0, SeekFrom::kStart, position));
  EXPECT_EQ(position, 0u);
  std::size_t written = 0;
  ASSERT_TRUE(WriteAll(file.Get(), "de", 2, written));
  file.Close();
  EXPECT_EQ(VornTest::ReadFile(path), "abcde");
}

TEST(WindowsPlatformFile, SeekingBeforeTheStartFailsAndKeepsThePosition) {
  TempDir dir;
  const std::string path = dir.File("f");
  Write(path, "abcdef");
  PlatformFile file = OpenForReading(path.c_str());
  ASSERT_TRUE(file.IsOpen());
  uint64_t position = 0;
  ASSERT_TRUE(SeekFile(file.Get(), 4, SeekFrom::kStart, position));
  errno = 0;
  // From 4, a step of -5 would end at -1, so the seek is refused as a whole. The seek by 0 further
  // down then reads the unchanged position back.
  EXPECT_FALSE(SeekFile(file.Get(), -5, SeekFrom::kCurrent, position));
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  ASSERT_TRUE(SeekFile(file.Get(), 0, SeekFrom::kCurrent, position));
  EXPECT_EQ(position, 4u);
  uint64_t end = 0;
  ASSERT_TRUE(EndOffset(file.Get(), end));
  EXPECT_EQ(end, 6u);
}

TEST(WindowsPlatformFile, TheNullDeviceIsAFileWithoutASize) {
  PlatformFile device = OpenForReading("NUL");
  ASSERT_TRUE(device.IsOpen()) << GetLastError();
  FileStatus status;
  ASSERT_TRUE(StatusOf(device.Get(), status));
  EXPECT_EQ(status.kind, FileKind::kOther);
  uint64_t size = 0;
  errno = 0;
  // Callers that need a size must be ready for this failure even on a file that opened well.
  EXPECT_FALSE(SizeOf(device.Get(), size));
  EXPECT_EQ(errno, ESPIPE);
  char byte = 0;
  // The count starts at 1 so that the 0 must be stored by the call. Success with 0 bytes means the
  // end, not an error.
  std::size_t got = 1;
  EXPECT_TRUE(ReadAvailable(device.Get(), &byte, 1, got));
  EXPECT_EQ(got, 0u) << "the device's end";
}

TEST(WindowsPlatformFile, ReadWholeFileRefusesAFileBeyondItsLimit) {
  TempDir dir;
  const std::string path = dir.File("f");
  Write(path, "abcdef");
  std::vector<uint8_t> bytes;
  errno = 0;
  // The limit is inclusive: six bytes are refused at 5 and accepted at 6.
  EXPECT_FALSE(ReadWholeFile(path.c_str(), 5, bytes));
  EXPECT_EQ(errno, EFBIG);
  EXPECT_TRUE(bytes.empty());
  EXPECT_TRUE(ReadWholeFile(path.c_str(), 6, bytes));
  EXPECT_EQ(bytes.size(), 6u);
}

TEST(WindowsPlatformFile, TwoNamesOfOneFileHaveOneIdentity) {
  TempDir dir;
  const std::string path = dir.File("f");
  Write(path, "x");
  ASSERT_TRUE(CreateHardLinkA(dir.File("link").c_str(), path.c_str(), nullptr)) << GetLastError();
  // This file has the same contents as the first, so identity cannot be judged from what a file
  // holds.
  Write(dir.File("other"), "x");
  FileStatus a, b, c;
  ASSERT_TRUE(StatusOfName(path.c_str(), a));
  ASSERT_TRUE(StatusOfName(dir.File("link").c_str(), b));
  ASSERT_TRUE(StatusOfName(dir.File("other").c_str(), c));
  EXPECT_EQ(a.device, b.device);
  EXPECT_EQ(a.node, b.node);
  EXPECT_NE(a.node, c.node);
}

TEST(WindowsPlatformFile, RenamesReplaceOnlyWhenAsked) {
  TempDir dir;
  const std::string from = dir.File("from");
  const std::string to = dir.File("to");
  Write(from, "new");
  Write(to, "old");
  errno = 0;
  EXPECT_FALSE(RenameNoReplace(from.c_str(), to.c_str()));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(VornTest::ReadFile(to), "old");
  EXPECT_TRUE(RenameFile(from.c_str(), to.c_str()));
  EXPECT_EQ(VornTest::ReadFile(to), "new");
  EXPECT_FALSE(IsFile(from.c_str()));
}

TEST(WindowsPlatformFile, CurrentDirectoryEndsWithoutASeparatorAndRefusesASmallBuffer) {
  char directory[MAX_PATH];
  ASSERT_TRUE(CurrentDirectory(directory, sizeof directory));
  const std::size_t length = std::strlen(directory);
  ASSERT_GT(length, 3u) << "the tests run below a drive's root";
  EXPECT_NE(directory[length - 1], '\\');
  char small[3];
  errno = 0;
  EXPECT_FALSE(CurrentDirectory(small, sizeof small));
  EXPECT_EQ(errno, ERANGE);
  EXPECT_EQ(DirectorySeparator(), '\\');
  EXPECT_TRUE(IsDirectorySeparator('/'));
  EXPECT_TRUE(IsDirectorySeparator('\\'));
}

TEST(WindowsPlatformFile, HandlesAreInheritedOnlyWhenAsked) {
  TempDir dir;
  const std::string path = dir.File("f");
  Write(path, "x");
  FileOpenMode inherited;
  inherited.inheritable = true;
  PlatformFile a = OpenFile(path.c_str(), inherited);
  PlatformFile b = OpenForReading(path.c_str());
  // Both files stay open together, so the two handle values are distinct and neither can be reused
  // before it is checked.
  ASSERT_TRUE(a.IsOpen() && b.IsOpen());
  EXPECT_TRUE(VornTest::IsInherited(static_cast<unsigned long long>(a.Get())));
  EXPECT_FALSE(VornTest::IsInherited(static_cast<unsigned long long>(b.Get())));
}
