// Test support on Windows: temporary directories under GetTempPathA, child processes with
// CreateProcessA. Under Wine the build host's absolute paths ("/work/...") are reached through
// Wine's Z: drive, which maps the host's root.
#include "support/process.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace VornTest {
namespace {

// A path of the build host given to Windows: "/x" becomes "Z:/x" (Wine's drive of the host's
// root); a Windows path is kept.
std::string HostPath(const std::string& path) {
  return !path.empty() && path[0] == '/' ? "Z:" + path : path;
}

// One argument of a command line as the C runtime splits it again: quoted, with the backslashes
// before a quote doubled.
std::string Quoted(const std::string& argument) {
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

// A file the child writes its output to: inherited, and shared so that this process reads it.
HANDLE InheritedOutput(const std::string& path) {
  SECURITY_ATTRIBUTES security{};
  security.nLength = sizeof security;
  security.bInheritHandle = TRUE;
  return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &security,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

std::string SystemTemporaryDirectory() {
  char base[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof base, base);
  if (length == 0 || length > MAX_PATH) return "C:\\Windows\\Temp";
  std::string folder(base, length);
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

std::string MakeUniqueDirectory(const std::string& parent, const std::string& prefix) {
  // The process id and a count tell the folders of parallel test processes apart.
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string path = HostPath(parent) + "\\" + prefix +
                             std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(counter++);
    if (CreateDirectoryA(path.c_str(), nullptr)) return path;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return std::string();
}

void RemoveTree(const std::string& path) {
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((path + "\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = entry.cFileName;
      if (name == "." || name == "..") continue;
      const std::string full = path + "\\" + name;
      // A test may have made an entry read-only; it goes all the same.
      SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        RemoveTree(full);
      } else {
        DeleteFileA(full.c_str());
      }
    } while (FindNextFileA(search, &entry));
    FindClose(search);
  }
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  RemoveDirectoryA(path.c_str());
}

bool MakeDirectory(const std::string& path, unsigned) {
  return CreateDirectoryA(HostPath(path).c_str(), nullptr) != 0;
}

bool ResizeFile(const std::string& path, unsigned long long size) {
  HANDLE file = CreateFileA(HostPath(path).c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  const bool done = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  CloseHandle(file);
  return done;
}

bool SetReadOnlyAttribute(const std::string& path, bool readOnly) {
  const std::string name = HostPath(path);
  const DWORD attributes = GetFileAttributesA(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  DWORD changed = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if (readOnly) changed |= FILE_ATTRIBUTE_READONLY;
  return SetFileAttributesA(name.c_str(), changed != 0 ? changed : FILE_ATTRIBUTE_NORMAL) != 0;
}

bool HasReadOnlyAttribute(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(HostPath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool ReadOnlyAttributeHolds() {
  static const bool holds = [] {
    TempDir dir;
    const std::string path = dir.File("probe");
    WriteFile(path, "x");
    SetReadOnlyAttribute(path, true);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool refused = file == INVALID_HANDLE_VALUE;
    if (!refused) CloseHandle(file);
    return refused;
  }();
  return holds;
}

bool MakeHardLink(const std::string& existing, const std::string& link) {
  return CreateHardLinkA(HostPath(link).c_str(), HostPath(existing).c_str(), nullptr) != 0;
}

void SetEnvironment(const char* name, const char* value) {
  // The C runtime's copy, which getenv reads, and the process's own, which children inherit.
  _putenv_s(name, value != nullptr ? value : "");
  SetEnvironmentVariableA(name, value);
}

bool IsInherited(unsigned long long file) {
  DWORD flags = 0;
  HANDLE handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(file));
  return GetHandleInformation(handle, &flags) != 0 && (flags & HANDLE_FLAG_INHERIT) != 0;
}

bool HoldProcessLock(const std::string& path) {
  HANDLE file = CreateFileA(HostPath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Windows locks are mandatory: the byte locked lies far beyond any file's end, so writes pass
  // while another process waits for the lock. The handle is deliberately never closed.
  OVERLAPPED farAway{};
  farAway.OffsetHigh = 0x7FFFFFFF;
  return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &farAway) != 0;
}

int ProcessId() { return static_cast<int>(GetCurrentProcessId()); }

TempDir::TempDir() {
  m_path = MakeUniqueDirectory(SystemTemporaryDirectory(), "vorn-test-");
  if (m_path.empty()) throw std::runtime_error("CreateDirectoryA failed");
}

TempDir::~TempDir() { RemoveTree(m_path); }

ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     const std::string& cwd) {
  // Outputs go through files, not pipes, so a chatty child can never block on a full pipe.
  TempDir scratch;
  const std::string outPath = scratch.File("stdout");
  const std::string errPath = scratch.File("stderr");
  HANDLE out = InheritedOutput(outPath);
  HANDLE err = InheritedOutput(errPath);
  if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
    throw std::runtime_error("cannot create the child's output files");
  }

  const std::string application = HostPath(program);
  std::string commandLine = Quoted(application);
  for (const std::string& argument : args) commandLine += " " + Quoted(argument);
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  const std::string directory = HostPath(cwd);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION child{};
  const BOOL started =
      CreateProcessA(application.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     cwd.empty() ? nullptr : directory.c_str(), &startup, &child);
  CloseHandle(out);
  CloseHandle(err);
  ChildResult result;
  if (!started) {
    // As the POSIX form's child reports a program that cannot be executed.
    result.exitCode = 127;
    return result;
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  // Windows has no signals: a crash is an exit code (an NTSTATUS such as 0xC0000005).
  result.exitCode = static_cast<int>(code);
  // The child's streams are text streams.
  result.output = ReadTextFile(outPath);
  result.errors = ReadTextFile(errPath);
  return result;
}

// Windows programs start Windows programs by themselves, under Wine too.
bool UnderEmulator() { return false; }

} // namespace VornTest
