// A host that loads VornCore at run time and unloads it again (dlopen and dlclose, LoadLibraryA
// and FreeLibrary on Windows), not linked against it. The few functions it needs are looked up by
// their C++ symbol names, which both systems export unchanged. Usage:
//   dlopen_host <scenario> <path of the VornCore library> [<path of the plug-in module>]
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdio>
#include <fstream>
#include <string>

namespace {

const char kProfilerManager[] = "_ZN8VornCore15ProfilerManagerE";
const char kDisableLog[] = "_ZN8VornCore10DisableLogEv";

#ifdef _WIN32
// The paths come from the build host: under Wine its root is the Z: drive.
std::string HostPath(const std::string& path) {
  return !path.empty() && path[0] == '/' ? "Z:" + path : path;
}

void* Open(const std::string& path) {
  HMODULE module = LoadLibraryA(HostPath(path).c_str());
  if (module == nullptr) std::fprintf(stderr, "LoadLibraryA: error %lu\n", GetLastError());
  return reinterpret_cast<void*>(module);
}

void Close(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

void* Symbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

// Whether the DLL is mapped in the process: GetModuleHandleA loads nothing and counts nothing.
bool IsLoaded(const std::string& path) {
  return GetModuleHandleA(HostPath(path).c_str()) != nullptr;
}
#else
void* Open(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) std::fprintf(stderr, "dlopen: %s\n", dlerror());
  return handle;
}

void Close(void* library) { dlclose(library); }

void* Symbol(void* library, const char* name) { return dlsym(library, name); }

// Whether the library is mapped in the process: dlopen with RTLD_NOLOAD loads nothing.
bool IsLoaded(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  Close(handle);
  return true;
}
#endif

bool HasManager(void* library) {
  void* variable = Symbol(library, kProfilerManager);
  return variable != nullptr && *static_cast<void**>(variable) != nullptr;
}

void CopyLog(const char* from, const char* to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  out << in.rdbuf();
}

int Scenario(const std::string& name, const std::string& library, const std::string& plugin) {
  if (name == "unload" || name == "disable") {
    void* handle = Open(library);
    if (handle == nullptr) return 3;
    std::printf("manager=%d\n", HasManager(handle));
    if (name == "disable") {
      auto disable = reinterpret_cast<void (*)()>(Symbol(handle, kDisableLog));
      if (disable == nullptr) return 4;
      disable();
    }
    Close(handle);
    std::printf("loaded=%d\n", IsLoaded(library));
    return 0;
  }
  if (name == "reload") {
    for (int round = 1; round <= 2; ++round) {
      void* handle = Open(library);
      if (handle == nullptr) return 3;
      std::printf("round %d manager=%d\n", round, HasManager(handle));
      if (round == 2) CopyLog("Vorn.log", "reloaded.log");
      Close(handle);
      std::printf("round %d loaded=%d\n", round, IsLoaded(library));
      if (round == 1) CopyLog("Vorn.log", "first.log");
    }
    return 0;
  }
  if (name == "plugin") {
    void* handle = Open(plugin);
    if (handle == nullptr) return 3;
    auto leave = reinterpret_cast<int (*)(int)>(Symbol(handle, "LeaveProfilers"));
    if (leave == nullptr) return 4;
    std::printf("listed=%d\n", leave(3));
    Close(handle);
    std::printf("loaded=%d,%d\n", IsLoaded(plugin), IsLoaded(library));
    return 0;
  }
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  int result = Scenario(argv[1], argv[2], argc > 3 ? argv[3] : "");
  std::fflush(stdout);
  return result;
}
