#include "log_line_end_cases.h"
#include "log_threads_scenario.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using VornTest::ChildResult;
using VornTest::ReadLogMessages;
using VornTest::RunChild;
using VornTest::TempDir;
using LineEndCase = VornTest::LogLineEndCases::Case;
using VornTest::LogLineEndCases::Cases;
namespace LogThreadsScenario = VornTest::LogThreadsScenario;

namespace {

#ifdef _WIN32
constexpr bool kCrLf = true;
#else
constexpr bool kCrLf = false;
#endif

// The log's bytes end with a line end, and every line end is the platform's: a carriage return
// and a line feed on Windows, a line feed alone elsewhere.
void ExpectPlatformLineEnds(const std::string& raw) {
  ASSERT_FALSE(raw.empty());
  EXPECT_EQ(raw.back(), '\n') << "the last line has no line end";
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const bool feed = raw[i] == '\n';
    const bool carriage = raw[i] == '\r';
    if (kCrLf) {
      ASSERT_FALSE(feed && (i == 0 || raw[i - 1] != '\r')) << "a line feed alone at " << i;
      ASSERT_FALSE(carriage && (i + 1 == raw.size() || raw[i + 1] != '\n'))
          << "a carriage return alone at " << i;
    } else {
      ASSERT_FALSE(carriage) << "a carriage return at " << i;
    }
  }
}

// Runs one scenario of the probe host in dir and expects it to exit normally.
ChildResult Probe(const std::string& scenario, const std::string& dir,
                  const std::vector<std::string>& extra = {}) {
  std::vector<std::string> args{scenario};
  args.insert(args.end(), extra.begin(), extra.end());
  ChildResult result = RunChild(VORN_LOG_PROBE, args, dir);
  EXPECT_EQ(result.exitCode, 0) << "probe " << scenario << " failed; stderr: " << result.errors;
  return result;
}

const char kInitializing[] = "=============== VornCore initializing all resources ===============";
const char kInitialized[] = "=============== VornCore initialized ===============";
const char kReleasing[] = "=============== VornCore releasing all resources ===============";

// The messages that the host wrote between the load banner and the unload banner. Without a load
// banner the result is a single "NO LOAD BANNER", so that every comparison fails and shows why.
std::vector<std::string> HostMessages(const std::string& logPath) {
  std::vector<std::string> all = ReadLogMessages(logPath);
  size_t begin = 0;
  while (begin < all.size() && all[begin] != kInitialized) ++begin;
  if (begin + 1 >= all.size()) return {"NO LOAD BANNER"};
  begin += 2; // the banner and the empty line after it
  size_t end = all.size();
  for (size_t i = begin + 1; i < all.size(); ++i) {
    if (all[i] == kReleasing && all[i - 1].empty()) {
      end = i - 1;
      break;
    }
  }
  return std::vector<std::string>(all.begin() + static_cast<long>(begin),
                                  all.begin() + static_cast<long>(end));
}

std::vector<std::string> MessagesAfterLoad(const TempDir& dir) {
  return HostMessages(dir.File("Vorn.log"));
}

std::vector<std::string> RawLines(const std::string& path) {
  std::vector<std::string> lines;
  std::string text = VornTest::ReadTextFile(path);
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The local-time stamps "[MM/DD/YY HH:MM:SS]  " of every second from first to last.
std::vector<std::string> StampsBetween(std::time_t first, std::time_t last) {
  std::vector<std::string> stamps;
  for (std::time_t t = first; t <= last; ++t) {
    std::tm local{};
    char text[32];
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    std::strftime(text, sizeof text, "[%m/%d/%y %H:%M:%S]  ", &local);
    stamps.push_back(text);
  }
  return stamps;
}

// The calls of the log handler that a probe recorded in dir's "handled.bin".
std::vector<std::string> ReadHandled(const std::string& dir) {
  const std::string data = VornTest::ReadFile(dir + "/handled.bin");
  std::vector<std::string> calls;
  for (std::size_t at = 0; at < data.size();) {
    const std::size_t digits = data.find('\n', at);
    if (digits == std::string::npos) break;
    const std::size_t length = std::stoul(data.substr(at, digits - at));
    calls.push_back(data.substr(digits + 1, length));
    at = digits + 1 + length;
  }
  return calls;
}

// A handled line as a message: its stamp checked and removed, its line ends as line feeds, its
// last line end removed. A call that is not a whole line is kept behind "NOT A LINE: ".
std::string HandledMessage(const std::string& call) {
  const std::string end = kCrLf ? "\r\n" : "\n";
  if (!VornTest::HasLogStamp(call) || call.size() < 21 + end.size() ||
      call.compare(call.size() - end.size(), end.size(), end) != 0) {
    return "NOT A LINE: " + call;
  }
  std::string message;
  for (std::size_t i = 21; i < call.size() - end.size(); ++i) {
    if (kCrLf && call[i] == '\r' && call[i + 1] == '\n') continue;
    message += call[i];
  }
  return message;
}

} // namespace

