// vorn-pcb-dump on Windows: starts the dumper (vorn-pcb-dump-worker.exe, beside this program) in a
// new private directory, so that the log its libraries open lands there (see log_away.h), waits
// for it and removes the directory, log and all. The dumper gets the starting directory first and
// then this program's arguments; its output and exit status are this program's.
#include "log_away.h"

#include <cstdio>
#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

// One argument of a command line as the C runtime splits it again: quoted, with the backslashes
// before a quote doubled.
std::string Quoted(const char* argument) {
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (const char* c = argument; *c != '\0'; ++c) {
    if (*c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(*c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += *c;
  }
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

// Says on standard error why the dumper does not run; the status to exit with. No Vorn.log has
// been touched: this program does not load the libraries.
int Refuse(const std::string& what, DWORD error) {
  std::fprintf(stderr,
               "vorn-pcb-dump: cannot %s: error %lu; not run, so as to leave the Vorn.log of this "
               "folder alone\n",
               what.c_str(), static_cast<unsigned long>(error));
  return kNoPrivateDirectoryStatus;
}

// A new directory under the system's temporary directory, or empty with error set to the reason
// when none can be made (base then names where it was tried).
std::string MakePrivateDirectory(std::string& base, DWORD& error) {
  char path[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof path, path);
  if (length == 0 || length > MAX_PATH) {
    error = length == 0 ? GetLastError() : ERROR_BUFFER_OVERFLOW;
    return std::string();
  }
  base.assign(path, length);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string made = base + "vorn-pcb-dump-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(attempt);
    if (CreateDirectoryA(made.c_str(), nullptr)) return made;
    error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS) break;
  }
  return std::string();
}

} // namespace

int main(int argc, char** argv) {
  char self[MAX_PATH];
  const DWORD selfLength = GetModuleFileNameA(nullptr, self, sizeof self);
  if (selfLength == 0 || selfLength >= sizeof self) {
    return Refuse("find its own folder", selfLength == 0 ? GetLastError() : ERROR_BUFFER_OVERFLOW);
  }
  char start[MAX_PATH];
  const DWORD startLength = GetCurrentDirectoryA(sizeof start, start);
  if (startLength == 0 || startLength >= sizeof start) {
    return Refuse("name the starting folder",
                  startLength == 0 ? GetLastError() : ERROR_BUFFER_OVERFLOW);
  }
  std::string base = "the temporary folder";
  DWORD error = 0;
  const std::string privateDirectory = MakePrivateDirectory(base, error);
  if (privateDirectory.empty()) return Refuse("make a private folder in " + base, error);
  std::string worker(self, selfLength);
  worker = worker.substr(0, worker.find_last_of("\\/") + 1) + "vorn-pcb-dump-worker.exe";

  std::string commandLine = Quoted(worker.c_str()) + " " + Quoted(start);
  for (int i = 1; i < argc; ++i) commandLine += " " + Quoted(argv[i]);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child{};
  DWORD status = 1;
  if (CreateProcessA(worker.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                     privateDirectory.c_str(), &startup, &child)) {
    WaitForSingleObject(child.hProcess, INFINITE);
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
  } else {
    std::fprintf(stderr, "vorn-pcb-dump: cannot start %s\n", worker.c_str());
  }
  DeleteFileA((privateDirectory + "\\Vorn.log").c_str());
  RemoveDirectoryA(privateDirectory.c_str());
  return static_cast<int>(status);
}
