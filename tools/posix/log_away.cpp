// The way away from the log on POSIX systems: a pre-initialisation function moves the process into
// a private directory before the libraries are initialised, or ends it there when it cannot.
#include "log_away.h"

#include <VornCore/log.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

// Where the private directory is made when TMPDIR names no directory. A test build names another.
#ifndef VORN_PCB_DUMP_TEMPORARY_DIRECTORY
#define VORN_PCB_DUMP_TEMPORARY_DIRECTORY "/tmp"
#endif

namespace {

// A handle on a directory that serves as the way back to it: where the system has O_PATH it needs
// no right to read the directory, so a start directory that is writable but not readable serves.
#ifdef O_PATH
constexpr int kWayBack = O_PATH;
#else
constexpr int kWayBack = O_RDONLY;
#endif

// The private directory the library's log is opened in, and the starting directory, held open
// (-1 before the process moved).
char g_logDirectory[PATH_MAX];
int g_startDirectory = -1;

// Says on standard error why the tool does not run and ends the process, before any library has
// been initialised: the library has opened no log anywhere, so the Vorn.log where the tool was
// started stays as it is.
[[noreturn]] void Refuse(const char* what, const char* where, int error) {
  const char* const parts[] = {"vorn-pcb-dump: cannot ",
                               what,
                               where,
                               ": ",
                               std::strerror(error),
                               "; not run, so as to leave the Vorn.log of this directory alone\n"};
  for (const char* part : parts) {
    if (write(STDERR_FILENO, part, std::strlen(part)) < 0) break;
  }
  _exit(kNoPrivateDirectoryStatus);
}

// The value of the variable TMPDIR in environment, or null. The C library's own getenv may not
// see the environment yet when the pre-initialisation functions run.
const char* TemporaryDirectoryVariable(char** environment) {
  static const char kName[] = "TMPDIR=";
  for (char** entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, kName, sizeof kName - 1) == 0) return *entry + sizeof kName - 1;
  }
  return nullptr;
}

// Runs before any library is initialised, so it calls the C library only, and allocates nothing.
// The private directory goes in TMPDIR, or where the system keeps temporary files when TMPDIR is
// unset or empty; a TMPDIR that names no usable directory is refused, not passed over.
void MoveAwayFromTheLog(int, char**, char** environment) {
  const int start = open(".", kWayBack | O_DIRECTORY | O_CLOEXEC);
  if (start < 0) Refuse("hold on to the starting directory", "", errno);
  const char* base = TemporaryDirectoryVariable(environment);
  if (base == nullptr || *base == '\0') base = VORN_PCB_DUMP_TEMPORARY_DIRECTORY;
  static const char kTemplate[] = "/vorn-pcb-dump-XXXXXX";
  const std::size_t length = std::strlen(base);
  if (length + sizeof kTemplate > sizeof g_logDirectory) {
    Refuse("make a private directory in ", base, ENAMETOOLONG);
  }
  std::memcpy(g_logDirectory, base, length);
  std::memcpy(g_logDirectory + length, kTemplate, sizeof kTemplate);
  if (mkdtemp(g_logDirectory) == nullptr) Refuse("make a private directory in ", base, errno);
  if (chdir(g_logDirectory) != 0) {
    const int error = errno;
    rmdir(g_logDirectory);
    Refuse("enter the private directory ", g_logDirectory, error);
  }
  g_startDirectory = start;
}

// An executable's pre-initialisation array, which the dynamic loader runs before the
// initialisation functions of the libraries.
using PreInitialisation = void (*)(int, char**, char**);
[[gnu::used, gnu::section(".preinit_array")]] const PreInitialisation g_moveAwayFromTheLog =
    &MoveAwayFromTheLog;

} // namespace

// Switches the log off first, so that no later line (the library's closing banner included)
// opens it in the starting directory, then goes back there and removes the private directory.
bool ReturnFromTheLog(int&, char**&) {
  VornCore::DisableLog();
  if (g_startDirectory < 0) return false;
  const bool back = fchdir(g_startDirectory) == 0;
  close(g_startDirectory);
  g_startDirectory = -1;
  // The log's stream is still open; the name goes now, the file with the stream at the exit.
  const std::string log = std::string(g_logDirectory) + "/Vorn.log";
  unlink(log.c_str());
  rmdir(g_logDirectory);
  return back;
}