TEST(Log, BothSwitchesStartOn) {
  TempDir dir;
  EXPECT_EQ(Probe("defaults", dir.Path()).output, "log=1 box=1\n");
}

TEST(Log, FirstLineReplacesAnOlderLogAndEveryLineIsStamped) {
  TempDir dir;
  VornTest::WriteFile(dir.File("Vorn.log"), "an older run\n");
  const std::time_t before = std::time(nullptr);
  Probe("plain", dir.Path());
  const std::time_t after = std::time(nullptr);
  std::string text = VornTest::ReadTextFile(dir.File("Vorn.log"));
  EXPECT_EQ(text.find("an older run"), std::string::npos) << "the log must be truncated";
  EXPECT_EQ(MessagesAfterLoad(dir), (std::vector<std::string>{"x", "3 files loaded"}));
  // Every line carries the local date and time of its writing.
  const std::vector<std::string> stamps = StampsBetween(before, after);
  for (const std::string& line : RawLines(dir.File("Vorn.log"))) {
    const std::string stamp = line.substr(0, 21);
    EXPECT_NE(std::find(stamps.begin(), stamps.end(), stamp), stamps.end())
        << "line without the local time stamp of its writing: " << line;
  }
}

TEST(Log, DisabledLogWritesNothingAndEnablingResumesTheSameFile) {
  TempDir dir;
  EXPECT_EQ(Probe("switch", dir.Path()).output, "log=0\n");
  EXPECT_EQ(MessagesAfterLoad(dir), (std::vector<std::string>{"shown"}));
  // Enabling again must not reopen (and so truncate) the file: the load banner is still there.
  std::vector<std::string> all = ReadLogMessages(dir.File("Vorn.log"));
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[1], kInitializing);
}

TEST(Log, SeverityPrefixesBoxesAndPercentSigns) {
  TempDir dir;
  ChildResult result = Probe("severity", dir.Path());
  // A line feed inside the message starts a line without a stamp; the box shows it as a blank.
  EXPECT_EQ(MessagesAfterLoad(dir),
            (std::vector<std::string>{"WARNING: a", "b", "ERROR: 100%", "ERROR: 50%d"}));
  EXPECT_NE(VornTest::ReadTextFile(dir.File("Vorn.log")).find("]  WARNING: a\nb\n["),
            std::string::npos)
      << "the line after a line feed inside a message carries no stamp";
  EXPECT_EQ(result.output, "BOX VornWARNING 48 [a b ]\n"
                           "BOX VornERROR 16 [100% ]\n"
                           "BOX VornERROR 16 [50%d ]\n");
}

TEST(Log, LogAndBoxSwitchesAreIndependent) {
  TempDir dir;
  ChildResult result = Probe("independent_switches", dir.Path());
  EXPECT_EQ(MessagesAfterLoad(dir),
            (std::vector<std::string>{"start", "ERROR: logged only", "WARNING: logged only too"}));
  EXPECT_EQ(result.output, "BOX VornERROR 16 [boxed only ]\nbox=0\n");
}

TEST(Log, DefaultBoxGoesToStandardErrorWithoutBlocking) {
  TempDir dir;
  EXPECT_EQ(Probe("default_box", dir.Path()).errors, "VornERROR: boom \n");
}

#ifndef _WIN32 // Windows shows a real box, which waits for a click
TEST(Log, SystemBoxHandlerWithoutASystemBoxWritesTheDefaultLine) {
  TempDir dir;
  EXPECT_EQ(Probe("system_box", dir.Path()).errors, "VornWARNING: careful \n");
}
#endif

TEST(Log, EveryLineEndsWithALineEnd) {
  TempDir dir;
  ChildResult result = Probe("line_ends", dir.Path());
  const std::string raw = VornTest::ReadFile(dir.File("Vorn.log"));
  ExpectPlatformLineEnds(raw);
  // Case by case, in the order the probe logged them.
  const std::vector<std::string> messages = MessagesAfterLoad(dir);
  std::size_t at = 0;
  for (const LineEndCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    ASSERT_LE(at + c.lines.size(), messages.size());
    const std::vector<std::string> got(messages.begin() + static_cast<long>(at),
                                       messages.begin() + static_cast<long>(at + c.lines.size()));
    EXPECT_EQ(got, c.lines);
    at += c.lines.size();
  }
  EXPECT_EQ(at, messages.size()) << "lines beyond the cases";
  // The box shows the message as it was formatted: the log's own line end is not part of it.
  EXPECT_EQ(result.output, "BOX VornWARNING 48 [a b]\n"
                           "BOX VornERROR 16 [boom]\n"
                           "BOX VornERROR 16 [ctime_s failed due to an invalid argument.]\n");
}

