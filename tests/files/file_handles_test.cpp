/*
 * Exercises the file handle calls on real files: opening by disposition, access and sharing bits,
 * then reading, writing, seeking and closing. Each test builds its own sandbox, opens files in it
 * through VornCreateFile, and checks returned counts, positions, errno or the content left on
 * disk. A failed open gives FILE_HANDLE_INVALID, so tests that go on to use a handle assert it
 * first. Sharing has two alternative tests, because only the Windows build expects other openers
 * to be refused.
 */
#include "files/sandbox.h"

#include <VornCore/file_api.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace VornCore;

namespace {

constexpr uint32_t kReadWrite = FILE_MODE_READ | FILE_MODE_WRITE;

// Reads from the handle's current position, not from the start, until a read succeeds with zero
// bytes. A failed read also ends the loop, so it shows only as a shorter text when the caller
// compares.
std::string ReadAll(uint32_t handle) {
  std::string text;
  char chunk[64];
  uint32_t got = 0;
  while (ReadFile(handle, chunk, sizeof chunk, &got) && got != 0) text.append(chunk, got);
  return text;
}

} // namespace

// Each row gets a fresh sandbox and is tried on a missing name, then on an existing one. Result
// and disk are checked apart, so a failing call that still leaves a file is caught.
TEST(VornCreateFile, DispositionsOnMissingAndExistingFiles) {
  const struct {
    FILE_CREATEATTRB disposition;
    bool opensMissing; // and creates it
    bool opensExisting;
    const char* contentAfter; // of an existing file holding "old"
  } cases[] = {
      {FILE_CREATE_NEW, true, false, "old"},
      {FILE_CREATE_ALWAYS, true, true, ""},
      {FILE_OPEN_EXISTING, false, true, "old"},
      {FILE_OPEN_ALWAYS, true, true, "old"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.disposition));
    VornTest::Sandbox box;
    const uint32_t created = VornCreateFile((box / "new").c_str(), kReadWrite, c.disposition);
    EXPECT_EQ(created != FILE_HANDLE_INVALID, c.opensMissing);
    EXPECT_EQ(box.Exists("new"), c.opensMissing);
    if (created != FILE_HANDLE_INVALID) {
      EXPECT_TRUE(CloseFile(created));
    }

    box.Write("old", "old");
    const uint32_t opened = VornCreateFile((box / "old").c_str(), kReadWrite, c.disposition);
    EXPECT_EQ(opened != FILE_HANDLE_INVALID, c.opensExisting);
    if (opened != FILE_HANDLE_INVALID) {
      EXPECT_TRUE(CloseFile(opened));
    }
    // Checked even when the open failed: FILE_CREATE_NEW must leave "old" alone, while
    // FILE_CREATE_ALWAYS empties the file merely by opening it.
    EXPECT_EQ(box.Read("old"), c.contentAfter);
  }
}

TEST(VornCreateFile, FailuresLeaveErrnoForTheCaller) {
  VornTest::Sandbox box;
  box.MakeDirectory("dir");
  // Cleared so that a stale value cannot pass for ENOENT. The later checks each expect a different
  // code and need no reset.
  errno = 0;
  EXPECT_EQ(VornCreateFile((box / "missing").c_str(), FILE_MODE_READ, FILE_OPEN_EXISTING),
            FILE_HANDLE_INVALID);
  EXPECT_EQ(errno, ENOENT);
  box.Write("there", "");
  EXPECT_EQ(VornCreateFile((box / "there").c_str(), kReadWrite, FILE_CREATE_NEW),
            FILE_HANDLE_INVALID);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(VornCreateFile((box / "dir").c_str(), FILE_MODE_READ, FILE_OPEN_EXISTING),
            FILE_HANDLE_INVALID)
      << "a directory is not opened as a file";
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(VornCreateFile(nullptr, FILE_MODE_READ, FILE_OPEN_EXISTING), FILE_HANDLE_INVALID);
}

