// The entry point on POSIX systems: a shared library constructs its static objects when it is
// loaded and destroys them when it is unloaded (dlclose, or the end of the process), so one static
// object runs the load and unload sequences. The sequences themselves depend on no other static
// object of the library.
#include "library.h"

namespace {

struct LibraryEntry {
  LibraryEntry() { VornCore::detail::AttachLibrary(); }
  ~LibraryEntry() { VornCore::detail::DetachLibrary(); }
  LibraryEntry(const LibraryEntry&) = delete;
  LibraryEntry& operator=(const LibraryEntry&) = delete;
};

LibraryEntry g_entry;

} // namespace