TEST(Log, TwoProcessesInOneDirectoryInterleaveWholeLines) {
  TempDir dir;
  TempDir sync;
  // Each probe's load opens (and truncates) the log; both wait until the other has opened it
  // before they log their lines.
  ChildResult results[2];
  std::thread first([&] {
    results[0] = RunChild(VORN_LOG_PROBE, {"append", "0," + sync.Path()}, dir.Path());
  });
  results[1] = RunChild(VORN_LOG_PROBE, {"append", "1," + sync.Path()}, dir.Path());
  first.join();
  for (const ChildResult& result : results) ASSERT_EQ(result.exitCode, 0) << result.errors;

  const std::string raw = VornTest::ReadFile(dir.File("Vorn.log"));
  ExpectPlatformLineEnds(raw);
  std::vector<std::string> got[2];
  for (const std::string& message : ReadLogMessages(dir.File("Vorn.log"))) {
    if (message.size() > 2 && message[0] == 'p' && (message[1] == '0' || message[1] == '1') &&
        message[2] == ' ') {
      got[message[1] - '0'].push_back(message);
    }
  }
  for (int p = 0; p < 2; ++p) {
    SCOPED_TRACE("process " + std::to_string(p));
    ASSERT_EQ(got[p].size(), static_cast<std::size_t>(LogThreadsScenario::kLinesPerThread));
    for (int i = 0; i < LogThreadsScenario::kLinesPerThread; ++i) {
      ASSERT_EQ(got[p][static_cast<std::size_t>(i)], "p" + std::to_string(p) + " " +
                                                         std::to_string(i) + " " +
                                                         LogThreadsScenario::Payload(p, i));
    }
  }
}

#ifndef _WIN32
TEST(Log, ProgramsTheProcessExecutesDoNotInheritTheLog) {
  if (VornTest::UnderEmulator()) GTEST_SKIP() << "the probe executes itself, not the emulator";
  TempDir dir;
  // The executed probe opens a log of its own as it loads: that one only.
  EXPECT_EQ(Probe("exec_self", dir.Path()).output, "log descriptors=1\n");
}

TEST(Log, ALineThatMeetsAFullDiskIsTakenBackWhole) {
  TempDir dir;
  Probe("full_disk", dir.Path());
  const std::string raw = VornTest::ReadFile(dir.File("Vorn.log"));
  ExpectPlatformLineEnds(raw);
  for (const std::string& line : RawLines(dir.File("Vorn.log"))) {
    EXPECT_TRUE(VornTest::HasLogStamp(line)) << "not a whole line: " << line;
  }
  EXPECT_EQ(MessagesAfterLoad(dir),
            (std::vector<std::string>{"before", "after the disk has room again"}));
}
#endif

TEST(Log, UnopenableLogIsRetriedByTheNextLine) {
  TempDir dir;
  const std::string gone = dir.File("gone");
  const std::string later = dir.File("later");
  ASSERT_TRUE(VornTest::MakeDirectory(gone));
  ASSERT_TRUE(VornTest::MakeDirectory(later));
#ifdef _WIN32
  // Windows never removes a process's current directory; there a directory named Vorn.log is what
  // keeps the log from being created in the child's first directory.
  ASSERT_TRUE(VornTest::MakeDirectory(gone + "/Vorn.log"));
  ChildResult result = RunChild(VORN_LOG_PROBE, {"unwritable_then_writable", later}, gone);
#else
  // The child starts in gone, which is removed before it runs: no file can be created there.
  char home[4096];
  ASSERT_NE(getcwd(home, sizeof home), nullptr);
  ASSERT_EQ(chdir(gone.c_str()), 0);
  ASSERT_EQ(rmdir(gone.c_str()), 0);
  ChildResult result = RunChild(VORN_LOG_PROBE, {"unwritable_then_writable", later}, "");
  ASSERT_EQ(chdir(home), 0);
#endif
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  // The load banner was lost with the first directory: the file starts with the retried line.
  std::vector<std::string> messages = ReadLogMessages(later + "/Vorn.log");
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), "found");
  EXPECT_EQ(VornTest::ReadTextFile(later + "/Vorn.log").find("lost"), std::string::npos);
}

