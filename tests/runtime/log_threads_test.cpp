// The log used from several threads at once, in probe processes of their own: every line must
// arrive whole and exactly once, each thread's lines in the order it wrote them, in a file opened
// by one line only; a box is raised outside the log's lock.
#include "log_threads_scenario.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

using VornTest::ChildResult;
using VornTest::RunChild;
using VornTest::TempDir;

namespace {

using namespace VornTest::LogThreadsScenario;

// What thread t writes, in its order: each line, and after a warning or an error the line that
// the box handler logs with the box's text (the message, its line feed turned into a blank).
std::vector<std::string> ExpectedLinesOf(int thread) {
  std::vector<std::string> lines;
  for (int i = 0; i < kLinesPerThread; ++i) {
    const std::string message =
        "t" + std::to_string(thread) + " " + std::to_string(i) + " " + Payload(thread, i);
    switch (i % 3) {
    case 0:
      lines.push_back(message);
      break;
    case 1:
      lines.push_back("WARNING: " + message);
      lines.push_back("box VornWARNING 48 [" + message + " ]");
      break;
    default:
      lines.push_back("ERROR: " + message);
      lines.push_back("box VornERROR 16 [" + message + " ]");
      break;
    }
  }
  return lines;
}

// The thread a line names ("t<n> " after the prefix or the box's opening), or -1.
int ThreadOf(const std::string& message) {
  std::size_t at = 0;
  for (const char* prefix : {"WARNING: ", "ERROR: "}) {
    if (message.compare(0, std::strlen(prefix), prefix) == 0) at = std::strlen(prefix);
  }
  if (message.compare(0, 4, "box ") == 0) {
    at = message.find('[');
    if (at == std::string::npos) return -1;
    ++at;
  }
  if (at >= message.size() || message[at] != 't') return -1;
  int thread = 0;
  std::size_t digits = at + 1;
  while (digits < message.size() && message[digits] >= '0' && message[digits] <= '9')
    thread = thread * 10 + (message[digits++] - '0');
  if (digits == at + 1 || digits >= message.size() || message[digits] != ' ') return -1;
  return thread;
}

// The messages of a log file, one per line, each with its stamp checked and removed; a line
// without a stamp is kept whole behind "NO STAMP: ".
std::vector<std::string> StampedMessages(const std::string& path) {
  const std::string text = VornTest::ReadTextFile(path);
  std::vector<std::string> messages;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = text.substr(start, end - start);
    messages.push_back(VornTest::HasLogStamp(line) ? line.substr(21) : "NO STAMP: " + line);
  }
  if (start < text.size()) messages.push_back("UNENDED: " + text.substr(start));
  return messages;
}

// Runs a probe scenario from a directory that is removed before the probe starts, so that the
// load banner cannot open the log; the scenario moves on to target and logs there first.
ChildResult ProbeFromVanishedDirectory(const TempDir& dir, const std::string& scenario,
                                       const std::string& target) {
  const std::string gone = dir.File("gone");
  EXPECT_TRUE(VornTest::MakeDirectory(gone));
  char home[4096];
  EXPECT_NE(getcwd(home, sizeof home), nullptr);
  EXPECT_EQ(chdir(gone.c_str()), 0);
  EXPECT_EQ(rmdir(gone.c_str()), 0);
  ChildResult result = RunChild(VORN_LOG_PROBE, {scenario, target}, "");
  EXPECT_EQ(chdir(home), 0);
  return result;
}

} // namespace

