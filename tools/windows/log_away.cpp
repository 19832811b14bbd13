// The way away from the log on Windows: the launcher vorn-pcb-dump started this dumper in a
// private directory and gave it the starting directory as its first argument.
#include "log_away.h"

#include <VornCore/log.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

bool ReturnFromTheLog(int& argc, char**& argv) {
  // Switched off first, so that no later line (the closing banner included) opens it elsewhere.
  VornCore::DisableLog();
  if (argc < 2) return false;
  const bool back = SetCurrentDirectoryA(argv[1]) != 0;
  // The program's name stays first; the starting directory goes.
  argv[1] = argv[0];
  ++argv;
  --argc;
  return back;
}
