#include <VornCore/file_names.h>
#include <VornCore/string.h>

#include "file_size.h"

#include "base/ascii.h"
#include "base/platform_file.h"

#include <cstring>

namespace VornCore {
namespace {

constexpr size_t kNameBufferSize = 1024;
constexpr size_t kDirectoryBufferSize = 260;

// The results, one buffer per function and thread: a result stays valid until the same function
// is called again on the same thread.
thread_local char t_changedName[kNameBufferSize];
thread_local char t_removedName[kNameBufferSize];
thread_local char t_currentDirectory[kDirectoryBufferSize];

// Copies name lowered into buffer and returns its last dot, or null. False when it does not fit;
// the buffer then holds the empty text. name may be the buffer's last result or lie inside it:
// it is measured before the buffer changes, and a forward copy never overtakes its source.
bool LowerInto(char (&buffer)[kNameBufferSize], const char* name, char*& lastDot) {
  lastDot = nullptr;
  const size_t length = name != nullptr ? std::strlen(name) : kNameBufferSize;
  if (length >= kNameBufferSize) {
    buffer[0] = '\0';
    return false;
  }
  for (size_t i = 0; i < length; ++i) {
    // Only 'A' to 'Z' change, the same in every locale, as String::ToLower does.
    buffer[i] = detail::AsciiToLower(name[i]);
    if (buffer[i] == '.') lastDot = buffer + i;
  }
  buffer[length] = '\0';
  return true;
}

// Position of the separator RemovePath and GetPath split at: the last backslash, else the last
// slash; null when there is neither.
const char* LastSeparator(const char* text) {
  const char* backslash = std::strrchr(text, '\\');
  return backslash != nullptr ? backslash : std::strrchr(text, '/');
}

void ReplaceAll(char* name, char from, char to) {
  if (name == nullptr) return;
  for (char* c = name; *c != '\0'; ++c) {
    if (*c == from) *c = to;
  }
}

} // namespace

namespace detail {

uint32_t ReportedFileSize(NativeFile file) {
  uint64_t end = 0;
  if (!EndOffset(file, end) || end > 2147483647u) return kUnknownFileSize;
  return static_cast<uint32_t>(end);
}

} // namespace detail

// The rule of what a file is lives in the platform layer; String::IsFile asks the same question.
bool FileExists(const char* name) { return detail::IsFile(name); }

uint32_t GetFileSize(const char* name) {
  const detail::PlatformFile file = detail::OpenForReading(name);
  if (!file.IsOpen()) return 0;
  return detail::ReportedFileSize(file.Get());
}

const char* ChangeExtension(const char* name, const char* extension) {
  // The extension may be, or lie inside, the last result: keep a copy before the name is
  // written over it. One that fills the buffer alone leaves no room for any name.
  char added[kNameBufferSize];
  const size_t addedLength = extension != nullptr ? std::strlen(extension) : 0;
  if (addedLength >= kNameBufferSize) {
    t_changedName[0] = '\0';
    return t_changedName;
  }
  std::memcpy(added, extension != nullptr ? extension : "", addedLength);
  char* dot;
  if (!LowerInto(t_changedName, name, dot)) return t_changedName;
  size_t stem = std::strlen(t_changedName);
  if (dot != nullptr) {
    stem = static_cast<size_t>(dot - t_changedName) + 1;
  } else if (stem + 1 < kNameBufferSize) {
    t_changedName[stem++] = '.';
  } else {
    t_changedName[0] = '\0';
    return t_changedName;
  }
  if (stem + addedLength >= kNameBufferSize) {
    t_changedName[0] = '\0';
    return t_changedName;
  }
  std::memcpy(t_changedName + stem, added, addedLength);
  t_changedName[stem + addedLength] = '\0';
  return t_changedName;
}

const char* RemoveExtension(const char* name) {
  char* dot;
  if (LowerInto(t_removedName, name, dot) && dot != nullptr) *dot = '\0';
  return t_removedName;
}

void UnixToDosName(char* name) { ReplaceAll(name, '/', '\\'); }
void DosToUnixName(char* name) { ReplaceAll(name, '\\', '/'); }

bool RemovePath(String& name) {
  if (name.IsEmpty()) return false;
  const char* separator = LastSeparator(name.Get());
  if (separator == nullptr) return false;
  // The tail lies inside the old text: copy it before replacing the name.
  String tail(separator + 1);
  name = tail;
  return true;
}

bool GetPath(const String& name, String& path) {
  if (name.IsEmpty()) return false;
  const char* separator = LastSeparator(name.Get());
  if (separator == nullptr) return false;
  String head;
  head.Set(name.Get(), static_cast<int>(separator - name.Get()) + 1);
  path = head; // name and path may be the same String
  return true;
}

const char* GetCurDirectory() {
  // A long directory is read whole first, so that a refusal is not mistaken for a short answer.
  char directory[4096];
  t_currentDirectory[0] = '\0';
  if (!detail::CurrentDirectory(directory, sizeof directory)) return t_currentDirectory;
  size_t length = std::strlen(directory);
  // The root ("/", or "C:\\" on Windows) already ends with the platform's separator.
  const bool endsWithSeparator = length > 0 && detail::IsDirectorySeparator(directory[length - 1]);
  const size_t needed = length + (endsWithSeparator ? 0 : 1);
  if (needed >= kDirectoryBufferSize) return t_currentDirectory;
  std::memcpy(t_currentDirectory, directory, length);
  if (!endsWithSeparator) t_currentDirectory[length++] = detail::DirectorySeparator();
  t_currentDirectory[length] = '\0';
  return t_currentDirectory;
}

bool SetCurDirectory(const char* directory) { return detail::ChangeDirectory(directory); }

} // namespace VornCore
