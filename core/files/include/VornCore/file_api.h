// Raw file handles and whole-file operations.
//
// A thin layer with the calling conventions of the Windows file API the engine's code was written
// against, built on the platform's own file calls (POSIX descriptors, or CreateFileA and its
// family on Windows):
// - A handle is an unsigned 32-bit number (the POSIX descriptor, or the Windows HANDLE, whose
//   values always fit 32 bits); FILE_HANDLE_INVALID (4294967295)
//   marks a failed open. Positions are unsigned 32-bit, FILE_POSITION_INVALID (4294967295) marks a
//   failure, so nothing past 4294967294 bytes can be reached through a handle.
// - The raw handle functions log nothing and leave errno as the system set it for the caller that
//   wants the reason (on Windows GetLastError as well). Reads and writes are synchronous and
//   complete: they return after the whole size was transferred, the end of the file was met (reads)
//   or an error occurred.
// - DeleteFileA, VornCopyFile, MoveFileA and CreateDirectoryA write exactly one LogError line per
//   failure and return false. The line names the reason by the error's Windows name, chosen from
//   errno (on Windows from GetLastError's code: 2, 3, 4 and 5 by name, a sharing violation is an
//   Unknown error, a directory is ERROR_ACCESS_DENIED):
//     ENOENT, the file itself missing                      ERROR_FILE_NOT_FOUND
//     ENOENT for a missing directory of the path, ENOTDIR  ERROR_PATH_NOT_FOUND
//       (a directory being made: ENOENT always)
//     EMFILE, ENFILE                                       ERROR_TOO_MANY_OPEN_FILES
//     EACCES, EPERM, EROFS                                 ERROR_ACCESS_DENIED
//     anything else (an existing target, a directory...)  Unknown error
// - A String without text names no file: it fails like a missing one.
//
// Example:
//   uint32_t file = VornCreateFile("scene.bin", FILE_MODE_WRITE, FILE_CREATE_ALWAYS);
//   if (file != FILE_HANDLE_INVALID) { WriteFile(file, data, size, nullptr); CloseFile(file); }
#pragma once

#include <VornCore/export.h>
#include <VornCore/string.h>

#include <cstdint>

namespace VornCore {

// How VornCreateFile opens or creates its file.
enum FILE_CREATEATTRB {
  FILE_CREATE_NEW = 1,    // create; fail if the file exists
  FILE_CREATE_ALWAYS = 2, // create; an existing file is truncated
  FILE_OPEN_EXISTING = 3, // open; fail if the file does not exist
  FILE_OPEN_ALWAYS = 4    // open, creating the file if it does not exist
};

// Origin of a SeekFilePtr move. The value shifted right by one and masked to two bits is the move
// method (0 start, 1 current position, 2 end), so 0 also moves from the start.
enum FILE_SEEK { FILE_SEEK_BEGIN = 1, FILE_SEEK_CURRENT = 2, FILE_SEEK_END = 4 };

// Access mode bits of VornCreateFile; higher bits are ignored. The sharing bits say which other
// openers the file admits on Windows (none for a mode without them); POSIX has no mandatory
// sharing, so there they are accepted and have no effect: other openers are always admitted.
constexpr uint32_t FILE_MODE_READ = 1;
constexpr uint32_t FILE_MODE_WRITE = 2;
constexpr uint32_t FILE_MODE_SHARE_READ = 4;
constexpr uint32_t FILE_MODE_SHARE_WRITE = 8;

// Attribute bits of GetFileAttributesA.
constexpr uint32_t FILE_ATTRB_READONLY = 1; // the owner may not write
constexpr uint32_t FILE_ATTRB_HIDDEN = 2;   // the name begins with a dot
constexpr uint32_t FILE_ATTRB_SYSTEM = 4;   // never set: POSIX has no such mark
constexpr uint32_t FILE_ATTRB_DIRECTORY = 8;
constexpr uint32_t FILE_ATTRB_ARCHIVE = 16; // never set: POSIX keeps no backup mark
constexpr uint32_t FILE_ATTRB_NORMAL = 32;  // a file with none of the other bits

constexpr uint32_t FILE_HANDLE_INVALID = 4294967295u;
constexpr uint32_t FILE_POSITION_INVALID = 4294967295u;
constexpr uint32_t FILE_ATTRB_INVALID = 4294967295u;

// Opens or creates name with read and/or write access (a mode with neither opens for reading) and
// the given disposition. A created file gets read and write permission for everyone the umask
// admits. A directory, a null name and a disposition outside 1 to 4 (errno EINVAL) are refused.
// The handle is not inherited by programs the process executes. FILE_HANDLE_INVALID on failure.
VORN_CORE_API uint32_t VornCreateFile(const char* name, uint32_t mode,
                                      FILE_CREATEATTRB disposition);
// True when the handle was open and is now closed.
VORN_CORE_API bool CloseFile(uint32_t handle);
// Moves the position by distance (negative moves back) from origin and returns the new position.
// A move before the start, or one that would leave the position beyond 4294967294, fails and
// leaves the position where it was: FILE_POSITION_INVALID.
VORN_CORE_API uint32_t SeekFilePtr(uint32_t handle, int32_t distance, FILE_SEEK origin);
// The current position, or FILE_POSITION_INVALID.
VORN_CORE_API uint32_t GetFilePosition(uint32_t handle);
// Writes size bytes; the count written goes to *written when written is not null (also on failure).
VORN_CORE_API bool WriteFile(uint32_t handle, const void* data, uint32_t size, uint32_t* written);
// Reads up to size bytes; the count read goes to *read when read is not null. A read at the end of
// the file succeeds with 0 bytes.
VORN_CORE_API bool ReadFile(uint32_t handle, void* buffer, uint32_t size, uint32_t* read);

// Deletes a file; a directory is not deleted (the Unknown error line).
VORN_CORE_API bool DeleteFileA(const String& name);
// Copies the contents and the permission bits of from to to. An existing target is replaced only
// when overwrite is true; a copy onto the source itself fails. The copy is written to a new file
// beside the target, flushed to the disk and only then renamed over it, so a failed or
// interrupted copy leaves no partial target: an existing one keeps its old bytes (a symbolic link
// stays and the file it leads to is the one replaced). A FIFO, a device and a file in a directory
// that refuses new files are written in place (an existing target of another owner then keeps
// its bits).
VORN_CORE_API bool VornCopyFile(const String& from, const String& to, bool overwrite);
// Renames from to to, across file systems by copy and delete for a plain file: the complete copy
// takes the name only while it is free, then the source is removed. Fails when to exists:
// nothing is ever replaced.
VORN_CORE_API bool MoveFileA(const String& from, const String& to);
// The FILE_ATTRB_ bits of a file or directory (symbolic links followed), or FILE_ATTRB_INVALID
// when it cannot be examined. Nothing is logged.
VORN_CORE_API uint32_t GetFileAttributesA(const String& name);
// Makes the directory name together with every missing directory above it ("saves/slot1/maps"
// makes saves and saves/slot1 first where they are missing), with the permissions the umask
// admits. True when name is a directory afterwards, also when it was one already; false when name
// or a directory of its path is taken by a file, when it cannot be made, and for a null or empty
// name, each with one LogError line as for the operations above. A failure part of the way down
// leaves the directories already made in place. (Windows' <windows.h> defines a CreateDirectory
// macro; this function's name is unaffected.)
VORN_CORE_API bool CreateDirectoryA(const char* name);

} // namespace VornCore
