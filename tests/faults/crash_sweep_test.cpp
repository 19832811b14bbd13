// Whole-file writes killed at every file call in turn: a child process (the crash probe) runs the
// operation and ends itself just before its n-th file call, for n = 1, 2, ... until the operation
// runs to its end. After every death the target holds its old bytes or the new ones, never a mix,
// a moved file's source is whole and its target absent or complete, a linked target is still the
// same link, whatever the crash left beside them is recognisably a temporary file, and the next
// run of the operation succeeds.
#include "faults/crash_operations.h"
#include "files/sandbox.h"

#include "base/faults.h"

#include <VornCore/VornCore.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <dirent.h>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace VornTest {
namespace {

namespace detail = VornCore::detail;

// More calls than any of the operations makes: a sweep that reaches it never saw the end.
constexpr uint64_t kMostPoints = 200;

struct CrashCase {
  const char* operation;
  bool linked;
};

std::ostream& operator<<(std::ostream& out, const CrashCase& c) {
  return out << c.operation << (c.linked ? " onto a link" : "");
}

// The names in directory, "." and ".." aside.
std::vector<std::string> Listing(const std::string& directory) {
  std::vector<std::string> names;
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return names;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(listing);
  return names;
}

// Runs the operation here, in this process, as the probe runs it but with nothing failing.
bool RunHere(const std::string& operation, const std::string& directory) {
  detail::FaultPlan plan;
  if (CrashOperationMoves(operation)) {
    plan.alwaysFailing = detail::FaultBit(detail::FaultPoint::kRename);
    plan.alwaysError = EXDEV;
  }
  detail::ArmFaults(plan);
  const bool done = RunCrashOperation(operation, directory);
  detail::DisarmFaults();
  return done;
}

class CrashSweep : public testing::TestWithParam<CrashCase> {
protected:
  void SetUp() override { VornCore::DisableMessageBoxOnCriticalLog(); }

  // The file the operation writes: its target, or the file a linked target leads to.
  std::string Written(const Sandbox& box) const {
    if (CrashOperationMoves(GetParam().operation)) return box / kCrashMoved;
    return box / (GetParam().linked ? kCrashLinked : kCrashTarget);
  }

  // What a complete run leaves in the file it writes.
  std::string NewBytes() const {
    Sandbox box;
    PrepareCrashFiles(box.Path(), GetParam().linked);
    EXPECT_TRUE(RunHere(GetParam().operation, box.Path()));
    return ReadFile(Written(box));
  }

  // The files a crash may leave besides the operation's own: a temporary ".<name>.vorn-XXXXXX"
  // beside one of them, six letters or digits at its end.
  static bool IsTemporaryOf(const std::string& name, const std::string& own) {
    const std::string stem = "." + own + ".vorn-";
    if (name.size() != stem.size() + 6 || name.compare(0, stem.size(), stem) != 0) return false;
    for (std::size_t i = stem.size(); i < name.size(); ++i) {
      const char c = name[i];
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
  }

  static void ExpectOnlyTemporariesBeside(const std::string& directory,
                                          const std::vector<std::string>& own) {
    for (const std::string& name : Listing(directory)) {
      bool known = false;
      for (const std::string& o : own) known = known || name == o || IsTemporaryOf(name, o);
      EXPECT_TRUE(known) << "an unknown file " << name << " in " << directory;
    }
  }

  void CheckAfterDeath(const Sandbox& box, const std::string& source, const std::string& fresh) {
    const CrashCase c = GetParam();
    const std::string written = Written(box);
    if (CrashOperationMoves(c.operation)) {
      EXPECT_TRUE(ReadFile(box / kCrashSource) == source) << "the moved file's source changed";
      if (box.Exists(kCrashMoved)) {
        EXPECT_TRUE(ReadFile(written) == fresh) << "a partial target";
      }
    } else {
      const std::string now = ReadFile(written);
      EXPECT_TRUE(now == kCrashOldBytes || now == fresh)
          << "the target holds " << now.size() << " bytes, neither the old nor the new ones";
    }
#ifndef _WIN32
    if (c.linked) {
      char to[256] = {};
      EXPECT_EQ(readlink((box / kCrashTarget).c_str(), to, sizeof to - 1),
                static_cast<ssize_t>(std::string(kCrashLinked).size()));
      EXPECT_STREQ(to, kCrashLinked) << "the link was replaced";
    }
#endif
    ExpectOnlyTemporariesBeside(box.Path(),
                                {kCrashSource, kCrashTarget, kCrashMoved, "data", "cwd"});
    if (c.linked) ExpectOnlyTemporariesBeside(box / "data", {"real.sav"});
  }
};

TEST_P(CrashSweep, EveryFileCallDiedAtLeavesTheOldOrTheNewFile) {
  const CrashCase c = GetParam();
  const std::string fresh = NewBytes();
  ASSERT_FALSE(fresh.empty());
  bool completed = false;
  for (uint64_t n = 1; n <= kMostPoints && !completed; ++n) {
    SCOPED_TRACE(testing::Message() << "died before file call " << n);
    Sandbox box;
    PrepareCrashFiles(box.Path(), c.linked);
    const std::string source = ReadFile(box / kCrashSource);
    box.MakeDirectory("cwd"); // where the probe would write its log
    const ChildResult run =
        RunChild(VORN_CRASH_PROBE, {c.operation, box.Path(), std::to_string(n)}, box / "cwd");
    if (run.exitCode == 0) {
      completed = true;
      EXPECT_GT(n, 1u) << "the probe died at no file call: the seam's points are not there";
      RecordProperty("file_calls", static_cast<int>(n - 1));
      EXPECT_TRUE(ReadFile(Written(box)) == fresh) << "a complete run wrote other bytes";
      if (CrashOperationMoves(c.operation)) {
        EXPECT_FALSE(box.Exists(kCrashSource));
      }
      continue;
    }
    ASSERT_EQ(run.exitCode, detail::kFaultDeathStatus) << run.errors;
    CheckAfterDeath(box, source, fresh);
    // What the crash left does not stand in the way of the next run.
    if (!CrashOperationMoves(c.operation) || !box.Exists(kCrashMoved)) {
      EXPECT_TRUE(RunHere(c.operation, box.Path()));
      EXPECT_TRUE(ReadFile(Written(box)) == fresh) << "the run after the crash wrote other bytes";
    }
    if (testing::Test::HasFatalFailure()) return;
  }
  EXPECT_TRUE(completed) << "the operation never ran to its end";
}

const CrashCase kCases[] = {
    {"export", false}, {"pcb", false}, {"copy", false}, {"move", false},
#ifndef _WIN32
    {"export", true},  {"copy", true},
#endif
};

INSTANTIATE_TEST_SUITE_P(Operations, CrashSweep, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CrashCase>& info) {
                           return std::string(info.param.operation) +
                                  (info.param.linked ? "OntoALink" : "");
                         });

} // namespace
} // namespace VornTest
