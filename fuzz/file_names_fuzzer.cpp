// File names from the input through FindFile (with registered search paths), ChangeExtension,
// RemoveExtension, RemovePath, GetPath and the separator conversions, each result checked
// against a plain transcription of its rule.
//
// Input: a name, then optionally a zero byte and an extension. Every file the target makes lies
// in its scratch directory, and it only opens names for reading. A name that could leave the
// scratch directory and the current directory (absolute, or holding "..") is not looked up: a
// look-up opens what it finds, and some devices block when opened.
#include "fuzz_support.h"

#include <VornCore/file_names.h>
#include <VornCore/paths.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

using VornCore::String;

namespace {

// The registered paths, in search order: one without a final separator, one with it, an empty
// one (skipped) and one that ends with a backslash, which is joined to the name as it stands.
std::vector<std::string>& Registered() {
  static std::vector<std::string> paths;
  return paths;
}

std::string Dynamic() { return VornFuzz::ScratchDirectory::Path() + "/dyn/"; }

void MakeDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0755) != 0) {
    std::perror(path.c_str());
    std::abort();
  }
}

bool IsReadableFile(const std::string& name) {
  if (name.empty()) return false;
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) return false;
  struct stat info;
  const bool isFile = fstat(fileno(file), &info) == 0 && !S_ISDIR(info.st_mode);
  std::fclose(file);
  return isFile;
}

std::string RefFindFile(const std::string& name, const std::vector<std::string>& paths,
                        bool& found) {
  found = true;
  if (IsReadableFile(name)) return name;
  for (const std::string& path : paths) {
    if (path.empty()) continue;
    std::string candidate = path;
    if (candidate.back() != '/' && candidate.back() != '\\') candidate += '/';
    candidate += name;
    if (IsReadableFile(candidate)) return candidate;
  }
  found = false;
  return std::string();
}

std::string Lower(const std::string& s) {
  std::string out;
  for (const char c : s) {
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

std::string RefChangeExtension(const std::string& name, const std::string& extension) {
  if (name.size() >= 1024) return std::string();
  std::string out = Lower(name);
  const size_t dot = out.rfind('.');
  if (dot == std::string::npos) {
    out += '.';
  } else {
    out.resize(dot + 1);
  }
  out += extension;
  return out.size() <= 1023 ? out : std::string();
}

std::string RefRemoveExtension(const std::string& name) {
  if (name.size() >= 1024) return std::string();
  std::string out = Lower(name);
  const size_t dot = out.rfind('.');
  if (dot != std::string::npos) out.resize(dot);
  return out;
}

size_t RefLastSeparator(const std::string& name) {
  const size_t backslash = name.rfind('\\');
  return backslash != std::string::npos ? backslash : name.rfind('/');
}

bool MayLookUp(const std::string& name) {
  return !name.empty() && name[0] != '/' && name.find("..") == std::string::npos;
}

void CheckLookUp(const std::string& name) {
  if (!MayLookUp(name)) return;
  bool found = false;
  bool expectedFound = false;
  const std::string expected = RefFindFile(name, Registered(), expectedFound);
  const String result = VornCore::FindFile(name.c_str(), &found);
  VORN_FUZZ_CHECK(found == expectedFound);
  VORN_FUZZ_CHECK(result.IsValid() && expected == result.Get());
  VORN_FUZZ_CHECK(VornCore::FileExists(name.c_str()) == IsReadableFile(name));

  // The name as a directory of its own under the scratch directory, registered last.
  const std::string path = Dynamic() + name;
  if (!VornCore::RegisterPath(path.c_str())) std::abort();
  std::vector<std::string> paths = Registered();
  paths.push_back(path);
  const std::string again = RefFindFile("present", paths, expectedFound);
  const String result2 = VornCore::FindFile("present", &found);
  VORN_FUZZ_CHECK(found == expectedFound && again == result2.Get());
  VORN_FUZZ_CHECK(VornCore::ReleasePath(path.c_str()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  VornFuzz::QuietLibrary();
  const std::string root = VornFuzz::ScratchDirectory::Path();
  MakeDirectory(root + "/paths");
  MakeDirectory(root + "/paths/Sub");
  MakeDirectory(root + "/dyn");
  MakeDirectory(root + "/dyn/a");
  for (const char* name : {"/paths/found.pcb", "/paths/Sub/inner.txt", "/paths/pre\\found.pcb",
                           "/dyn/a/present", "/dyn/present"}) {
    VornFuzz::WriteWholeFile(root + name, "x", 1);
  }
  Registered() = {root + "/paths", root + "/paths/", "", root + "/paths/pre\\"};
  for (const std::string& path : Registered()) {
    if (!VornCore::RegisterPath(path.c_str())) std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const size_t nameLength = strnlen(text, size);
  const std::string name(text, nameLength);
  std::string extension;
  if (nameLength < size) {
    extension.assign(text + nameLength + 1, strnlen(text + nameLength + 1, size - nameLength - 1));
  }

  VORN_FUZZ_CHECK(RefChangeExtension(name, extension) ==
                  VornCore::ChangeExtension(name.c_str(), extension.c_str()));
  VORN_FUZZ_CHECK(RefRemoveExtension(name) == VornCore::RemoveExtension(name.c_str()));

  const size_t separator = RefLastSeparator(name);
  String tail(name.c_str());
  const bool cut = VornCore::RemovePath(tail);
  VORN_FUZZ_CHECK(cut == (separator != std::string::npos));
  VORN_FUZZ_CHECK((cut ? name.substr(separator + 1) : name) == tail.Get());
  String head("unchanged");
  VORN_FUZZ_CHECK(VornCore::GetPath(String(name.c_str()), head) == cut);
  VORN_FUZZ_CHECK((cut ? name.substr(0, separator + 1) : std::string("unchanged")) == head.Get());
  String same(name.c_str()); // the name and the path may be one String
  VornCore::GetPath(same, same);
  VORN_FUZZ_CHECK((cut ? name.substr(0, separator + 1) : name) == same.Get());

  std::vector<char> converted(name.begin(), name.end());
  converted.push_back('\0');
  VornCore::UnixToDosName(converted.data());
  std::string expected = name;
  std::replace(expected.begin(), expected.end(), '/', '\\');
  VORN_FUZZ_CHECK(expected == converted.data());
  VornCore::DosToUnixName(converted.data());
  std::replace(expected.begin(), expected.end(), '\\', '/');
  VORN_FUZZ_CHECK(expected == converted.data());

  CheckLookUp(name);
  return 0;
}