TEST(VornCreateFile, DispositionsOutsideTheEnumerationAreRefused) {
  VornTest::Sandbox box;
  for (int value : {0, 5, 16}) {
    errno = 0;
    EXPECT_EQ(VornCreateFile((box / "f").c_str(), kReadWrite, static_cast<FILE_CREATEATTRB>(value)),
              FILE_HANDLE_INVALID)
        << value;
    EXPECT_EQ(errno, EINVAL);
    EXPECT_FALSE(box.Exists("f")) << value;
  }
}

TEST(VornCreateFile, AccessBitsDecideReadAndWrite) {
  VornTest::Sandbox box;
  box.Write("f", "abc");
  const std::string path = box / "f";
  char byte;
  uint32_t count = 99;

  const uint32_t reader = VornCreateFile(path.c_str(), FILE_MODE_READ, FILE_OPEN_EXISTING);
  ASSERT_NE(reader, FILE_HANDLE_INVALID);
  EXPECT_FALSE(WriteFile(reader, "x", 1, &count));
  EXPECT_EQ(count, 0u);
  // Getting 'a' also shows that the refused write neither moved the position nor changed the byte.
  EXPECT_TRUE(ReadFile(reader, &byte, 1, &count));
  EXPECT_EQ(byte, 'a');
  CloseFile(reader);

  const uint32_t writer = VornCreateFile(path.c_str(), FILE_MODE_WRITE, FILE_OPEN_EXISTING);
  ASSERT_NE(writer, FILE_HANDLE_INVALID);
  EXPECT_FALSE(ReadFile(writer, &byte, 1, &count));
  // Opening kept the content and starts at offset 0, so one byte turns "abc" into "xbc".
  EXPECT_TRUE(WriteFile(writer, "x", 1, &count));
  EXPECT_EQ(count, 1u);
  CloseFile(writer);
  EXPECT_EQ(box.Read("f"), "xbc");
}

#ifdef _WIN32
// Sharing must agree both ways: earlier openers must admit the newcomer's access, and the newcomer
// must admit the access they already hold. Each of the two refused opens breaks one of these
// rules.
TEST(VornCreateFile, SharingBitsDecideWhichOtherOpenersAreAdmitted) {
  VornTest::Sandbox box;
  const std::string path = box / "f";
  const uint32_t exclusive = VornCreateFile(path.c_str(), kReadWrite, FILE_CREATE_ALWAYS);
  ASSERT_NE(exclusive, FILE_HANDLE_INVALID);
  EXPECT_EQ(VornCreateFile(path.c_str(),
                           FILE_MODE_READ | FILE_MODE_SHARE_READ | FILE_MODE_SHARE_WRITE,
                           FILE_OPEN_EXISTING),
            FILE_HANDLE_INVALID)
      << "a file opened without sharing admits no one";
  CloseFile(exclusive);
  const uint32_t shared = VornCreateFile(
      path.c_str(), kReadWrite | FILE_MODE_SHARE_READ | FILE_MODE_SHARE_WRITE, FILE_OPEN_EXISTING);
  ASSERT_NE(shared, FILE_HANDLE_INVALID);
  const uint32_t reader =
      VornCreateFile(path.c_str(), FILE_MODE_READ | FILE_MODE_SHARE_READ | FILE_MODE_SHARE_WRITE,
                     FILE_OPEN_EXISTING);
  ASSERT_NE(reader, FILE_HANDLE_INVALID);
  EXPECT_TRUE(WriteFile(shared, "ab", 2, nullptr));
  // Each open has its own position: the reader starts at 0 although the writer stands at 2.
  EXPECT_EQ(ReadAll(reader), "ab");
  const uint32_t readsOnly =
      VornCreateFile(path.c_str(), kReadWrite | FILE_MODE_SHARE_READ, FILE_OPEN_EXISTING);
  EXPECT_EQ(readsOnly, FILE_HANDLE_INVALID) << "it would refuse the writers already there";
  CloseFile(reader);
  CloseFile(shared);
}
#else
// The first handle is opened without sharing bits and stays open, yet the second open must succeed
// and see its writes.
TEST(VornCreateFile, SharingBitsAreAcceptedAndNeverExcludeOtherOpeners) {
  VornTest::Sandbox box;
  const std::string path = box / "f";
  const uint32_t exclusive = VornCreateFile(path.c_str(), kReadWrite, FILE_CREATE_ALWAYS);
  const uint32_t shared = VornCreateFile(
      path.c_str(), kReadWrite | FILE_MODE_SHARE_READ | FILE_MODE_SHARE_WRITE, FILE_OPEN_EXISTING);
  ASSERT_NE(exclusive, FILE_HANDLE_INVALID);
  ASSERT_NE(shared, FILE_HANDLE_INVALID);
  EXPECT_TRUE(WriteFile(exclusive, "ab", 2, nullptr));
  EXPECT_EQ(ReadAll(shared), "ab");
  CloseFile(exclusive);
  CloseFile(shared);
}
#endif