// Each case runs a probe scenario with a handler that records the lines it is handed: the lines
// the log takes, whole, with their stamps and the platform's line ends, also those that the file
// could not take, none while the log is off or the handler is removed.
TEST(Log, HandlerGetsEveryLineTheLogTakesAsTheFileHoldsIt) {
  struct Case {
    const char* scenario;
    std::vector<std::string> handled;
    bool fileHoldsAll; // else the file could not take some of the handled lines
  };
  std::vector<Case> cases = {
      {"plain", {"x", "3 files loaded"}, true},
      {"switch", {"shown"}, true},
      {"severity", {"WARNING: a\nb", "ERROR: 100%", "ERROR: 50%d"}, true},
      {"handler_switches", {"a", "b", "c"}, true},
  };
#ifndef _WIN32
  cases.push_back({"full_disk",
                   {"before", "this line meets the full disk", "this line meets the full disk",
                    "this line meets the full disk", "after the disk has room again"},
                   false});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    TempDir dir;
    Probe(std::string("handled:") + c.scenario, dir.Path());
    const std::vector<std::string> calls = ReadHandled(dir.Path());
    std::vector<std::string> messages;
    for (const std::string& call : calls) messages.push_back(HandledMessage(call));
    EXPECT_EQ(messages, c.handled);
    if (!c.fileHoldsAll) continue;
    // Each handled line is a line of the file, byte for byte, in the file's order.
    const std::string raw = VornTest::ReadFile(dir.File("Vorn.log"));
    std::size_t at = 0;
    for (const std::string& call : calls) {
      at = raw.find(call, at);
      ASSERT_NE(at, std::string::npos) << "not a line of the file, or out of order: " << call;
      EXPECT_TRUE(at == 0 || raw[at - 1] == '\n') << "not a line of the file: " << call;
      at += call.size();
    }
  }
}

TEST(Log, HandlerGetsEachLineEndCaseAsOneLine) {
  TempDir dir;
  Probe("handled:line_ends", dir.Path());
  const std::vector<std::string> calls = ReadHandled(dir.Path());
  ASSERT_EQ(calls.size(), Cases().size()) << "one call per logged line";
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const LineEndCase& c = Cases()[i];
    SCOPED_TRACE(c.what);
    ExpectPlatformLineEnds(calls[i]);
    std::string expected;
    for (std::size_t l = 0; l < c.lines.size(); ++l) expected += (l > 0 ? "\n" : "") + c.lines[l];
    EXPECT_EQ(HandledMessage(calls[i]), expected);
  }
  std::string joined;
  for (const std::string& call : calls) joined += call;
  EXPECT_NE(VornTest::ReadFile(dir.File("Vorn.log")).find(joined), std::string::npos)
      << "the handled lines are not the file's";
}

#ifndef _WIN32
TEST(Log, HandlerGetsTheLinesOfALogThatCannotBeOpened) {
  TempDir dir;
  const std::string gone = dir.File("gone");
  const std::string later = dir.File("later");
  ASSERT_TRUE(VornTest::MakeDirectory(gone));
  ASSERT_TRUE(VornTest::MakeDirectory(later));
  char home[4096];
  ASSERT_NE(getcwd(home, sizeof home), nullptr);
  ASSERT_EQ(chdir(gone.c_str()), 0);
  ASSERT_EQ(rmdir(gone.c_str()), 0);
  ChildResult result = RunChild(VORN_LOG_PROBE, {"handled:unwritable_then_writable", later}, "");
  ASSERT_EQ(chdir(home), 0);
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  std::vector<std::string> messages;
  for (const std::string& call : ReadHandled(later)) messages.push_back(HandledMessage(call));
  EXPECT_EQ(messages, (std::vector<std::string>{"lost", "found"}));
}
#endif

// The handler logs, raises a box whose handler logs, and removes itself from inside: those lines
// go to the file only, and the line the handler was given stays intact meanwhile.
TEST(Log, LinesLoggedFromInsideTheHandlerGoToTheFileOnly) {
  TempDir dir;
  Probe("handler_inside", dir.Path());
  EXPECT_EQ(MessagesAfterLoad(dir),
            (std::vector<std::string>{"one", "inside", "raise", "ERROR: from the handler",
                                      "box VornERROR 16 [from the handler ]", "last",
                                      "after removal inside", "after"}));
  const std::vector<std::string> calls = ReadHandled(dir.Path());
  std::vector<std::string> messages;
  for (const std::string& call : calls) messages.push_back(HandledMessage(call));
  EXPECT_EQ(messages, (std::vector<std::string>{"one", "raise", "last"}));
  const std::string raw = VornTest::ReadFile(dir.File("Vorn.log"));
  for (const std::string& call : calls) {
    EXPECT_NE(raw.find(call), std::string::npos) << "not a line of the file: " << call;
  }
}
