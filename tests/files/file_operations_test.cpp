#include "files/sandbox.h"

#include <VornCore/file_api.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif
#include <vector>

using namespace VornCore;
using VornTest::Box;
using VornTest::BoxCapture;
using VornTest::LogCursor;
using VornTest::Sandbox;

namespace {

std::string DeleteLine(const std::string& name, const char* reason) {
  return "Unable to Delete File [" + name + "] : " + reason;
}
std::string TwoNameLine(const char* verb, const std::string& from, const std::string& to,
                        const char* reason) {
  return std::string("Unable to ") + verb + " File [" + from + "] to [" + to + "] : " + reason;
}

// Runs a failing operation and checks that it returned false, wrote exactly the one error line
// and raised exactly the one "VornERROR" box with that line (its line feed turned into a blank).
void ExpectLoggedFailure(const std::function<bool()>& operation, const std::string& line) {
  BoxCapture boxes;
  LogCursor log;
  EXPECT_FALSE(operation());
  EXPECT_EQ(log.NewMessages(), std::vector<std::string>{"ERROR: " + line});
  EXPECT_EQ(boxes.Raised(), (std::vector<Box>{{line + " ", "VornERROR", 16}}));
}

// The permission bits a file keeps of mode: all of them on POSIX systems; on Windows only the
// owner's write bit, as the read-only attribute, which the C runtime reports as 0444 or 0666.
unsigned Kept(unsigned mode) {
#ifdef _WIN32
  return (mode & 0200) != 0 ? 0666u : 0444u;
#else
  return mode;
#endif
}

mode_t ModeOf(const std::string& path) {
  struct stat info;
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

#ifndef _WIN32 // the Windows forms are in file_operations_windows_test.cpp
// Runs operation in a process that file permissions bind, even when the tests run as root, and
// expects it to fail. The child's log line lands in this process's log.
void ExpectDeniedInChild(const std::function<bool()>& operation, const std::string& line) {
  LogCursor log;
  const int status = VornTest::RunUnprivileged([&] {
    BoxCapture boxes;
    const bool failed = !operation();
    const bool oneBox = boxes.Raised() == std::vector<Box>{{line + " ", "VornERROR", 16}};
    return failed && oneBox ? 0 : 1;
  });
  if (status == VornTest::kCannotDrop) GTEST_SKIP() << "root could not give up its privileges";
  EXPECT_EQ(status, 0) << "the operation succeeded or raised other boxes";
  EXPECT_EQ(log.NewMessages(), std::vector<std::string>{"ERROR: " + line});
}

// Lowers the limit of open descriptors to those in use, so the next open fails with EMFILE.
class DescriptorsExhausted {
public:
  // path: any file or directory that may be opened, to learn the lowest free descriptor.
  explicit DescriptorsExhausted(const std::string& path) {
    getrlimit(RLIMIT_NOFILE, &m_saved);
    const int lowestFree = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(lowestFree, 0);
    close(lowestFree);
    rlimit lowered = m_saved;
    lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
    setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~DescriptorsExhausted() { setrlimit(RLIMIT_NOFILE, &m_saved); }
  DescriptorsExhausted(const DescriptorsExhausted&) = delete;
  DescriptorsExhausted& operator=(const DescriptorsExhausted&) = delete;

private:
  rlimit m_saved{};
};

// A sandbox that other users may enter, with "locked", a directory nobody but root may change,
// holding the file "locked/f".
class Permissions : public ::testing::Test {
protected:
  Permissions() {
    chmod(box.Path().c_str(), 0755);
    box.MakeDirectory("locked");
    box.Write("locked/f", "f");
    box.Write("free", "free");
    chmod((box / "locked").c_str(), 0555);
  }
  Sandbox box;
};
#endif

} // namespace

TEST(DeleteFileA, DeletesAFile) {
  Sandbox box;
  box.Write("f", "abc");
  BoxCapture boxes;
  LogCursor log;
  EXPECT_TRUE(DeleteFileA(String((box / "f").c_str())));
  EXPECT_FALSE(box.Exists("f"));
  EXPECT_TRUE(log.NewMessages().empty());
  EXPECT_TRUE(boxes.Raised().empty());
}

TEST(DeleteFileA, FailuresLogTheirReason) {
  Sandbox box;
  box.Write("file", "x");
  box.MakeDirectory("dir");
  const struct {
    std::string name;
    const char* reason;
  } cases[] = {
      {box / "missing", "ERROR_FILE_NOT_FOUND"},
      {box / "nodir/f", "ERROR_PATH_NOT_FOUND"},
      {box / "file/f", "ERROR_PATH_NOT_FOUND"}, // a file where a directory should be
#ifdef _WIN32
      {box / "dir", "ERROR_ACCESS_DENIED"}, // Windows refuses to delete a directory so
#else
      {box / "dir", "Unknown error"},               // directories are not deleted
#endif
      {box / (std::string(300, 'n')), "Unknown error"}, // name too long
      {"", "ERROR_FILE_NOT_FOUND"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectLoggedFailure([&] { return DeleteFileA(String(c.name.c_str())); },
                        DeleteLine(c.name, c.reason));
  }
  EXPECT_TRUE(box.Exists("dir"));
  ExpectLoggedFailure([] { return DeleteFileA(String()); }, DeleteLine("", "ERROR_FILE_NOT_FOUND"));
}

#ifndef _WIN32 // the Windows form is in file_operations_windows_test.cpp
TEST_F(Permissions, DeleteDeniedIsAccessDenied) {
  const std::string name = box / "locked/f";
  ExpectDeniedInChild([&] { return DeleteFileA(String(name.c_str())); },
                      DeleteLine(name, "ERROR_ACCESS_DENIED"));
  EXPECT_TRUE(box.Exists("locked/f"));
}
#endif

TEST(VornCopyFile, CopiesContentsAndExactPermissionBits) {
  Sandbox box;
  std::string data(300000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 31) ^ (i >> 9));
  box.Write("from", data, 0666);
  const mode_t mask = umask(022);
  BoxCapture boxes;
  LogCursor log;
  const bool copied =
      VornCopyFile(String((box / "from").c_str()), String((box / "to").c_str()), false);
  umask(mask);
  EXPECT_TRUE(copied);
  EXPECT_EQ(box.Read("to"), data);
  EXPECT_EQ(ModeOf(box / "to"), Kept(0666)) << "the umask must not narrow the copied bits";
  EXPECT_TRUE(log.NewMessages().empty());
  EXPECT_TRUE(boxes.Raised().empty());
}

TEST(VornCopyFile, OverwriteFlagDecidesAboutAnExistingTarget) {
  Sandbox box;
  box.Write("a", "new contents", 0640);
  box.Write("b", "old", 0604);
  const String a((box / "a").c_str());
  const String b((box / "b").c_str());
  ExpectLoggedFailure([&] { return VornCopyFile(a, b, false); },
                      TwoNameLine("Copy", box / "a", box / "b", "Unknown error"));
  EXPECT_EQ(box.Read("b"), "old");
  EXPECT_TRUE(VornCopyFile(a, b, true));
  EXPECT_EQ(box.Read("b"), "new contents");
  EXPECT_EQ(ModeOf(box / "b"), Kept(0640));
}

TEST(VornCopyFile, CopyOntoItselfFailsAndKeepsTheFile) {
  Sandbox box;
  box.Write("a", "precious");
  ASSERT_TRUE(VornTest::MakeHardLink(box / "a", box / "hardlink"));
  const String a((box / "a").c_str());
  for (const std::string& target : {box / "a", box / "hardlink"}) {
    ExpectLoggedFailure([&] { return VornCopyFile(a, String(target.c_str()), true); },
                        TwoNameLine("Copy", box / "a", target, "Unknown error"));
    EXPECT_EQ(box.Read("a"), "precious");
  }
}

TEST(VornCopyFile, FailuresLogTheirReason) {
  Sandbox box;
  box.Write("file", "x");
  box.MakeDirectory("dir");
  const struct {
    std::string from;
    std::string to;
    const char* reason;
  } cases[] = {
      {box / "missing", box / "to", "ERROR_FILE_NOT_FOUND"},
      {box / "nodir/f", box / "to", "ERROR_PATH_NOT_FOUND"},
      {box / "file", box / "nodir/to", "ERROR_PATH_NOT_FOUND"},
      {box / "file", box / "file/to", "ERROR_PATH_NOT_FOUND"},
#ifdef _WIN32
      // Windows refuses to copy a directory, or onto one, so.
      {box / "dir", box / "to", "ERROR_ACCESS_DENIED"},
      {box / "file", box / "dir", "ERROR_ACCESS_DENIED"},
#else
      {box / "dir", box / "to", "Unknown error"},   // a directory is not copied
      {box / "file", box / "dir", "Unknown error"}, // nor replaced
#endif
      {"", box / "to", "ERROR_FILE_NOT_FOUND"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from + " -> " + c.to);
    ExpectLoggedFailure(
        [&] { return VornCopyFile(String(c.from.c_str()), String(c.to.c_str()), true); },
        TwoNameLine("Copy", c.from, c.to, c.reason));
  }
  EXPECT_FALSE(box.Exists("to"));
}

#ifndef _WIN32 // the Windows form is in file_operations_windows_test.cpp
TEST(VornCopyFile, TooManyOpenFiles) {
  Sandbox box;
  box.Write("a", "a");
  const String a((box / "a").c_str());
  const String b((box / "b").c_str());
  {
    BoxCapture boxes;
    LogCursor log;
    bool copied;
    {
      DescriptorsExhausted exhausted(box.Path());
      copied = VornCopyFile(a, b, false);
    }
    EXPECT_FALSE(copied);
    const std::string line = TwoNameLine("Copy", box / "a", box / "b", "ERROR_TOO_MANY_OPEN_FILES");
    EXPECT_EQ(log.NewMessages(), std::vector<std::string>{"ERROR: " + line});
    EXPECT_EQ(boxes.Raised().size(), 1u);
  }
  EXPECT_FALSE(box.Exists("b"));
}
#endif

#ifndef _WIN32 // the Windows form is in file_operations_windows_test.cpp
TEST_F(Permissions, CopyDeniedIsAccessDenied) {
  const std::string from = box / "free";
  const std::string to = box / "locked/copy";
  ExpectDeniedInChild([&] { return VornCopyFile(String(from.c_str()), String(to.c_str()), false); },
                      TwoNameLine("Copy", from, to, "ERROR_ACCESS_DENIED"));
  EXPECT_FALSE(box.Exists("locked/copy"));
}
#endif

TEST(MoveFileA, RenamesFilesAndDirectories) {
  Sandbox box;
  box.Write("a", "contents", 0640);
  box.MakeDirectory("d");
  box.Write("d/inner", "i");
  BoxCapture boxes;
  LogCursor log;
  EXPECT_TRUE(MoveFileA(String((box / "a").c_str()), String((box / "b").c_str())));
  EXPECT_FALSE(box.Exists("a"));
  EXPECT_EQ(box.Read("b"), "contents");
  EXPECT_EQ(ModeOf(box / "b"), Kept(0640));
  EXPECT_TRUE(MoveFileA(String((box / "d").c_str()), String((box / "e").c_str())));
  EXPECT_EQ(box.Read("e/inner"), "i");
  EXPECT_TRUE(log.NewMessages().empty());
  EXPECT_TRUE(boxes.Raised().empty());
}

TEST(MoveFileA, AnExistingTargetIsNeverReplaced) {
  Sandbox box;
  box.Write("a", "a");
  box.Write("b", "b");
  box.MakeDirectory("d");
  box.MakeDirectory("e");
  for (const auto& names : {std::pair{"a", "b"}, std::pair{"d", "e"}, std::pair{"a", "e"}}) {
    const std::string from = names.first;
    const std::string to = names.second;
    SCOPED_TRACE(from + " -> " + to);
    ExpectLoggedFailure(
        [&] { return MoveFileA(String((box / from).c_str()), String((box / to).c_str())); },
        TwoNameLine("Move", box / from, box / to, "Unknown error"));
  }
  EXPECT_EQ(box.Read("a"), "a");
  EXPECT_EQ(box.Read("b"), "b");
}

TEST(MoveFileA, FailuresLogTheirReason) {
  Sandbox box;
  box.Write("file", "x");
  const struct {
    std::string from;
    std::string to;
    const char* reason;
  } cases[] = {
      {box / "missing", box / "to", "ERROR_FILE_NOT_FOUND"},
      {box / "nodir/f", box / "to", "ERROR_PATH_NOT_FOUND"},
      {box / "file", box / "nodir/to", "ERROR_PATH_NOT_FOUND"},
      {box / "file", box / "file/to", "ERROR_PATH_NOT_FOUND"},
      {"", box / "to", "ERROR_FILE_NOT_FOUND"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from + " -> " + c.to);
    ExpectLoggedFailure([&] { return MoveFileA(String(c.from.c_str()), String(c.to.c_str())); },
                        TwoNameLine("Move", c.from, c.to, c.reason));
  }
  EXPECT_EQ(box.Read("file"), "x");
}

#ifndef _WIN32 // the Windows form is in file_operations_windows_test.cpp
TEST_F(Permissions, MoveDeniedIsAccessDenied) {
  const std::string from = box / "locked/f";
  const std::string to = box / "moved";
  ExpectDeniedInChild([&] { return MoveFileA(String(from.c_str()), String(to.c_str())); },
                      TwoNameLine("Move", from, to, "ERROR_ACCESS_DENIED"));
  EXPECT_TRUE(box.Exists("locked/f"));
}
#endif

#ifndef _WIN32 // the Windows form is in file_operations_windows_test.cpp
TEST(MoveFileA, AcrossFileSystemsByCopyAndDelete) {
  // The other file system, if any, is the one of the working directory (under the build tree):
  // the target directory must be made there, and goes when the test ends, whatever its course.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  Sandbox box;
  Sandbox local(cwd);
  ASSERT_FALSE(local.Path().empty());
  struct stat here, there;
  ASSERT_EQ(stat(local.Path().c_str(), &here), 0);
  ASSERT_EQ(stat(box.Path().c_str(), &there), 0);
  if (here.st_dev == there.st_dev) {
    GTEST_SKIP() << "the working directory and /tmp share one file system";
  }
  box.Write("a", "travels", 0600);
  const std::string to = local / "a";
  EXPECT_TRUE(MoveFileA(String((box / "a").c_str()), String(to.c_str())));
  EXPECT_FALSE(box.Exists("a"));
  EXPECT_EQ(local.Read("a"), "travels");
  EXPECT_EQ(ModeOf(to), Kept(0600));
}
#endif

TEST(GetFileAttributesA, BitsFromTheFileMode) {
  Sandbox box;
  box.Write("plain", "", 0644);
  box.Write("readonly", "", 0444);
  box.Write(".dotfile", "", 0644);
  box.Write(".dotreadonly", "", 0444);
  box.MakeDirectory("dir", 0755);
  box.MakeDirectory("rodir", 0555);
  box.MakeDirectory(".hiddendir", 0755);
  const struct {
    std::string name;
    uint32_t bits;
  } cases[] = {
      {box / "plain", FILE_ATTRB_NORMAL},
      {box / "readonly", FILE_ATTRB_READONLY},
      {box / ".dotfile", FILE_ATTRB_HIDDEN},
      {box / ".dotreadonly", FILE_ATTRB_HIDDEN | FILE_ATTRB_READONLY},
      {box / "dir", FILE_ATTRB_DIRECTORY},
      {box / "dir/", FILE_ATTRB_DIRECTORY},
#ifdef _WIN32
      // The library reports the attribute as the system keeps it: Windows keeps it on a
      // directory, Wine does not.
      {box / "rodir", VornTest::HasReadOnlyAttribute(box / "rodir") ? 9u : FILE_ATTRB_DIRECTORY},
#else
      {box / "rodir", 9u},
#endif
      {box / ".hiddendir", FILE_ATTRB_HIDDEN | FILE_ATTRB_DIRECTORY},
      {box / "dir/..", FILE_ATTRB_DIRECTORY}, // ".." is not hidden
      {box / "missing", FILE_ATTRB_INVALID},
      {"", FILE_ATTRB_INVALID},
  };
  LogCursor log;
  for (const auto& c : cases) {
    EXPECT_EQ(GetFileAttributesA(String(c.name.c_str())), c.bits) << c.name;
  }
  EXPECT_EQ(GetFileAttributesA(String()), FILE_ATTRB_INVALID);
  EXPECT_TRUE(log.NewMessages().empty()) << "the attribute query logs nothing";
}

namespace {

std::string CreateDirectoryLine(const std::string& name, const char* reason) {
  return "Unable to Create Directory [" + name + "] : " + reason;
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

// VornCore:: throughout: on Windows <windows.h> declares a CreateDirectoryA of its own.
TEST(CreateDirectoryA, MakesEveryMissingLevelAndTakesAnExistingDirectory) {
  Sandbox box;
  box.MakeDirectory("there");
  box.Write("there/keep", "kept");
  const struct {
    std::string name;
    std::vector<std::string> made; // relative to the sandbox, each a directory afterwards
  } cases[] = {
      {box / "new", {"new"}},
      {box / "there", {"there"}},
      {box / "a/b/c", {"a", "a/b", "a/b/c"}},
      {box / "there/x/y", {"there/x", "there/x/y"}},
      {box / "slash//", {"slash"}},
      {box / "d/e/../f", {"d", "d/f"}},
#ifdef _WIN32
      {box / "w\\v", {"w", "w/v"}},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BoxCapture boxes;
    LogCursor log;
    EXPECT_TRUE(VornCore::CreateDirectoryA(c.name.c_str()));
    for (const std::string& made : c.made) EXPECT_TRUE(IsDirectory(box / made)) << made;
    EXPECT_TRUE(log.NewMessages().empty());
    EXPECT_TRUE(boxes.Raised().empty());
  }
  EXPECT_EQ(box.Read("there/keep"), "kept") << "an existing directory keeps what it holds";
}

TEST(CreateDirectoryA, FailuresLogTheirReason) {
  Sandbox box;
  box.Write("file", "x");
  const struct {
    std::string name;
    const char* reason;
  } cases[] = {
      {box / "file", "Unknown error"},                   // taken by a file
      {box / "file/sub", "ERROR_PATH_NOT_FOUND"},        // a file where a directory should be
      {box / "file/sub/deeper", "ERROR_PATH_NOT_FOUND"}, // ... above a missing one
      {"", "ERROR_PATH_NOT_FOUND"},
#ifndef _WIN32
      // The kernel's own tree refuses new directories even to root.
      {"/sys/vorn_test_directory", "ERROR_ACCESS_DENIED"},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectLoggedFailure([&] { return VornCore::CreateDirectoryA(c.name.c_str()); },
                        CreateDirectoryLine(c.name, c.reason));
  }
  EXPECT_EQ(box.Read("file"), "x");
  ExpectLoggedFailure([] { return VornCore::CreateDirectoryA(nullptr); },
                      CreateDirectoryLine("", "ERROR_PATH_NOT_FOUND"));
}

#ifndef _WIN32
TEST_F(Permissions, CreateDirectoryDeniedIsAccessDenied) {
  const std::string name = box / "locked/sub/deeper";
  ExpectDeniedInChild([&] { return VornCore::CreateDirectoryA(name.c_str()); },
                      CreateDirectoryLine(name, "ERROR_ACCESS_DENIED"));
  EXPECT_FALSE(box.Exists("locked/sub"));
}
#endif
