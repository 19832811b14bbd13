// The entry point on Windows: the system calls DllMain with DLL_PROCESS_ATTACH when the DLL is
// loaded (LoadLibrary, or the start of a program that links it) and DLL_PROCESS_DETACH when it is
// unloaded (FreeLibrary, or the end of the process). The runtime has built the library's static
// objects before the attach call and destroys them after the detach call, so the sequences run
// where the POSIX entry's static object runs them.
#include "library.h"
#include "runtime/log_internal.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  switch (reason) {
  case DLL_PROCESS_ATTACH:
    // Threads of the host need no call of their own: nothing happens on their attach and detach.
    DisableThreadLibraryCalls(instance);
    VornCore::detail::AttachLibrary();
    break;
  case DLL_PROCESS_DETACH:
    // At the exit (reserved not null) the system has already ended every other thread, some
    // perhaps inside the log's lock.
    if (reserved != nullptr) VornCore::detail::EndOfOtherThreads();
    VornCore::detail::DetachLibrary();
    break;
  default:
    break;
  }
  // Loading never fails on the library's account.
  return TRUE;
}