TEST(LogThreads, EveryLineOfEveryThreadArrivesWholeOnceAndInItsThreadsOrder) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows does not remove a directory that a process stands in";
#endif
  TempDir dir;
  const std::string target = dir.File("target");
  ASSERT_TRUE(VornTest::MakeDirectory(target));
  const ChildResult result = ProbeFromVanishedDirectory(dir, "threads", target);
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(result.output, "boxes=" + std::to_string(kThreadCount * kLinesPerThread * 2 / 3) + "\n")
      << "every warning and error raises its box";

  // The file was opened by the first line of a thread: no load banner, and no later open that
  // truncated it, or the first lines of some thread would be missing.
  std::map<int, std::vector<std::string>> byThread;
  std::vector<std::string> others;
  for (const std::string& message : StampedMessages(target + "/Vorn.log")) {
    const int thread = ThreadOf(message);
    if (thread >= 0 && thread < kThreadCount)
      byThread[thread].push_back(message);
    else
      others.push_back(message);
  }
  for (int t = 0; t < kThreadCount; ++t) {
    const std::vector<std::string> expected = ExpectedLinesOf(t);
    const std::vector<std::string>& got = byThread[t];
    ASSERT_EQ(got.size(), expected.size()) << "thread " << t << " lost or repeated lines";
    for (std::size_t i = 0; i < expected.size(); ++i)
      ASSERT_EQ(got[i], expected[i]) << "thread " << t << ", its line " << i;
  }
  // Besides the threads' lines only the unload banner, whole and after them.
  EXPECT_EQ(others, (std::vector<std::string>{
                        "", "=============== VornCore releasing all resources ===============", "",
                        "Releasing ProfilerManager", "...ProfilerManager successfully released", "",
                        "=============== VornCore released ===============", ""}));
}

TEST(LogThreads, OpenBoxBlocksOnlyItsOwnThread) {
  TempDir dir;
  const ChildResult result = RunChild(VORN_LOG_PROBE, {"blocking_box"}, dir.Path());
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(result.output, "other=1\n") << "another thread could not log while a box was open";
  std::vector<std::string> messages = StampedMessages(dir.File("Vorn.log"));
  const auto at = [&messages](const std::string& text) {
    return std::find(messages.begin(), messages.end(), text) - messages.begin();
  };
  const auto error = at("ERROR: blocking box");
  const auto other = at("logged while the box is open");
  const auto closed = at("box closed");
  ASSERT_LT(closed, static_cast<long>(messages.size()));
  EXPECT_LT(error, other) << "the line is written before its box is shown";
  EXPECT_LT(other, closed);
}

// Eight threads log while another swaps the handler over and over: every line the file holds is
// handed over once, whole and byte for byte as the file holds it, on the thread that logged it,
// in that thread's order, with its own handler's user pointer, and never to a handler after
// SetLogHandler has replaced it.
TEST(LogThreads, HandlerSeesEveryLineWholeWhileItIsSwapped) {
  TempDir dir;
  const ChildResult result = RunChild(VORN_LOG_PROBE, {"handler_threads"}, dir.Path());
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(result.output, "mismatches=0 swapped=1\n");

  // The file's lines and the handled calls, each kept whole, by the thread they name.
  const auto byThread = [](const std::vector<std::string>& lines) {
    std::map<int, std::vector<std::string>> sorted;
    for (const std::string& line : lines) {
      const int thread = ThreadOf(VornTest::HasLogStamp(line) ? line.substr(21) : line);
      if (thread >= 0) sorted[thread].push_back(line);
    }
    return sorted;
  };
  const std::string raw = VornTest::ReadFile(dir.File("Vorn.log"));
  std::vector<std::string> fileLines;
  for (std::size_t start = 0, end; (end = raw.find('\n', start)) != std::string::npos;
       start = end + 1) {
    fileLines.push_back(raw.substr(start, end + 1 - start));
  }
  std::vector<std::string> handled;
  const std::string data = VornTest::ReadFile(dir.File("handled.bin"));
  for (std::size_t at = 0, digits; (digits = data.find('\n', at)) != std::string::npos;) {
    const std::size_t length = std::stoul(data.substr(at, digits - at));
    handled.push_back(data.substr(digits + 1, length));
    at = digits + 1 + length;
  }
  const auto fromFile = byThread(fileLines);
  const auto fromHandler = byThread(handled);
  for (int t = 0; t < kThreadCount; ++t) {
    SCOPED_TRACE("thread " + std::to_string(t));
    const auto file = fromFile.find(t);
    const auto handler = fromHandler.find(t);
    ASSERT_NE(file, fromFile.end());
    ASSERT_NE(handler, fromHandler.end());
    EXPECT_EQ(file->second.size(), ExpectedLinesOf(t).size());
    ASSERT_EQ(handler->second.size(), file->second.size());
    for (std::size_t i = 0; i < file->second.size(); ++i)
      ASSERT_EQ(handler->second[i], file->second[i]) << "its line " << i;
  }
}
