// Test support for the file and data tests: a temporary directory per test, the log's messages,
// captured message boxes and a child process without root's privileges.
//
// CTest runs the tests of one executable as parallel processes in one working directory, and each
// process truncates "Vorn.log" with its first line. LogEnvironment therefore holds an exclusive
// lock on the log file for the life of the process before it writes the process's first line, so
// the test processes of an executable take turns and each reads back a log of its own.
#pragma once

#include "support/box_capture.h"
#include "support/process.h"

#include <VornCore/log.h>
#include <VornCore/message_box.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef _WIN32
#include <grp.h>
#include <sys/wait.h>
#endif

namespace VornTest {

// Absolute path of the log, fixed before any test may change the current directory.
inline std::string& LogPath() {
  static std::string path;
  return path;
}

class LogEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    LogPath() = std::string(cwd) + "/Vorn.log";
    ASSERT_TRUE(HoldProcessLock(LogPath())) << "cannot lock " << LogPath();
    VornCore::Log("test process %d\n", ProcessId());
  }
};

inline ::testing::Environment* const kLogEnvironment =
    ::testing::AddGlobalTestEnvironment(new LogEnvironment);

// Every message of the log with its stamp "[MM/DD/YY HH:MM:SS]  " removed (see ReadLogMessages).
inline std::vector<std::string> LogMessages() { return ReadLogMessages(LogPath()); }

// The messages written since the cursor was made.
class LogCursor {
public:
  LogCursor() : m_start(LogMessages().size()) {}
  std::vector<std::string> NewMessages() const {
    std::vector<std::string> all = LogMessages();
    if (all.size() < m_start) return {"LOG SHRANK"};
    return std::vector<std::string>(all.begin() + static_cast<long>(m_start), all.end());
  }

private:
  size_t m_start;
};

// A fresh directory under the system's temporary directory (/tmp), or under parent, removed with
// everything in it.
class Sandbox {
public:
  Sandbox() : Sandbox(SystemTemporaryDirectory()) {}
  explicit Sandbox(const std::string& parent) {
    m_path = MakeUniqueDirectory(parent, "vorn_test_");
    if (m_path.empty()) ADD_FAILURE() << "no new directory in " << parent;
  }
  ~Sandbox() {
    if (!m_path.empty()) RemoveTree(m_path);
  }
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::string& Path() const { return m_path; }
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }

  void Write(const std::string& name, const std::string& contents, mode_t mode = 0644) const {
    const std::string path = *this / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
    EXPECT_EQ(chmod(path.c_str(), mode), 0) << path;
  }
  // Windows keeps only the owner's write bit, as the read-only attribute, which marks a directory
  // but keeps no one from changing what it holds.
  void MakeDirectory(const std::string& name, mode_t mode = 0755) const {
    const std::string path = *this / name;
#ifdef _WIN32
    EXPECT_EQ(mkdir(path.c_str()), 0) << path;
    EXPECT_TRUE(SetReadOnlyAttribute(path, (mode & 0200) == 0)) << path;
#else
    EXPECT_EQ(mkdir(path.c_str(), 0700), 0) << path;
    EXPECT_EQ(chmod(path.c_str(), mode), 0) << path;
#endif
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(*this / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool Exists(const std::string& name) const {
    struct stat info;
#ifdef _WIN32
    return stat((*this / name).c_str(), &info) == 0; // no symbolic links to stop at
#else
    return lstat((*this / name).c_str(), &info) == 0;
#endif
  }

private:
  std::string m_path;
};

// The current directory for the life of the object.
class WorkingDirectory {
public:
  explicit WorkingDirectory(const std::string& path) {
    char cwd[4096];
    EXPECT_NE(getcwd(cwd, sizeof cwd), nullptr);
    m_previous = cwd;
    EXPECT_EQ(chdir(path.c_str()), 0) << path;
  }
  ~WorkingDirectory() { EXPECT_EQ(chdir(m_previous.c_str()), 0) << m_previous; }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
  std::string m_previous;
};

// Runs body in a child process that cannot override file permissions: a process of root gives
// up its privileges (as user and group 65534) first. Returns body's result as the child's exit
// status, or kCannotDrop when root could not give them up. The child shares the log stream, so
// its log lines land in this process's log.
constexpr int kCannotDrop = 77;
#ifndef _WIN32
inline int RunUnprivileged(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(kCannotDrop);
    }
    _exit(body());
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}
#endif

} // namespace VornTest
