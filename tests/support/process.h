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

// The system's directory for temporary files, without a separator at its end: /tmp, or
// GetTempPathA's answer on Windows.
std::string SystemTemporaryDirectory();

// Makes a directory of a new name, prefix followed by a few characters, in parent; its path, or
// an empty text when none can be made.
std::string MakeUniqueDirectory(const std::string& parent, const std::string& prefix);

// Removes path and everything in it, also what a test made read-only.
void RemoveTree(const std::string& path);

// Makes one directory; mode is its POSIX permission bits (Windows has none for a directory).
bool MakeDirectory(const std::string& path, unsigned mode = 0700);

// Gives an existing file the length size, extended with zeros (sparse where the file system can).
bool ResizeFile(const std::string& path, unsigned long long size);

// Sets or clears the read-only attribute of a file or directory (Windows only: POSIX has none).
bool SetReadOnlyAttribute(const std::string& path, bool readOnly);

// Whether the system reports the read-only attribute on path (Windows only). Wine keeps none on
// a directory, where Windows keeps it.
bool HasReadOnlyAttribute(const std::string& path);

// Whether the system refuses to open a read-only file for writing to this process: Windows does,
// but Wine run by root on Linux maps the attribute to permission bits that root overrides.
bool ReadOnlyAttributeHolds();

// Gives the file at existing a second name, link (a hard link).
bool MakeHardLink(const std::string& existing, const std::string& link);

// Sets the environment variable name to value, or removes it for a null value.
void SetEnvironment(const char* name, const char* value);

// Whether programs the process starts inherit the open file (a descriptor without FD_CLOEXEC, a
// handle with HANDLE_FLAG_INHERIT), given as the raw handle functions give it.
bool IsInherited(unsigned long long file);

// Takes an exclusive lock tied to the file at path and holds it until the process ends, waiting
// while another process holds it. The file's bytes stay writable through other opens.
bool HoldProcessLock(const std::string& path);

// The process's own id.
int ProcessId();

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
// A file that the C runtime wrote as text (the log, a child's output): on Windows its line ends are
// "\r\n", which come back as "\n"; elsewhere ReadFile.
std::string ReadTextFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& contents);

// The lines of a log file with the "[MM/DD/YY HH:MM:SS]  " stamp checked and removed. A line
// whose stamp is malformed is returned whole, prefixed with "BAD STAMP: ", so that the failing
// comparison shows it. A line that did not start with a stamp (the tail of a message holding a
// line feed) is returned as it is.
std::vector<std::string> ReadLogMessages(const std::string& path);

// True when text begins with a well-formed stamp "[MM/DD/YY HH:MM:SS]  ".
bool HasLogStamp(const std::string& line);

} // namespace VornTest
