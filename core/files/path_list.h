// The process's list of registered search paths, started and stopped by the library's load and
// unload sequences.
#pragma once

namespace VornCore::detail {

// Builds the empty list; a call while it exists changes nothing.
void StartPathList();
// Gives every entry back through the current allocator and destroys the list. A later
// registration builds it again.
void StopPathList();

} // namespace VornCore::detail