TEST(VornCreateFile, CreatedFilesAreNormalAndNotInherited) {
  VornTest::Sandbox box;
  // The umask belongs to the whole process, so it is restored before an assertion can leave the
  // test. Fixing it makes the mode predictable: 0666 without 022 is 0644.
  const mode_t mask = umask(022);
  const uint32_t handle = VornCreateFile((box / "f").c_str(), kReadWrite, FILE_CREATE_NEW);
  umask(mask);
  ASSERT_NE(handle, FILE_HANDLE_INVALID);
  struct stat info;
  ASSERT_EQ(stat((box / "f").c_str(), &info), 0);
#ifdef _WIN32
  // Windows has no permission bits nor umask: a normal file is readable and writable for all.
  EXPECT_EQ(info.st_mode & 0777, 0666u);
#else
  EXPECT_EQ(info.st_mode & 0777, 0644u);
#endif
  EXPECT_FALSE(VornTest::IsInherited(handle));
  CloseFile(handle);
}

// The moves build on each other over ten bytes: 4, 4 + 3 = 7, 7 - 2 = 5, 10 - 1 = 9, 10 + 5 = 15.
// Changing one can shift the later expectations.
TEST(SeekFilePtr, OriginsAndSignedDistances) {
  VornTest::Sandbox box;
  box.Write("f", "0123456789");
  const uint32_t h = VornCreateFile((box / "f").c_str(), FILE_MODE_READ, FILE_OPEN_EXISTING);
  ASSERT_NE(h, FILE_HANDLE_INVALID);
  EXPECT_EQ(SeekFilePtr(h, 4, FILE_SEEK_BEGIN), 4u);
  EXPECT_EQ(SeekFilePtr(h, 3, FILE_SEEK_CURRENT), 7u);
  EXPECT_EQ(SeekFilePtr(h, -2, FILE_SEEK_CURRENT), 5u);
  EXPECT_EQ(SeekFilePtr(h, -1, FILE_SEEK_END), 9u);
  EXPECT_EQ(SeekFilePtr(h, 5, FILE_SEEK_END), 15u) << "past the end is a valid position";
  EXPECT_EQ(SeekFilePtr(h, 2, static_cast<FILE_SEEK>(0)), 2u) << "0 moves from the start";
  EXPECT_EQ(GetFilePosition(h), 2u);
  char byte = 0;
  ASSERT_TRUE(ReadFile(h, &byte, 1, nullptr));
  EXPECT_EQ(byte, '2');
  EXPECT_EQ(GetFilePosition(h), 3u);

  EXPECT_EQ(SeekFilePtr(h, -4, FILE_SEEK_CURRENT), FILE_POSITION_INVALID) << "before the start";
  EXPECT_EQ(SeekFilePtr(h, 0, static_cast<FILE_SEEK>(6)), FILE_POSITION_INVALID) << "method 3";
  EXPECT_EQ(GetFilePosition(h), 3u) << "a failed move leaves the position";
  CloseFile(h);
}

