// Process and thread ids on Windows: GetCurrentProcessId and GetCurrentThreadId, the ids that
// the Task Manager and the debuggers show.
#include "base/platform_process.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace VornCore::detail {

uint64_t CurrentProcessId() { return static_cast<uint64_t>(GetCurrentProcessId()); }

uint64_t CurrentThreadId() { return static_cast<uint64_t>(GetCurrentThreadId()); }

} // namespace VornCore::detail
