// Registered search paths: one process-wide list through which FindFile finds files by bare name.
//
// Conventions:
// - Entries are kept exactly as registered: no separator is added or removed, no case is changed.
//   RegisterPath refuses an exact (byte for byte) duplicate; ReleasePath matches ignoring ASCII
//   case, as String comparison does.
// - The list order is the search order: registration order, except that ReleasePath moves the
//   last entry into the released one's place.
// - The list lives from the load of the library to its unload. Threads: single-threaded by
//   design, one list for the process: register, release and find from one thread at a time.
//
// Example:
//   RegisterPath("data");
//   bool found;
//   String name = FindFile("tree.pcb", &found); // "tree.pcb" if it is here, else "data/tree.pcb"
#pragma once

#include <VornCore/export.h>
#include <VornCore/string.h>

namespace VornCore {

// Appends a copy of path unless an entry equals it exactly. False for a null path, and when the
// list cannot grow (nothing is stored then); true otherwise, a path already present included.
VORN_CORE_API bool RegisterPath(const char* path);
// Removes the first entry equal to path ignoring ASCII case; false when there is none.
VORN_CORE_API bool ReleasePath(const char* path);
// Empties the list and releases its storage; always true.
VORN_CORE_API bool ReleasePaths();

// The name by which a file can be opened. Tried in order: name itself (relative to the current
// directory, or absolute), then each non-empty registered path followed by name, with a '/'
// between them unless the path already ends with '/' or a backslash. A directory is never found.
// Found: *found is true and the name tried is returned. Not found: *found is false and the result
// is the empty text. A null name gives a String without text and leaves *found alone; otherwise
// found must be a valid pointer.
VORN_CORE_API String FindFile(const char* name, bool* found);

} // namespace VornCore
