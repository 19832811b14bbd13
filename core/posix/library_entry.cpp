// The entry point on POSIX systems, and of the static archive on every system: a shared library
// constructs its static objects when it is loaded and destroys them when it is unloaded (dlclose,
// or the end of the process), and a program does the same with the objects linked into it, so one
// static object runs the load and unload sequences. The sequences themselves depend on no other
// static object of the library.
#include "library.h"

// Linked from a static archive, this object would be left out of a program that names none of its
// symbols: the archive's link interface marks this one as undefined (-u), which pulls the object
// in. A shared library holds it anyway and keeps it out of its dynamic symbols.
extern "C" const int vorn_core_library_entry = 1;

namespace {

struct LibraryEntry {
  LibraryEntry() { VornCore::detail::AttachLibrary(); }
  ~LibraryEntry() { VornCore::detail::DetachLibrary(); }
  LibraryEntry(const LibraryEntry&) = delete;
  LibraryEntry& operator=(const LibraryEntry&) = delete;
};

// The first priority a program may use: linked into a program, the entry is built before the
// program's own static objects (and destroyed after them), as a shared library is loaded before
// the program's objects are built and unloaded after they are destroyed.
__attribute__((init_priority(101))) LibraryEntry g_entry;

} // namespace
