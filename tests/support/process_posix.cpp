// Test support on POSIX systems: temporary directories, and child processes with fork(2) and
// exec(3), through the cross build's emulator where there is one.
#include "support/process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef VORN_TEST_EMULATOR
#define VORN_TEST_EMULATOR
#endif

namespace VornTest {

namespace {

// The command that runs this build's programs when they are not native to the host (qemu-user
// and its options), empty otherwise: the same one CTest starts the test programs with.
const char* const kEmulator[] = {VORN_TEST_EMULATOR nullptr};

// The ELF identification of a file: its class, byte order and machine. Empty when the file is no
// ELF file.
std::string ElfMachine(const std::string& path) {
  char header[20] = {};
  std::ifstream in(path, std::ios::binary);
  if (!in.read(header, sizeof header) || std::memcmp(header, "\177ELF", 4) != 0) return {};
  // e_ident's class and data bytes, then e_machine (in the file's own byte order).
  return std::string{header[4], header[5], header[18], header[19]};
}

// Whether program must start through the emulator: a program built for the machine this test
// program is built for (the emulator shows this program's own file as /proc/self/exe). The host's
// own programs, such as localedef, start directly.
bool RunsEmulated(const std::string& program) {
  if (kEmulator[0] == nullptr) return false;
  static const std::string self = ElfMachine("/proc/self/exe");
  return !self.empty() && ElfMachine(program) == self;
}

} // namespace

std::string SystemTemporaryDirectory() { return "/tmp"; }

std::string MakeUniqueDirectory(const std::string& parent, const std::string& prefix) {
  std::string pattern = parent + "/" + prefix + "XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return std::string();
  return pattern;
}

void RemoveTree(const std::string& path) {
  // Directories made read-only by a test are opened up first, so their contents can go.
  nftw(
      path.c_str(),
      [](const char* p, const struct stat* info, int type, struct FTW*) {
        if (type == FTW_D || type == FTW_DNR) chmod(p, (info->st_mode & 07777) | S_IRWXU);
        return 0;
      },
      16, FTW_PHYS);
  nftw(
      path.c_str(),
      [](const char* p, const struct stat*, int, struct FTW*) {
        std::remove(p);
        return 0;
      },
      16, FTW_DEPTH | FTW_PHYS);
}

bool MakeDirectory(const std::string& path, unsigned mode) {
  return mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

bool ResizeFile(const std::string& path, unsigned long long size) {
  return truncate(path.c_str(), static_cast<off_t>(size)) == 0;
}

bool MakeHardLink(const std::string& existing, const std::string& name) {
  return link(existing.c_str(), name.c_str()) == 0;
}

void SetEnvironment(const char* name, const char* value) {
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

bool IsInherited(unsigned long long file) {
  return (fcntl(static_cast<int>(file), F_GETFD) & FD_CLOEXEC) == 0;
}

bool HoldProcessLock(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // Held until the process ends; the descriptor is deliberately never closed.
  return fd >= 0 && flock(fd, LOCK_EX) == 0;
}

int ProcessId() { return static_cast<int>(getpid()); }

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/vorn-test-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  m_path = buffer.data();
}

TempDir::~TempDir() {
  nftw(
      m_path.c_str(),
      [](const char* p, const struct stat*, int, struct FTW*) { return std::remove(p); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     const std::string& cwd) {
  // Outputs go through files, not pipes, so a chatty child can never block on a full pipe.
  TempDir scratch;
  std::string outPath = scratch.File("stdout");
  std::string errPath = scratch.File("stderr");

  const bool emulated = RunsEmulated(program);
  std::vector<std::string> argv;
  if (emulated) {
    for (const char* const* part = kEmulator; *part != nullptr; ++part) argv.emplace_back(*part);
  }
  argv.push_back(program);
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (!freopen(outPath.c_str(), "w", stdout) || !freopen(errPath.c_str(), "w", stderr))
      _exit(126);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(125);
    if (emulated) {
      execvp(raw[0], raw.data()); // the emulator is found on the PATH, as CTest finds it
    } else {
      execv(program.c_str(), raw.data());
    }
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ChildResult result;
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.output = ReadFile(outPath);
  result.errors = ReadFile(errPath);
  return result;
}

bool UnderEmulator() { return kEmulator[0] != nullptr; }

} // namespace VornTest
