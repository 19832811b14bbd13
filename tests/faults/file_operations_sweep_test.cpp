// Copying and moving files under every allocation and file fault: a copy to a new name, a copy
// over an existing target, and a move of the copy, within one file system and across two (a
// rename refused with EXDEV, after which a plain file moves by copy and delete). Every call
// either does its whole work or returns false with one logged line and leaves no partial target:
// an existing target, also one reached through a symbolic link, keeps its old bytes and the link
// stays; the source is never touched.
#include "faults/fault_sweep.h"
#include "files/sandbox.h"

#include <VornCore/VornCore.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <unistd.h>

using namespace VornCore;

namespace VornTest {
namespace {

constexpr char kOldTarget[] = "the old target";

struct Outcome {
  bool copied = false;
  bool overwritten = false;
  bool moveTried = false;
  bool moved = false;
};

// How many of the messages hold text.
int CountHolding(const std::vector<std::string>& messages, const std::string& text) {
  int count = 0;
  for (const std::string& message : messages) count += message.find(text) != std::string::npos;
  return count;
}

// A row of the table, with the target either a file or a link to one elsewhere.
struct FileOperationsCase : SweepCase {
  bool linkedOld = false;
};

class FileOperationsSweep : public testing::TestWithParam<FileOperationsCase> {
protected:
  void SetUp() override {
    DisableMessageBoxOnCriticalLog();
    // Several blocks of the copy's 64 KiB buffer, the last one short.
    m_contents.resize(3 * 65536 + 1234);
    for (std::size_t i = 0; i < m_contents.size(); ++i)
      m_contents[i] = static_cast<char>((i * 2654435761u) >> 24);
    m_dir.Write("source.bin", m_contents, 0640);
    m_source = m_dir / "source.bin";
    m_copy = m_dir / "copy.bin";
    m_moved = m_dir / "moved.bin";
    m_old = m_dir / "old.bin";
  }

  void CopyAndMove() {
    {
      detail::FaultPause pause;
      m_result = Outcome();
      std::remove(m_copy.c_str());
      std::remove(m_moved.c_str());
      if (m_linkedOld) {
        // The target is a link to a file elsewhere, which the copy replaces; the link stays.
        std::remove(m_old.c_str());
        if (!m_dir.Exists("data")) m_dir.MakeDirectory("data");
        m_dir.Write("data/real.bin", kOldTarget);
        EXPECT_EQ(symlink("data/real.bin", m_old.c_str()), 0);
      } else {
        m_dir.Write("old.bin", kOldTarget);
      }
      m_log = LogCursor();
    }
    const String source(m_source.c_str());
    const String copy(m_copy.c_str());
    m_result.copied = VornCopyFile(source, copy, false);
    m_result.overwritten = VornCopyFile(source, String(m_old.c_str()), true);
    if (m_result.copied) {
      m_result.moveTried = true;
      m_result.moved = MoveFileA(copy, String(m_moved.c_str()));
    }
  }

  void Check(const FaultRun& run, bool mustComplete) {
    if (mustComplete) {
      EXPECT_TRUE(m_result.copied && m_result.overwritten && m_result.moved);
    }
    EXPECT_EQ(m_dir.Read("source.bin"), m_contents) << "the source changed";
    if (run.failAt == 0) {
      EXPECT_TRUE(m_result.copied && m_result.overwritten && m_result.moved);
    }
    if (m_result.moved) {
      EXPECT_EQ(m_dir.Read("moved.bin"), m_contents);
      EXPECT_FALSE(m_dir.Exists("copy.bin")) << "a move left its source";
    } else {
      EXPECT_FALSE(m_dir.Exists("moved.bin")) << "a failed move left a target";
      if (m_result.copied) {
        EXPECT_EQ(m_dir.Read("copy.bin"), m_contents);
      } else {
        EXPECT_FALSE(m_dir.Exists("copy.bin")) << "a failed copy left a partial target";
      }
    }
    if (m_linkedOld) {
      char to[64] = {};
      EXPECT_GT(readlink(m_old.c_str(), to, sizeof to - 1), 0) << "the link is gone";
      EXPECT_STREQ(to, "data/real.bin");
    }
    // A failed copy over the old target leaves it whole, also where it is reached through a link.
    const std::string old = m_dir.Read(m_linkedOld ? "data/real.bin" : "old.bin");
    EXPECT_TRUE(old == (m_result.overwritten ? m_contents : std::string(kOldTarget)))
        << "the old target holds " << old.size() << " bytes";
    if (!run.threw) {
      // One line for each call that returned false, none for the others.
      const std::vector<std::string> lines = m_log.NewMessages();
      const int copyFailures = !m_result.copied + !m_result.overwritten;
      const int moveFailures = m_result.moveTried && !m_result.moved;
      EXPECT_EQ(CountHolding(lines, "ERROR: Unable to Copy File ["), copyFailures);
      EXPECT_EQ(CountHolding(lines, "ERROR: Unable to Move File ["), moveFailures);
      EXPECT_EQ(static_cast<int>(lines.size()), copyFailures + moveFailures);
    }
  }

