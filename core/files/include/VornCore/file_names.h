// File names: existence and size tests, extensions, separators and the current directory.
//
// Conventions:
// - A name is a file when it opens for reading and is not a directory. Every reader of the
//   library takes files by this one rule, so FileExists agrees with CCustomFile, the raw handles,
//   CIOStorage::LoadFile and the model loader. A FIFO or a device is a file without a size: the
//   readers that take a whole file at once (LoadFile, the model loader) refuse it, the others read
//   it. Opening a FIFO waits for its writer, as the C library's open does.
// - ChangeExtension, RemoveExtension and GetCurDirectory return a pointer to a buffer of their
//   own, one per thread, overwritten by their next call on the same thread: copy what you keep.
//   Calls on different threads never touch each other's results. A name or a result that does
//   not fit the buffer gives the empty text, never a cut one, so a result is either whole or
//   visibly missing. (The current directory itself belongs to the process: SetCurDirectory on one
//   thread changes what every thread's GetCurDirectory reads.)
// - Extensions are found at the last dot of the whole name, a dot in a directory part included
//   ("dir.old/readme" has the extension "old/readme").
// - RemovePath and GetPath take a backslash as a separator before a slash: only a name without
//   any backslash is split at its last slash. UnixToDosName and DosToUnixName convert in place.
// - Nothing here logs; results say what went wrong.
//
// Example:
//   String name("Models/Tree.PCB");
//   const char* cache = ChangeExtension(name, "bin"); // "models/tree.bin"
//   RemovePath(name);                                 // name is now "Tree.PCB"
#pragma once

#include <VornCore/export.h>
#include <VornCore/string.h>

#include <cstdint>

namespace VornCore {

// True when name is neither null nor empty and names a file that can be opened for reading.
VORN_CORE_API bool FileExists(const char* name);
// The size of the file in bytes; 0 when it cannot be opened (a null name or a directory
// included), 4294967295 for a file of more than 2147483647 bytes.
VORN_CORE_API uint32_t GetFileSize(const char* name);

// The name in lower case (ASCII letters), cut after its last dot, with extension appended as
// passed (without its dot). A name without a dot gets a dot and the extension. Names of 1024
// characters or more and results beyond 1023 characters give the empty text; a null name or
// extension counts as the empty text.
VORN_CORE_API const char* ChangeExtension(const char* name, const char* extension);
// The name in lower case without its last dot and what follows; the whole lowered name when it
// has no dot. Names of 1024 characters or more (and a null name) give the empty text.
VORN_CORE_API const char* RemoveExtension(const char* name);

// Replace every slash by a backslash, or the reverse, in place; null is accepted.
VORN_CORE_API void UnixToDosName(char* name);
VORN_CORE_API void DosToUnixName(char* name);

// Keeps the part of name after its last separator; false, name unchanged, when it has none.
VORN_CORE_API bool RemovePath(String& name);
// Sets path to name up to and including its last separator; false, path unchanged, when none.
VORN_CORE_API bool GetPath(const String& name, String& path);

// The current directory followed by the platform's separator, '/' ('\\' on Windows; none is
// added to a root, "/" or "C:\\"), usable as a prefix of names. The empty text when it cannot be
// read or does not fit 259 characters with its separator.
VORN_CORE_API const char* GetCurDirectory();
// Changes the process's current directory; false, and the directory unchanged, on failure.
VORN_CORE_API bool SetCurDirectory(const char* directory);

} // namespace VornCore
