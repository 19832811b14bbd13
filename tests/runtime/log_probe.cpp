// A host process for the log tests: each scenario must start in a fresh process, since the log
// stream is opened once per process. Boxes are reported on standard output as
// "BOX <caption> <style> [<text>]".
#include "log_line_end_cases.h"
#include "log_threads_scenario.h"

#include <VornCore/log.h>
#include <VornCore/message_box.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef _WIN32
#include <climits>
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

void PrintBox(const char* text, const char* caption, unsigned int style) {
  std::printf("BOX %s %u [%s]\n", caption, style, text);
  std::fflush(stdout);
}

// The threads scenario: each box logs its own text, from inside the handler, so a box raised
// while the log's lock is held would never return.
std::atomic<int> g_boxes{0};

void LogBox(const char* text, const char* caption, unsigned int style) {
  g_boxes.fetch_add(1);
  VornCore::Log("box %s %u [%s]\n", caption, style, text);
}

// The blocking_box scenario: the box stays open until another thread has logged a line.
std::mutex g_boxMutex;
std::condition_variable g_boxChanged;
bool g_boxOpen = false;
bool g_otherLogged = false;

void BlockUntilOtherLogged(const char*, const char*, unsigned int) {
  std::unique_lock<std::mutex> lock(g_boxMutex);
  g_boxOpen = true;
  g_boxChanged.notify_all();
  // Bounded, so that a log that stays locked fails the scenario instead of hanging it.
  g_boxChanged.wait_for(lock, std::chrono::seconds(60), [] { return g_otherLogged; });
}

using namespace VornTest::LogThreadsScenario;

// The lines handed to the log handler, as "handled.bin" in the directory current at the end: per
// call its length on a line of its own, then its bytes. A call whose line is not followed by a zero
// is kept as "NO ZERO".
std::mutex g_handledMutex;
std::vector<std::string> g_handled;

void Record(const char* line, unsigned length, void*) {
  const std::lock_guard<std::mutex> lock(g_handledMutex);
  g_handled.push_back(line[length] == '\0' ? std::string(line, length) : "NO ZERO");
}

bool WriteHandled() {
  std::ofstream out("handled.bin", std::ios::binary);
  for (const std::string& call : g_handled) out << call.size() << '\n' << call;
  return static_cast<bool>(out);
}

// The handler_inside scenario: the handler logs, raises a box whose handler logs, and removes
// itself, each before it records its line, which must still be the one it was given.
void LogInside(const char* line, unsigned length, void* user) {
  const std::string text(line, length);
  if (text.find("one") != std::string::npos) VornCore::Log("inside\n");
  if (text.find("raise") != std::string::npos) VornCore::LogError("from the handler\n");
  if (text.find("last") != std::string::npos) {
    VornCore::SetLogHandler(nullptr, nullptr);
    VornCore::Log("after removal inside\n");
  }
  Record(line, length, user);
}

// The handler_threads scenario: handlers are swapped while the threads log. Each installation has
// a sink of its own, marked retired once SetLogHandler has replaced it; a call must come with the
// sink of its own handler, never after its sink retired, and on the thread that logged the line.
struct Sink {
  int function;
  std::atomic<bool> retired{false};
};
thread_local int t_threadIndex = -1;
std::atomic<int> g_mismatches{0};

void CheckAndRecord(int function, const char* line, unsigned length, void* user) {
  const Sink* sink = static_cast<const Sink*>(user);
  const std::string text(line, length);
  const std::size_t at = text.find("]  ");
  const bool onItsThread =
      text.find("t" + std::to_string(t_threadIndex) + " ", at) != std::string::npos;
  if (sink->function != function || sink->retired.load() || !onItsThread) g_mismatches.fetch_add(1);
  Record(line, length, nullptr);
}
void SinkA(const char* line, unsigned length, void* user) { CheckAndRecord(0, line, length, user); }
void SinkB(const char* line, unsigned length, void* user) { CheckAndRecord(1, line, length, user); }

