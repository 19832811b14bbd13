// A module linked against VornCore, as an engine's plug-ins are: loading it loads the library, and
// unloading it, when nothing else holds the library, unloads the library too.
#include <VornCore/log.h>
#include <VornCore/profiler.h>

namespace {

class LoggedProfiler : public VornCore::CProfiler {
public:
  explicit LoggedProfiler(const char* name) { SetName(name); }
  ~LoggedProfiler() override { VornCore::Log("deleted %s\n", GetName().Get()); }
};

} // namespace

// Leaves count profilers alive, named p0, p1, ...; returns the size of the global list, or -1
// without a manager.
#ifdef _WIN32
#define PLUGIN_EXPORT __declspec(dllexport)
#else
#define PLUGIN_EXPORT __attribute__((visibility("default")))
#endif
extern "C" PLUGIN_EXPORT int LeaveProfilers(int count) {
  static const char* const names[] = {"p0", "p1", "p2", "p3"};
  for (int i = 0; i < count && i < 4; ++i) new LoggedProfiler(names[i]);
  return VornCore::ProfilerManager != nullptr ? VornCore::ProfilerManager->GetNumData() : -1;
}
