// The way away from the log on POSIX systems: a pre-initialisation function moves the process into
// a private directory before the libraries are initialised.
#include "log_away.h"

#include <VornCore/log.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// The private directory the library's log was opened in (empty when the process stayed where it
// started), and the starting directory, held open (-1 when the process did not move).
char g_logDirectory[PATH_MAX];
int g_startDirectory = -1;

// Runs before any library is initialised, so it calls the C library only, and allocates nothing.
// Without a way back (a starting directory that cannot be opened) or a private directory the
// process stays where it is.
void MoveAwayFromTheLog(int, char**, char**) {
  const int start = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (start < 0) return;
  static const char kTemplate[] = "/vorn-pcb-dump-XXXXXX";
  const char* bases[] = {std::getenv("TMPDIR"), "/tmp"};
  for (const char* base : bases) {
    if (base == nullptr || *base == '\0') continue;
    const std::size_t length = std::strlen(base);
    if (length + sizeof kTemplate > sizeof g_logDirectory) continue;
    std::memcpy(g_logDirectory, base, length);
    std::memcpy(g_logDirectory + length, kTemplate, sizeof kTemplate);
    if (mkdtemp(g_logDirectory) == nullptr) continue;
    if (chdir(g_logDirectory) == 0) {
      g_startDirectory = start;
      return;
    }
    rmdir(g_logDirectory);
  }
  g_logDirectory[0] = '\0';
  close(start);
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
  if (g_startDirectory < 0) return true;
  VornCore::DisableLog();
  const bool back = fchdir(g_startDirectory) == 0;
  close(g_startDirectory);
  g_startDirectory = -1;
  // The log's stream is still open; the name goes now, the file with the stream at the exit.
  const std::string log = std::string(g_logDirectory) + "/Vorn.log";
  unlink(log.c_str());
  rmdir(g_logDirectory);
  return back;
}
