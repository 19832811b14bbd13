// A host linked against VornCore in the ordinary way: the library is loaded before main and
// unloaded at the end of the process. Each scenario runs in a fresh process; its findings go to
// standard output, the library's to Vorn.log in the working directory.
#include "exit_while_logging.h"

#include <VornCore/allocator.h>
#include <VornCore/data.h>
#include <VornCore/log.h>
#include <VornCore/paths.h>
#include <VornCore/profiler.h>
#include <VornCore/unique_id.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_THREAD__)
#define VORN_HOST_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VORN_HOST_UNDER_TSAN 1
#endif
#endif
#ifdef VORN_HOST_UNDER_TSAN
// ThreadSanitizer waits a second at the exit of a process whose other threads still run, which the
// exit_while_logging scenario does on purpose, many times over.
extern "C" const char* __tsan_default_options() { return "atexit_sleep_ms=0"; }
#endif

namespace {

using namespace VornCore;
namespace ExitWhileLogging = VornTest::ExitWhileLogging;

// A profiler that reports its own destruction in the log, to show which profilers the manager
// deletes at unload and where its lines fall.
class LoggedProfiler : public CProfiler {
public:
  explicit LoggedProfiler(const char* name) { SetName(name); }
  ~LoggedProfiler() override { Log("deleted %s\n", GetName().Get()); }
};

// Number of lines in Vorn.log right now (every line is flushed when written).
int LogLinesNow() {
  int fd = open("Vorn.log", O_RDONLY);
  if (fd < 0) return -1;
  int lines = 0;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
    for (ssize_t i = 0; i < n; ++i) lines += buffer[i] == '\n';
  }
  close(fd);
  return lines;
}

// An allocator that notes the blocks it hands out while watching, and reports on standard
// output how many lines the log held when each of them comes back. It has no state to destroy,
// so it serves until the very end of the process.
class WatchingAllocator : public CAllocator {
public:
  void* Allocate(uint32_t size) override { return Note(std::malloc(size)); }
  void* AllocateTagged(uint32_t size, const char*, int32_t, const char*) override {
    return Note(std::malloc(size));
  }
  void* Reallocate(void* block, uint32_t size) override { return std::realloc(block, size); }
  void Free(void* block) override {
    for (void*& watched : m_blocks) {
      if (watched != nullptr && watched == block) {
        char line[64];
        int n = std::snprintf(line, sizeof line, "freed after %d log lines\n", LogLinesNow());
        if (write(STDOUT_FILENO, line, static_cast<size_t>(n)) < 0) _exit(5);
        watched = nullptr;
      }
    }
    std::free(block);
  }

  bool watching = false;

private:
  void* Note(void* block) {
    if (watching) {
      for (void*& slot : m_blocks) {
        if (slot == nullptr) {
          slot = block;
          break;
        }
      }
    }
    return block;
  }

  void* m_blocks[4] = {};
};

WatchingAllocator g_allocator;

std::atomic<int> g_workerLines{0};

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
  if (name == "restored") {
    new LoggedProfiler("a");
    {
      CProfilerManager saved(*ProfilerManager);
      new LoggedProfiler("b"); // not in the snapshot: the restore deletes it
      *ProfilerManager = saved;
    }
    new LoggedProfiler("c"); // made after the assignment, the global manager's all the same
    std::printf("left=%d\n", ProfilerManager->GetNumData());
    return 0;
  }
  if (name == "paths") {
    // The path list's entries go back through the current allocator when the list is destroyed,
    // which must come after the detach sequence.
    SetAllocator(g_allocator);
    g_allocator.watching = true;
    RegisterPath("data");
    g_allocator.watching = false;
    std::fflush(stdout);
    return 0;
  }
  if (name == "exit_while_logging") {
    // main returns, and the library unloads, while the worker is still logging.
    std::thread([] {
      for (int n = 0;; ++n) {
        Log("worker %d %s\n", n, ExitWhileLogging::WorkerText(n).c_str());
        g_workerLines.store(n + 1);
      }
    }).detach();
    while (g_workerLines.load() < ExitWhileLogging::kLinesBeforeExit) std::this_thread::yield();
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
