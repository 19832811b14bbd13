// The library's load and unload hooks.
//
// VornCore has no initialisation call of its own. A static object of this file runs the attach
// sequence when the library is loaded and the detach sequence when it is unloaded, by dlclose or
// at the end of the process. The file is linked after every other source of the library (see
// CMakeLists.txt beside it), and a shared library constructs its static objects in link order and
// destroys them in reverse, so the hooks run after every other static object of the library has
// been set up and before any of them is torn down. The state the hooks use (the log switches and
// stream, the allocator, ProfilerManager) is constant-initialised and never destroyed anyway.
#include <VornCore/log.h>
#include <VornCore/profiler.h>

#include "runtime/log_internal.h"

#include <new>

namespace VornCore {
namespace {

void Attach() {
  Log("\n");
  Log("=============== VornCore initializing all resources ===============\n");
  Log("\n");
  // The manager comes from the global heap, not the current allocator; a failure leaves it null
  // and the library loaded.
  if (ProfilerManager == nullptr) ProfilerManager = new (std::nothrow) CProfilerManager;
  if (ProfilerManager != nullptr) {
    Log("...ProfilerManager successfully created\n");
  } else {
    LogError("ProfilerManager not created\n");
  }
  Log("\n");
  Log("=============== VornCore initialized ===============\n");
  Log("\n");
}

void Detach() {
  Log("\n");
  Log("=============== VornCore releasing all resources ===============\n");
  Log("\n");
  if (ProfilerManager != nullptr) {
    // ProfilerManager keeps pointing to the manager while it is destroyed: the profilers it
    // deletes take themselves off its list through it.
    delete ProfilerManager;
    ProfilerManager = nullptr;
  }
  Log("...ProfilerManager successfully released\n");
  Log("\n");
  Log("=============== VornCore released ===============\n");
  Log("\n");
}

class LibraryLifecycle {
public:
  LibraryLifecycle() { Attach(); }
  ~LibraryLifecycle() {
    Detach();
    // Closed here so that a reload opens, and truncates, the file afresh. The switch goes off
    // so that nothing running after the unload in this process can reopen the log and wipe it.
    detail::CloseLogStream();
    DisableLog();
  }
  LibraryLifecycle(const LibraryLifecycle&) = delete;
  LibraryLifecycle& operator=(const LibraryLifecycle&) = delete;
};

LibraryLifecycle g_lifecycle;

} // namespace
} // namespace VornCore