void LogFromThreads() {
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreadCount; ++t) {
    threads.emplace_back([t, &go] {
      t_threadIndex = t;
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kLinesPerThread; ++i) {
        const std::string payload = Payload(t, i);
        switch (i % 3) {
        case 0:
          VornCore::Log("t%d %d %s\n", t, i, payload.c_str());
          break;
        case 1:
          VornCore::LogWarning("t%d %d %s\n", t, i, payload.c_str());
          break;
        default:
          VornCore::LogError("t%d %d %s\n", t, i, payload.c_str());
          break;
        }
      }
    });
  }
  go.store(true);
  for (std::thread& thread : threads) thread.join();
}

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// The append scenario: announces that this process has opened the log (its load banner did),
// waits until the other process has too, then logs its lines as fast as it can.
int AppendBesideAnother(const char* arg) {
  if (arg == nullptr || (arg[0] != '0' && arg[0] != '1') || arg[1] != ',') return 3;
  const int self = arg[0] - '0';
  const std::string sync = arg + 2;
  std::ofstream(sync + "/ready" + std::to_string(self)).put('\n');
  const std::string other = sync + "/ready" + std::to_string(1 - self);
  for (int waited = 0; !Exists(other); ++waited) {
    if (waited > 60000) return 4;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (int i = 0; i < VornTest::LogThreadsScenario::kLinesPerThread; ++i) {
    VornCore::Log("p%d %d %s\n", self, i, Payload(self, i).c_str());
  }
  return 0;
}

#ifndef _WIN32
// How many of this process's descriptors are open on the file at path.
int DescriptorsOn(const char* path) {
  struct stat file;
  if (stat(path, &file) != 0) return -1;
  int count = 0;
  for (int fd = 0; fd < 4096; ++fd) {
    struct stat info;
    if (fstat(fd, &info) == 0 && info.st_dev == file.st_dev && info.st_ino == file.st_ino) ++count;
  }
  return count;
}

// The full_disk scenario: the file size limit stands in for a disk that fills up. A write that
// passes it is cut short at the limit (and the one after fails), as on a disk that fills up in the
// middle of a line.
int LogOnAFullDisk() {
  std::signal(SIGXFSZ, SIG_IGN);
  struct stat log;
  rlimit saved;
  if (stat("Vorn.log", &log) != 0 || getrlimit(RLIMIT_FSIZE, &saved) != 0) return 3;
  const auto limit = [&saved](rlim_t size) {
    rlimit set = saved;
    set.rlim_cur = size;
    return setrlimit(RLIMIT_FSIZE, &set) == 0;
  };
  VornCore::Log("before\n");
  if (stat("Vorn.log", &log) != 0) return 3;
  const rlim_t size = static_cast<rlim_t>(log.st_size);
  // Room for part of the stamp, then for part of the message, then for nothing.
  for (rlim_t room : {rlim_t{10}, rlim_t{30}, rlim_t{0}}) {
    if (!limit(size + room)) return 3;
    VornCore::Log("this line meets the full disk\n");
  }
  if (setrlimit(RLIMIT_FSIZE, &saved) != 0) return 3;
  VornCore::Log("after the disk has room again\n");
  return 0;
}
#endif

int Scenario(const std::string& name, const char* arg, const char* self) {
  using namespace VornCore;
  static_cast<void>(self); // only the POSIX scenarios execute the probe again
  if (name == "defaults") {
    std::printf("log=%d box=%d\n", IsLogEnabled(), IsEnabledMessageBoxOnCriticalLog());
    return 0;
  }
  if (name == "plain") {
    Log("x\n");
    Log("%d files loaded\n", 3);
    return 0;
  }
  if (name == "switch") {
    DisableLog();
    Log("hidden\n");
    std::printf("log=%d\n", IsLogEnabled());
    EnableLog();
    Log("shown\n");
    return 0;
  }
  if (name == "severity") {
    SetMessageBoxHandler(&PrintBox);
    LogWarning("a\nb\n");
    LogError("%d%%\n", 100);
    LogError("%s\n", "50%d");
    return 0;
  }
  if (name == "independent_switches") {
    SetMessageBoxHandler(&PrintBox);
    Log("start\n");
    DisableLog();
    LogError("boxed only\n");
    EnableLog();
    DisableMessageBoxOnCriticalLog();
    LogError("logged only\n");
    LogWarning("logged only too\n");
    std::printf("box=%d\n", IsEnabledMessageBoxOnCriticalLog());
    return 0;
  }
  if (name == "default_box") {
    LogError("boom\n");
    return 0;
  }
  if (name == "system_box") {
    // The ready handler of the system's box; where there is none it writes the default's line.
    VornCore::SetMessageBoxHandler(&VornCore::SystemMessageBox);
    LogWarning("careful\n");
    return 0;
  }
  if (name == "long") {
    std::string text(20000, 'a');
    Log("%s\n", text.c_str());
    LogError("%s\n", text.c_str());
    Log("\nafter\n");
    return 0;
  }
  if (name == "threads") {
    // Started inside a directory that no longer exists, like unwritable_then_writable: the log is
    // not open yet when the threads start, so their first lines race to open it.
    if (arg == nullptr || chdir(arg) != 0) return 3;
    SetMessageBoxHandler(&LogBox);
    LogFromThreads();
    std::printf("boxes=%d\n", g_boxes.load());
    return 0;
  }
  if (name == "blocking_box") {
    SetMessageBoxHandler(&BlockUntilOtherLogged);
    std::thread other([] {
      {
        std::unique_lock<std::mutex> lock(g_boxMutex);
        g_boxChanged.wait(lock, [] { return g_boxOpen; });
      }
      Log("logged while the box is open\n");
      const std::lock_guard<std::mutex> lock(g_boxMutex);
      g_otherLogged = true;
      g_boxChanged.notify_all();
    });
    LogError("blocking box\n");
    other.join();
    Log("box closed\n");
    std::printf("other=%d\n", g_otherLogged ? 1 : 0);
    return 0;
  }
  if (name == "line_ends") {
    SetMessageBoxHandler(&PrintBox);
    for (const VornTest::LogLineEndCases::Case& c : VornTest::LogLineEndCases::Cases()) c.log();
    return 0;
  }
  if (name == "append") return AppendBesideAnother(arg);
  if (name == "handler_switches") {
    Log("a\n");
    DisableLog();
    Log("hidden\n");
    EnableLog();
    Log("b\n");
    SetLogHandler(nullptr, nullptr);
    Log("not handled\n");
    SetLogHandler(&Record, nullptr);
    Log("c\n");
    return 0;
  }
  if (name == "handler_inside") {
    SetMessageBoxHandler(&LogBox);
    SetLogHandler(&LogInside, nullptr);
    Log("one\n");
    Log("raise\n");
    Log("last\n");
    Log("after\n");
    return WriteHandled() ? 0 : 3;
  }
  if (name == "handler_threads") {
    SetMessageBoxHandler(&LogBox);
    std::deque<Sink> sinks;
    sinks.emplace_back().function = 0;
    SetLogHandler(&SinkA, &sinks.back());
    std::atomic<bool> done{false};
    int swaps = 0;
    std::thread swapper([&] {
      while (!done.load()) {
        Sink& previous = sinks.back();
        Sink& next = sinks.emplace_back();
        next.function = swaps % 2 == 0 ? 1 : 0;
        SetLogHandler(next.function == 0 ? &SinkA : &SinkB, &next);
        previous.retired.store(true);
        ++swaps;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
    LogFromThreads();
    done.store(true);
    swapper.join();
    SetLogHandler(nullptr, nullptr);
    sinks.back().retired.store(true);
    std::printf("mismatches=%d swapped=%d\n", g_mismatches.load(), swaps > 0 ? 1 : 0);
    return WriteHandled() ? 0 : 3;
  }
#ifndef _WIN32
  if (name == "full_disk") return LogOnAFullDisk();
  if (name == "exec_self") {
    // The log is open: the program executed in this process must not find it among its files.
    char* const args[] = {const_cast<char*>(self), const_cast<char*>("log_descriptors"), nullptr};
    execv(self, args);
    return 4;
  }
  if (name == "log_descriptors") {
    std::printf("log descriptors=%d\n", DescriptorsOn("Vorn.log"));
    return 0;
  }
#endif
  if (name == "unwritable_then_writable") {
    // Started inside a directory that no longer exists: the open fails even for root.
    Log("lost\n");
    if (arg == nullptr || chdir(arg) != 0) return 3;
    Log("found\n");
    return 0;
  }
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  // "handled:<scenario>" runs the scenario with a handler that records every line it is handed.
  const std::string name = argv[1];
  const std::string handled = "handled:";
  if (name.compare(0, handled.size(), handled) != 0) {
    return Scenario(name, argc > 2 ? argv[2] : nullptr, argv[0]);
  }
  VornCore::SetLogHandler(&Record, nullptr);
  const int status = Scenario(name.substr(handled.size()), argc > 2 ? argv[2] : nullptr, argv[0]);
  VornCore::SetLogHandler(nullptr, nullptr);
  return WriteHandled() ? status : 3;
}
