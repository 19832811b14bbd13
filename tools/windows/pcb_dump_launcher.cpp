// vorn-pcb-dump on Windows: starts the dumper (vorn-pcb-dump-worker.exe, beside this program) in a
// new private directory, so that the log its libraries open lands there (see log_away.h), waits
// for it and removes the directory, log and all. The dumper gets the starting directory first and
// then this program's arguments; its output and exit status are this program's.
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

// A new directory under the system's temporary directory; empty when none can be made.
std::string MakePrivateDirectory() {
  char base[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof base, base);
  if (length == 0 || length > MAX_PATH) return std::string();
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string path = std::string(base, length) + "vorn-pcb-dump-" +
                             std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt);
    if (CreateDirectoryA(path.c_str(), nullptr)) return path;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return std::string();
}

} // namespace

int main(int argc, char** argv) {
  char self[MAX_PATH];
  const DWORD selfLength = GetModuleFileNameA(nullptr, self, sizeof self);
  char start[MAX_PATH];
  const DWORD startLength = GetCurrentDirectoryA(sizeof start, start);
  const std::string privateDirectory = MakePrivateDirectory();
  if (selfLength == 0 || selfLength >= sizeof self || startLength == 0 ||
      startLength >= sizeof start || privateDirectory.empty()) {
    std::fprintf(stderr, "vorn-pcb-dump: cannot make a private directory for the log\n");
    return 1;
  }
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