TEST(SeekFilePtr, PositionsBeyondThirtyTwoBitsFailWithoutMoving) {
  VornTest::Sandbox box;
  box.Write("big", "");
  // The length is 4294967305, so the end itself does not fit in 32 bits, while 11 bytes before it,
  // 4294967294, still does.
  ASSERT_TRUE(VornTest::ResizeFile(box / "big", 4294967295ull + 10)); // sparse
  const uint32_t h = VornCreateFile((box / "big").c_str(), FILE_MODE_READ, FILE_OPEN_EXISTING);
  ASSERT_NE(h, FILE_HANDLE_INVALID);
  EXPECT_EQ(SeekFilePtr(h, -11, FILE_SEEK_END), 4294967294u);
  EXPECT_EQ(SeekFilePtr(h, 0, FILE_SEEK_END), FILE_POSITION_INVALID);
  EXPECT_EQ(errno, EOVERFLOW);
  EXPECT_EQ(GetFilePosition(h), 4294967294u);
  CloseFile(h);
}

// A short count is no error: ten bytes are asked for and four arrive. The end shows as success
// with a count of 0, which ReadAll relies on to stop.
TEST(ReadFile, ShortReadsAndTheEndOfTheFile) {
  VornTest::Sandbox box;
  box.Write("f", "abcd");
  const uint32_t h = VornCreateFile((box / "f").c_str(), FILE_MODE_READ, FILE_OPEN_EXISTING);
  ASSERT_NE(h, FILE_HANDLE_INVALID);
  char buffer[10] = {};
  uint32_t got = 99;
  EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &got));
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(std::string(buffer, got), "abcd");
  EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &got)) << "a read at the end succeeds";
  EXPECT_EQ(got, 0u);
  EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, nullptr)) << "the count pointer may be null";
  CloseFile(h);
}

TEST(WriteFile, WritesEverythingAndRoundTrips) {
  VornTest::Sandbox box;
  std::string data(200000, '\0');
  // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, but byte 256
  // is 1792 + 1 = 1793, stored as 1. A lost or doubled block therefore shows.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 251);
  const uint32_t h = VornCreateFile((box / "f").c_str(), kReadWrite, FILE_CREATE_ALWAYS);
  ASSERT_NE(h, FILE_HANDLE_INVALID);
  uint32_t written = 0;
  EXPECT_TRUE(WriteFile(h, data.data(), static_cast<uint32_t>(data.size()), &written));
  EXPECT_EQ(written, data.size());
  EXPECT_TRUE(WriteFile(h, nullptr, 0, &written)) << "nothing to write is no failure";
  EXPECT_EQ(written, 0u);
  // The write left the position at the end; without this move ReadAll would return nothing.
  EXPECT_EQ(SeekFilePtr(h, 0, FILE_SEEK_BEGIN), 0u);
  EXPECT_EQ(ReadAll(h), data);
  CloseFile(h);
}

TEST(CloseFile, InvalidAndClosedHandlesFail) {
  VornTest::Sandbox box;
  const uint32_t h = VornCreateFile((box / "f").c_str(), kReadWrite, FILE_CREATE_NEW);
  ASSERT_NE(h, FILE_HANDLE_INVALID);
  EXPECT_TRUE(CloseFile(h));
  EXPECT_FALSE(CloseFile(h));
  char byte;
  uint32_t count = 99;
  errno = 0;
  EXPECT_FALSE(CloseFile(FILE_HANDLE_INVALID));
  EXPECT_EQ(errno, EBADF);
  EXPECT_FALSE(ReadFile(FILE_HANDLE_INVALID, &byte, 1, &count));
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(WriteFile(FILE_HANDLE_INVALID, "x", 1, &count));
  EXPECT_EQ(SeekFilePtr(FILE_HANDLE_INVALID, 0, FILE_SEEK_BEGIN), FILE_POSITION_INVALID);
  EXPECT_EQ(GetFilePosition(FILE_HANDLE_INVALID), FILE_POSITION_INVALID);
}
