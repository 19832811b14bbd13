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

namespace VornTest {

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

  std::vector<std::string> argv{program};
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
    execv(program.c_str(), raw.data());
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
