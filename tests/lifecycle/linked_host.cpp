// A host linked against VornCore in the ordinary way: the library is loaded before main and
// unloaded at the end of the process. Each scenario runs in a fresh process; its findings go to
// standard output, the library's to Vorn.log in the working directory.
#include <VornCore/data.h>
#include <VornCore/log.h>
#include <VornCore/profiler.h>
#include <VornCore/unique_id.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace VornCore;

// A profiler that reports its own destruction in the log, to show which profilers the manager
// deletes at unload and where its lines fall.
class LoggedProfiler : public CProfiler {
public:
  explicit LoggedProfiler(const char* name) { SetName(name); }
  ~LoggedProfiler() override { Log("deleted %s\n", GetName().Get()); }
};

int Scenario(const std::string& name) {
  std::printf("manager=%d\n", ProfilerManager != nullptr);
  if (name == "plain") return 0;
  if (name == "disable") {
    DisableLog();
    return 0;
  }
  if (name == "threads") {
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
      threads.emplace_back([i] {
        volatile int sink = i;
        (void)sink;
      });
    }
    for (std::thread& t : threads) t.join();
    return 0;
  }
  if (name == "profilers") {
    new LoggedProfiler("a");
    LoggedProfiler* b = new LoggedProfiler("b");
    new LoggedProfiler("c");
    new CProfiler(16); // deleted silently
    delete b;
    std::printf("left=%d\n", ProfilerManager->GetNumData());
    return 0;
  }
  if (name == "first_objects") {
    CData first;
    CData second;
    UniqueID id;
    id.Generate();
    std::printf("versions=%d,%d counters=%u,%u,%u\n", first.GetVersion(), second.GetVersion(),
                first.GetUniqueID().GetDifferentCounter(),
                second.GetUniqueID().GetDifferentCounter(), id.GetDifferentCounter());
    return 0;
  }
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  int result = Scenario(argv[1]);
  std::fflush(stdout);
  return result;
}
