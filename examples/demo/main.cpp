// vorn-demo [DIRECTORY]: the libraries end to end. In DIRECTORY (created when missing; a new
// temporary directory when none is given) it saves a small scene through a compressed storage
// file and reads it back, writes a model file and imports it, times both with profilers, prints
// a report and leaves "Vorn.log" there with "vorn-demo.trace.json", the trace of the timed steps.
// Exits with 1 when any check fails, 2 for a bad command.
//
// VornCore opens "Vorn.log" in the current directory when the process loads it, before main
// runs. So that the log ends up in DIRECTORY, start the program with DIRECTORY as its current
// directory; otherwise it changes into DIRECTORY and starts itself again there (the first
// process's log, in the starting directory, then holds only the library's load banner). The
// restarted process learns that it was restarted from a hidden first argument, which leaves
// nothing behind in the environment.
#include "demo.h"

#include <VornCore/VornCore.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace VornCore;

namespace {

// The hidden first argument of the restarted process, before DIRECTORY.
constexpr char kRestartedArgument[] = "--restarted-in-directory";

// The trace of the demo's frame, in the trace event format, in DIRECTORY.
constexpr char kTraceFile[] = "vorn-demo.trace.json";

// Creates the directory and its missing parents.
bool MakeDirectories(const std::string& path) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string NewTemporaryDirectory() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/vorn-demo-XXXXXX";
  if (mkdtemp(&pattern[0]) == nullptr) return std::string();
  return pattern;
}

bool IsCurrentDirectory(const std::string& path) {
  struct stat here {
  }, there{};
  return stat(".", &here) == 0 && stat(path.c_str(), &there) == 0 && here.st_dev == there.st_dev &&
         here.st_ino == there.st_ino;
}

std::string Absolute(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

void RunTimed(CProfiler* profiler, void (*step)(VornDemo::Report&), VornDemo::Report& report) {
  profiler->BeginProfileTIME();
  profiler->BeginProfileCYCLE();
  step(report);
  profiler->EndProfileCYCLE();
  profiler->EndProfileTIME();
}

std::string g_modelFile;
void ImportStep(VornDemo::Report& report) { g_modelFile = VornDemo::RunModelImport(report); }

} // namespace

int main(int argc, char** argv) {
  DisableMessageBoxOnCriticalLog();
  const bool restarted = argc == 3 && std::strcmp(argv[1], kRestartedArgument) == 0;
  if (!restarted && (argc > 2 || (argc == 2 && argv[1][0] == '-'))) {
    std::fprintf(stderr, "usage: vorn-demo [DIRECTORY]\n");
    return 2;
  }
  const char* given = restarted ? argv[2] : argc == 2 ? argv[1] : nullptr;
  std::string directory = given != nullptr ? std::string(given) : NewTemporaryDirectory();
  if (directory.empty() || !MakeDirectories(directory)) {
    std::fprintf(stderr, "vorn-demo: cannot create the directory '%s'\n", directory.c_str());
    return 1;
  }
  directory = Absolute(directory);

  bool logHere = IsCurrentDirectory(directory);
  if (!logHere && !restarted) {
    // Start again inside the directory, so that the library's log opens there. The restarted
    // process finds itself in place and goes on; should the restart fail, this one goes on.
    std::string here = Absolute(".");
    std::printf("vorn-demo: moving into %s; the log opened in %s keeps only the load banner\n",
                directory.c_str(), here.c_str());
    std::fflush(stdout);
    if (chdir(directory.c_str()) == 0) {
      std::string marker = kRestartedArgument;
      char* args[] = {argv[0], &marker[0], &directory[0], nullptr};
      execv("/proc/self/exe", args);
    }
  }
  if (!SetCurDirectory(directory.c_str())) {
    std::fprintf(stderr, "vorn-demo: cannot enter the directory '%s'\n", directory.c_str());
    return 1;
  }

  Log("vorn-demo: running in %s\n", directory.c_str());
  std::printf("vorn-demo: running in %s\n", directory.c_str());
  VornDemo::Report report;

  CProfiler* saveTimer = new CProfiler(1); // a window of one: the average is the last sample
  CProfiler* importTimer = new CProfiler(1);
  if (saveTimer == nullptr || importTimer == nullptr) {
    std::fprintf(stderr, "vorn-demo: no memory for the profilers\n");
    return 1;
  }
  saveTimer->SetName("save and load");
  importTimer->SetName("model import");

  // The two steps make one traced frame, written for a trace viewer (Perfetto, speedscope).
  CProfiler frameTimer(1);
  frameTimer.SetName("frame");
  const bool tracing = ProfilerManager != nullptr && ProfilerManager->StartTrace(1000);
  frameTimer.BeginProfileTIME();
  RunTimed(saveTimer, VornDemo::RunSceneRoundTrip, report);
  RunTimed(importTimer, ImportStep, report);
  frameTimer.EndProfileTIME();
  const bool traced = tracing && ProfilerManager->StopTrace(kTraceFile);

  report.Section("Timings");
  const char* names[] = {"frame", "save and load", "model import"};
  for (const char* name : names) {
    CProfiler* profiler =
        ProfilerManager != nullptr ? ProfilerManager->GetData(String(name)) : nullptr;
    if (report.Check(profiler != nullptr, "profiler \"%s\" found through the profiler manager",
                     name)) {
      const unsigned long cycles = profiler->GetAverageCYCLE();
      if (cycles != 0) {
        report.Line("%-14s %10.1f us, %lu cycles", name, profiler->GetAverageMicroseconds(),
                    cycles);
      } else {
        report.Line("%-14s %10.1f us", name, profiler->GetAverageMicroseconds());
      }
    }
  }
  report.Check(traced, "the frame's trace is in %s/%s", directory.c_str(), kTraceFile);
  delete saveTimer;
  delete importTimer;

  report.Section("Log");
  if (logHere) {
    report.Check(FileExists("Vorn.log"), "Vorn.log is in %s", directory.c_str());
  } else {
    report.Line("note: the library opened Vorn.log in the starting directory, not here");
  }

  bool passed = report.Failures() == 0;
  std::printf("\nresult: %s: %d checks, %d failed\n", passed ? "passed" : "FAILED", report.Checks(),
              report.Failures());
  std::printf("files: %s/%s, %s/data/, %s/Vorn.log\n", directory.c_str(), g_modelFile.c_str(),
              directory.c_str(), directory.c_str());
  Log("vorn-demo: %d checks, %d failed\n", report.Checks(), report.Failures());
  return passed ? 0 : 1;
}
