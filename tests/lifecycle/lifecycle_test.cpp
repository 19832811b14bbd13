// The load and unload hooks of VornCore, watched from real processes: each scenario runs a small
// host program in a fresh temporary directory and reads the Vorn.log it leaves there.
#include "exit_while_logging.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using VornTest::ChildResult;
using VornTest::ReadLogMessages;
using VornTest::RunChild;
using VornTest::TempDir;
using Lines = std::vector<std::string>;
namespace ExitWhileLogging = VornTest::ExitWhileLogging;

namespace {

// One entry per log message, empty strings included, so comparing with this list pins the number
// and order of messages as well as their text. The paths test also uses its size, 8, as a line
// count.
const Lines kAttach = {
    "",
    "=============== VornCore initializing all resources ===============",
    "",
    "Initializing ProfilerManager",
    "...ProfilerManager successfully created",
    "",
    "=============== VornCore initialized ===============",
    "",
};

// The unload lines, with what the destruction of the remaining profilers writes in the middle.
Lines Detach(const Lines& fromProfilers = {}) {
  Lines lines = {"", "=============== VornCore releasing all resources ===============", "",
                 "Releasing ProfilerManager"};
  // The profilers' lines go between the Releasing line and the released line, so a match shows
  // that the deletions happen while the manager is being released, not before or after.
  lines.insert(lines.end(), fromProfilers.begin(), fromProfilers.end());
  Lines tail = {"...ProfilerManager successfully released", "",
                "=============== VornCore released ===============", ""};
  lines.insert(lines.end(), tail.begin(), tail.end());
  return lines;
}

// Takes a by value, so kAttach stays unchanged and calls can be nested to put lines between the
// attach and detach blocks.
Lines Join(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Checks with EXPECT because ASSERT returns without a value and cannot be used here; after a
// failed run the test still compares output and log. The empty check on args serves the host
// without a manager, which gets no arguments.
ChildResult RunHost(const std::string& program, const std::vector<std::string>& args,
                    const TempDir& dir) {
  ChildResult result = RunChild(program, args, dir.Path());
  EXPECT_EQ(result.exitCode, 0) << program << " " << (args.empty() ? "" : args[0])
                                << " failed; signal " << result.signal << "; stderr:\n"
                                << result.errors;
  return result;
}

ChildResult Linked(const std::string& scenario, const TempDir& dir) {
  return RunHost(VORN_LINKED_HOST, {scenario}, dir);
}

// A build of static libraries has no library file to load: VORN_CORE_LIBRARY is empty.
bool NoSharedLibrary() { return std::string(VORN_CORE_LIBRARY).empty(); }

ChildResult Dlopen(const std::string& scenario, const TempDir& dir) {
  return RunHost(VORN_DLOPEN_HOST, {scenario, VORN_CORE_LIBRARY, VORN_PLUGIN}, dir);
}

Lines LogOf(const TempDir& dir, const char* name = "Vorn.log") {
  return ReadLogMessages(dir.File(name));
}

} // namespace

TEST(Lifecycle, LoadWritesTheAttachLinesOverAnOlderLogAndUnloadTheDetachLines) {
  TempDir dir;
  // This line would show up ahead of the attach lines if loading appended to the log instead of
  // starting it afresh.
  VornTest::WriteFile(dir.File("Vorn.log"), "[01/01/01 00:00:00]  an older run\n");
  EXPECT_EQ(Linked("plain", dir).output, "manager=1\n");
  EXPECT_EQ(LogOf(dir), Join(kAttach, Detach()));
}

TEST(Lifecycle, DisableLogAfterLoadLeavesOnlyTheAttachLines) {
  TempDir linked;
  Linked("disable", linked);
  EXPECT_EQ(LogOf(linked), kAttach);

  if (NoSharedLibrary()) GTEST_SKIP() << "static libraries: nothing to dlopen";
  TempDir loaded;
  EXPECT_EQ(Dlopen("disable", loaded).output, "manager=1\nloaded=0\n");
  EXPECT_EQ(LogOf(loaded), kAttach);
}

TEST(Lifecycle, HostThreadsWriteNothing) {
  TempDir dir;
  // The host starts and joins four threads; hooks that also ran per thread would add lines to the
  // exact list expected below.
  Linked("threads", dir);
  EXPECT_EQ(LogOf(dir), Join(kAttach, Detach()));
}

TEST(Lifecycle, UnloadDeletesTheProfilersStillAlive) {
  TempDir dir;
  // b was deleted by the host and left the list, the unnamed profiler took its slot: the manager
  // deletes a, then c, then the unnamed one (the last entry moves to the front each time).
  EXPECT_EQ(Linked("profilers", dir).output, "manager=1\nleft=3\n");
  // b goes while the host runs, so its line precedes the unload block. The list a, b, c, unnamed
  // becomes a, unnamed, c, and then c, unnamed once a is deleted. The unnamed profiler counts in
  // left=3 but writes nothing.
  EXPECT_EQ(LogOf(dir), Join(Join(kAttach, {"deleted b"}), Detach({"deleted a", "deleted c"})));
}

TEST(Lifecycle, GlobalManagerRestoredFromASnapshotStillDeletesItsProfilersAtUnload) {
  TempDir dir;
  EXPECT_EQ(Linked("restored", dir).output, "manager=1\nleft=2\n");
  // The snapshot's destruction writes its own release line; at unload the global manager deletes
  // the profiler it kept and the one made after the restore.
  EXPECT_EQ(LogOf(dir), Join(Join(kAttach, {"deleted b", "Releasing ProfilerManager"}),
                             Detach({"deleted a", "deleted c"})));
}

TEST(Lifecycle, RegisteredPathsAreReleasedAfterTheDetachLines) {
  TempDir dir;
  // 8 attach and 8 detach lines make 16; a path block freed before the detach sequence ended would
  // report fewer.
  const size_t all = kAttach.size() + Detach().size();
  EXPECT_EQ(Linked("paths", dir).output,
            "manager=1\nfreed after " + std::to_string(all) + " log lines\n");
  EXPECT_EQ(LogOf(dir), Join(kAttach, Detach()));
}

TEST(Lifecycle, FirstObjectsAfterLoadTakeVersionAndCounterZero) {
  TempDir dir;
  // The two CData objects take counters 0 and 1 and the separately generated id takes 2, so they
  // share one sequence. If loading used up a number, these would start higher.
  EXPECT_EQ(Linked("first_objects", dir).output, "manager=1\nversions=0,1 counters=0,1,2\n");
}

TEST(Lifecycle, ManagerThatCannotBeCreatedIsReportedAndLoadingGoesOn) {
#if !defined(VORN_NO_MANAGER_HOST)
  GTEST_SKIP() << "the host replaces operator new, which this build's sanitizer runtime defines";
#else
  TempDir dir;
  ChildResult result = RunHost(VORN_NO_MANAGER_HOST, {}, dir);
  EXPECT_EQ(result.output, "manager=0\n");
  EXPECT_EQ(result.errors, "VornERROR: ProfilerManager not created \n");
  // Without a manager the Releasing line is absent but the released line is still expected, so
  // Detach cannot build this list.
  EXPECT_EQ(LogOf(dir),
            (Lines{"", "=============== VornCore initializing all resources ===============", "",
                   "ERROR: ProfilerManager not created", "",
                   "=============== VornCore initialized ===============", "", "",
                   "=============== VornCore releasing all resources ===============", "",
                   "...ProfilerManager successfully released", "",
                   "=============== VornCore released ===============", ""}));
#endif
}

TEST(Lifecycle, DlcloseUnloadsTheLibrary) {
  if (NoSharedLibrary()) GTEST_SKIP() << "static libraries: nothing to dlopen";
  TempDir dir;
  EXPECT_EQ(Dlopen("unload", dir).output, "manager=1\nloaded=0\n");
  EXPECT_EQ(LogOf(dir), Join(kAttach, Detach()));
}

TEST(Lifecycle, ReloadTruncatesTheLogAndCreatesANewManager) {
  if (NoSharedLibrary()) GTEST_SKIP() << "static libraries: nothing to dlopen";
  TempDir dir;
  EXPECT_EQ(Dlopen("reload", dir).output,
            "round 1 manager=1\nround 1 loaded=0\nround 2 manager=1\nround 2 loaded=0\n");
  EXPECT_EQ(LogOf(dir, "first.log"), Join(kAttach, Detach()));
  EXPECT_EQ(LogOf(dir, "reloaded.log"), kAttach) << "the second load starts the log again";
  EXPECT_EQ(LogOf(dir), Join(kAttach, Detach()));
}

TEST(Lifecycle, UnloadingAModuleUnloadsTheLibraryAndItsProfilers) {
  if (NoSharedLibrary()) GTEST_SKIP() << "static libraries: nothing to dlopen";
  TempDir dir;
  EXPECT_EQ(Dlopen("plugin", dir).output, "listed=3\nloaded=0,0\n");
  EXPECT_EQ(LogOf(dir), Join(kAttach, Detach({"deleted p0", "deleted p2", "deleted p1"})));
}

// A few seconds' worth of runs; run with --gtest_repeat for more.
#ifdef _WIN32
constexpr int kExitRuns = 3; // Wine starts processes slowly
#else
constexpr int kExitRuns = 25;
#endif

TEST(Lifecycle, ReturningFromMainWhileAThreadLogsLeavesAWholeLog) {
  for (int run = 0; run < kExitRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    TempDir dir;
    Linked("exit_while_logging", dir);
    const std::string raw = VornTest::ReadTextFile(dir.File("Vorn.log"));
    ASSERT_FALSE(raw.empty()) << "the unload let a late line reopen and empty the log";
    EXPECT_EQ(raw.back(), '\n') << "the last line was cut";
    // The worker's lines are whole and come in its order from its first on, without a gap: the
    // ones it wrote after the unload are dropped, the others all kept. The rest is the banners,
    // whole, the load banner first.
    Lines banners;
    int next = 0;
    for (const std::string& message : LogOf(dir)) {
      if (message.rfind("worker ", 0) != 0) {
        banners.push_back(message);
        continue;
      }
      ASSERT_EQ(message,
                "worker " + std::to_string(next) + " " + ExitWhileLogging::WorkerText(next));
      ++next;
    }
    EXPECT_GE(next, ExitWhileLogging::kLinesBeforeExit);
    ASSERT_EQ(banners, Join(kAttach, Detach()));
  }
}
