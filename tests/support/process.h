// Test support: temporary directories, child processes and the log file's lines.
#pragma once

#include <string>
#include <vector>

namespace VornTest {

// A fresh directory under the system's temporary directory, removed with its contents at the end.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
  std::string m_path;
};

struct ChildResult {
  int exitCode = -1;  // exit status, or -1 when the child did not exit normally
  int signal = 0;     // the signal that ended the child, or 0
  std::string output; // what it wrote to standard output
  std::string errors; // what it wrote to standard error
};

// Runs program with args in directory cwd and waits for it. An empty cwd keeps the current one.
// In a cross build whose programs run under an emulator (qemu-user), a program built for the
// target starts through that emulator as well; the host's own programs start directly.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     const std::string& cwd);

// Whether this build's programs run under an emulator (a cross build). There a program that
// starts another by itself (exec(3), not RunChild) succeeds only where the system hands the
// target's programs to an emulator (binfmt_misc), which varies from host to host.
bool UnderEmulator();

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& contents);

// The lines of a log file with the "[MM/DD/YY HH:MM:SS]  " stamp checked and removed. A line
// whose stamp is malformed is returned whole, prefixed with "BAD STAMP: ", so that the failing
// comparison shows it. A line that did not start with a stamp (the tail of a message holding a
// line feed) is returned as it is.
std::vector<std::string> ReadLogMessages(const std::string& path);

// True when text begins with a well-formed stamp "[MM/DD/YY HH:MM:SS]  ".
bool HasLogStamp(const std::string& line);

} // namespace VornTest
