// A host that loads VornCore with dlopen and unloads it with dlclose, not linked against it. The
// few functions it needs are looked up by their C++ symbol names. Usage:
//   dlopen_host <scenario> <path of libVornCore> [<path of the plug-in module>]
#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

const char kProfilerManager[] = "_ZN8VornCore15ProfilerManagerE";
const char kDisableLog[] = "_ZN8VornCore10DisableLogEv";

void* Open(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) std::fprintf(stderr, "dlopen: %s\n", dlerror());
  return handle;
}

// Whether the library is mapped in the process: dlopen with RTLD_NOLOAD loads nothing.
bool IsLoaded(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

bool HasManager(void* library) {
  void* variable = dlsym(library, kProfilerManager);
  return variable != nullptr && *static_cast<void**>(variable) != nullptr;
}

void CopyFile(const char* from, const char* to) {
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
      auto disable = reinterpret_cast<void (*)()>(dlsym(handle, kDisableLog));
      if (disable == nullptr) return 4;
      disable();
    }
    dlclose(handle);
    std::printf("loaded=%d\n", IsLoaded(library));
    return 0;
  }
  if (name == "reload") {
    for (int round = 1; round <= 2; ++round) {
      void* handle = Open(library);
      if (handle == nullptr) return 3;
      std::printf("round %d manager=%d\n", round, HasManager(handle));
      if (round == 2) CopyFile("Vorn.log", "reloaded.log");
      dlclose(handle);
      std::printf("round %d loaded=%d\n", round, IsLoaded(library));
      if (round == 1) CopyFile("Vorn.log", "first.log");
    }
    return 0;
  }
  if (name == "plugin") {
    void* handle = Open(plugin);
    if (handle == nullptr) return 3;
    auto leave = reinterpret_cast<int (*)(int)>(dlsym(handle, "LeaveProfilers"));
    if (leave == nullptr) return 4;
    std::printf("listed=%d\n", leave(3));
    dlclose(handle);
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