  uint64_t Sweep(const SweepPlan& plan, bool mustComplete) {
    return SweepFaults(
        plan, [this] { CopyAndMove(); }, [&](const FaultRun& run) { Check(run, mustComplete); });
  }

  Sandbox m_dir;
  std::string m_source, m_copy, m_moved, m_old;
  std::string m_contents;
  Outcome m_result;
  LogCursor m_log;
  bool m_linkedOld = false;
};

TEST_P(FileOperationsSweep, Sweep) {
  const FileOperationsCase& row = GetParam();
  m_linkedOld = row.linkedOld;
  ExpectPoints(row, Sweep(row.plan, row.mustComplete));
}

// Every rename refused as one across file systems: the move copies and deletes.
SweepPlan AcrossFileSystems(uint32_t points) {
  SweepPlan plan{points};
  plan.alwaysFailing = detail::FaultBit(detail::FaultPoint::kRename);
  plan.alwaysError = EXDEV;
  return plan;
}

const FileOperationsCase kFileOperationsCases[] = {
    {{"EveryAllocationFailing", {kAllocationPoints}, false, 6, "the names and each copy's buffer"}},
    {{"EveryFileCallFailing",
      {kFilePoints},
      false,
      20,
      "two copies of four blocks each and a rename"}},
    {{"EveryFileCallFailingOntoALink", {kFilePoints}}, true},
    {{"EveryInterruptedCallRetried", {kRetriedPoints, EINTR}, true}},
    {{"AcrossFileSystemsEveryAllocationFailing", AcrossFileSystems(kAllocationPoints)}},
    {{"AcrossFileSystemsEveryFileCallFailing", AcrossFileSystems(kFilePoints), false, 30,
      "the move copies the file a third time"}},
};
INSTANTIATE_TEST_SUITE_P(, FileOperationsSweep, testing::ValuesIn(kFileOperationsCases),
                         SweepCaseName());

} // namespace
} // namespace VornTest

namespace VornTest {
namespace {

// Making three levels of directories: each run either makes them all or returns false with the
// one line that names the refusal, keeping the levels made before it.
TEST(CreateDirectorySweep, EveryAllocationAndFileCallFailing) {
  Sandbox dir;
  const std::string top = dir / "a";
  const std::string name = dir / "a/b/c";
  bool made = false;
  LogCursor log;
  const uint64_t points = SweepFaults(
      {kAllocationPoints | kFilePoints},
      [&] {
        {
          detail::FaultPause pause;
          made = false;
          RemoveTree(top);
          log = LogCursor();
        }
        made = CreateDirectoryA(name.c_str());
      },
      [&](const FaultRun& run) {
        struct stat info;
        EXPECT_EQ(made, stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
        if (run.failAt == 0) {
          EXPECT_TRUE(made);
        }
        if (made || run.threw) return;
        const std::vector<std::string> lines = log.NewMessages();
        const bool refused =
            lines.size() == 1 &&
            lines[0] == "ERROR: Unable to Create Directory [" + name + "] : ERROR_ACCESS_DENIED";
        EXPECT_TRUE(refused) << (lines.empty() ? "no line" : lines[0]);
      });
  EXPECT_GE(points, 3u) << "one directory call for each level";
  RecordProperty("fault_points", static_cast<int>(points));
}

} // namespace
} // namespace VornTest
