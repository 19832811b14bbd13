#include <VornCore/array.h>
#include <VornCore/file_names.h>
#include <VornCore/paths.h>

#include <cstring>
#include <string>

namespace VornCore {
namespace {

// Built on first use and destroyed when the library unloads, so a registration made while other
// static objects are being built finds a ready list.
Array<String>& Paths() {
  static Array<String> paths;
  return paths;
}

} // namespace

bool RegisterPath(const char* path) {
  if (path == nullptr) return false;
  Array<String>& paths = Paths();
  for (int i = 0; i < paths.Size(); ++i) {
    const char* entry = paths.GetEntry(i).Get();
    if (entry != nullptr && std::strcmp(entry, path) == 0) return true;
  }
  const int before = paths.Size();
  paths.Add(String(path));
  // A growth step the allocator refused leaves the list as it was.
  return paths.Size() != before;
}

bool ReleasePath(const char* path) {
  if (path == nullptr) return false;
  Array<String>& paths = Paths();
  const int index = paths.Find(String(path));
  if (index < 0) return false;
  paths.DeleteIndex(index);
  return true;
}

bool ReleasePaths() {
  Paths().Empty();
  return true;
}

String FindFile(const char* name, bool* found) {
  if (name == nullptr) return String();
  if (FileExists(name)) {
    *found = true;
    return String(name);
  }
  const Array<String>& paths = Paths();
  std::string candidate;
  for (int i = 0; i < paths.Size(); ++i) {
    const String& path = paths.GetEntry(i);
    if (path.IsEmpty()) continue;
    candidate = path.Get();
    const char last = candidate.back();
    if (last != '/' && last != '\\') candidate += '/';
    candidate += name;
    if (FileExists(candidate.c_str())) {
      *found = true;
      return String(candidate.c_str());
    }
  }
  *found = false;
  return String("");
}

} // namespace VornCore
