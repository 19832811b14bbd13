#include <VornCore/array.h>
#include <VornCore/file_names.h>
#include <VornCore/paths.h>

#include "path_list.h"

#include <cstring>
#include <new>
#include <string>

namespace VornCore {
namespace {

// The list lives in static storage and is built and destroyed explicitly: its lifetime follows
// the library's load and unload sequences, not the order of static objects.
alignas(Array<String>) unsigned char g_pathStorage[sizeof(Array<String>)];
Array<String>* g_paths = nullptr;

// Built on first use as well, so a registration made before the load sequence finds a list.
Array<String>& Paths() {
  detail::StartPathList();
  return *g_paths;
}

} // namespace

namespace detail {

void StartPathList() {
  if (g_paths == nullptr) g_paths = ::new (static_cast<void*>(g_pathStorage)) Array<String>;
}

void StopPathList() {
  if (g_paths == nullptr) return;
  g_paths->~Array<String>();
  g_paths = nullptr;
}

} // namespace detail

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
