// The log's own teardown, for the library's unload hook.
#pragma once

namespace VornCore {
namespace detail {

// Closes the log for good: a line that comes later, from a thread still running after the unload,
// is dropped, and never opens (and truncates) the file again. A new load of the library starts
// with a new, unopened log.
void CloseLogStream();

// Tells the log that the system has stopped every other thread of the process, as Windows does at
// the exit before it unloads the libraries: a lock held by one of them is never given back, so
// the log stops waiting for its lock.
void EndOfOtherThreads();

} // namespace detail
} // namespace VornCore
