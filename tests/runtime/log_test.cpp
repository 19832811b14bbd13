#include "support/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using VornTest::ChildResult;
using VornTest::ReadLogMessages;
using VornTest::RunChild;
using VornTest::TempDir;

namespace {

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

TEST(Log, OverlongMessageIsCutAtTheBufferLimit) {
  TempDir dir;
  Probe("long", dir.Path());
  std::string text = VornTest::ReadTextFile(dir.File("Vorn.log"));
  const std::string cut(16383, 'a');
  // Each message keeps exactly 16383 characters; the cut drops its line end, so the following
  // stamp runs on in the same line.
  size_t plain = text.find("]  " + cut + "[");
  ASSERT_NE(plain, std::string::npos) << "plain message not cut at 16383 characters";
  size_t error = text.find("]  ERROR: " + cut + "[", plain);
  ASSERT_NE(error, std::string::npos) << "error message not cut at 16383 characters";
  EXPECT_EQ(text.find(cut + "a"), std::string::npos) << "a message ran past the limit";
  ASSERT_FALSE(MessagesAfterLoad(dir).empty());
  EXPECT_EQ(MessagesAfterLoad(dir).back(), "after");
}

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
