// The library's load and unload sequences, in the order they run.
//
// The state the subsystems keep for the whole process is either constant-initialised and never
// destroyed (the log switches and stream, the allocator, the identity counters, ProfilerManager)
// or started and stopped here: nothing depends on the order in which static objects are built.
#include "library.h"

#include "files/path_list.h"
#include "runtime/log_internal.h"

#include <VornCore/log.h>
#include <VornCore/profiler.h>

#include <new>

namespace VornCore::detail {

void AttachLibrary() {
  // 1. The search-path list, before anything can register a path.
  StartPathList();
  // 2. The opening banner: its first line creates "Vorn.log".
  Log("\n");
  Log("=============== VornCore initializing all resources ===============\n");
  Log("\n");
  // 3. The profiler manager. It comes from the global heap, not the current allocator; a failure
  //    leaves it null and the library loaded.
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

void DetachLibrary() {
  // 1. The closing banner around the manager's destruction, which deletes the profilers left.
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
  // 2. The search paths a host left registered go back through the current allocator.
  StopPathList();
  // 3. The log, closed for good: a thread of the host that logs on after the unload can no longer
  //    reopen it and wipe it. A reload starts a new log.
  CloseLogStream();
}

} // namespace VornCore::detail
