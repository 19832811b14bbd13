#include "support/process.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <stdexcept>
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

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

bool HasLogStamp(const std::string& line) {
  static const char kShape[] = "[00/00/00 00:00:00]  ";
  const size_t n = sizeof kShape - 1;
  if (line.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    bool digit = kShape[i] == '0';
    if (digit ? !std::isdigit(static_cast<unsigned char>(line[i])) : line[i] != kShape[i]) {
      return false;
    }
  }
  return true;
}

std::vector<std::string> ReadLogMessages(const std::string& path) {
  std::vector<std::string> messages;
  std::istringstream in(ReadFile(path));
  std::string line;
  while (std::getline(in, line)) {
    if (HasLogStamp(line)) {
      messages.push_back(line.substr(21));
    } else if (!line.empty() && line[0] == '[') {
      messages.push_back("BAD STAMP: " + line);
    } else {
      messages.push_back(line);
    }
  }
  return messages;
}

} // namespace VornTest
