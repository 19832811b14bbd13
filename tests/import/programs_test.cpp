// The two programs as a user runs them: vorn-demo in a directory of its own, and vorn-pcb-dump on
// the model file the demo leaves there, on damaged copies of it and on missing files.
#include "pcb/fifo.h"
#include "pcb/sample_model.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#ifndef _WIN32
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A refused file: nothing on standard output, one line on standard error, exit status 1.
void ExpectOneLineError(const VornTest::ChildResult& run, const std::string& what,
                        const std::string& reason) {
  EXPECT_EQ(run.exitCode, 1) << what;
  EXPECT_EQ(run.output, "") << what;
  std::vector<std::string> lines = Lines(run.errors);
  ASSERT_EQ(lines.size(), 1u) << what << ":\n" << run.errors;
  EXPECT_EQ(lines[0].rfind("vorn-pcb-dump: cannot load '", 0), 0u) << lines[0];
  EXPECT_TRUE(Contains(lines[0], reason)) << what << ": " << lines[0];
}

// The variable that names the tool's temporary folder: TMPDIR, or on Windows TMP, which
// GetTempPathA takes first. Set (or, for null, removed) while one of these lives.
#ifdef _WIN32
constexpr const char* kTemporaryVariable = "TMP";
#else
constexpr const char* kTemporaryVariable = "TMPDIR";
#endif

class TemporaryFolder {
public:
  explicit TemporaryFolder(const char* path) {
    const char* old = std::getenv(kTemporaryVariable);
    m_wasSet = old != nullptr;
    if (m_wasSet) m_saved = old;
    VornTest::SetEnvironment(kTemporaryVariable, path);
  }
  ~TemporaryFolder() {
    VornTest::SetEnvironment(kTemporaryVariable, m_wasSet ? m_saved.c_str() : nullptr);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

private:
  std::string m_saved;
  bool m_wasSet = false;
};

// The log a game keeps in the directory the tool runs in.
const std::string kHostLog = "[01/02/26 10:00:00]  the game's own log line\n";

// Runs program through tool_runner, with temporary as its temporary folder ("-": none set) and
// subject to permission bits: when the tests run as root, the runner drops root's privileges and
// the paths the program works with are handed to nobody first.
VornTest::ChildResult RunWithTemporaryFolder(const std::string& temporary,
                                             const std::string& program,
                                             const std::vector<std::string>& args,
                                             const std::string& cwd,
                                             const std::vector<std::string>& paths) {
#ifndef _WIN32
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) throw std::runtime_error("no user nobody to run as");
    for (const std::string& path : paths) {
      if (chown(path.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
        throw std::runtime_error("cannot hand " + path + " to nobody");
      }
    }
  }
#else
  static_cast<void>(paths);
#endif
  std::vector<std::string> all{temporary, program};
  all.insert(all.end(), args.begin(), args.end());
  return VornTest::RunChild(VORN_TOOL_RUNNER, all, cwd);
}

} // namespace

#ifdef VORN_DEMO

namespace {

// Whether a log holds the demo's opening line (the directory as the demo resolved it).
bool HasRunLine(const std::vector<std::string>& log) {
  return std::any_of(log.begin(), log.end(), [](const std::string& line) {
    return line.rfind("vorn-demo: running in /", 0) == 0;
  });
}

} // namespace

TEST(VornDemo, PassesEveryCheckAndLeavesItsFilesInTheDirectory) {
  VornTest::TempDir dir;
  VornTest::ChildResult run = VornTest::RunChild(VORN_DEMO, {dir.Path()}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
  EXPECT_TRUE(Contains(run.output, "result: passed")) << run.output;
  EXPECT_FALSE(Contains(run.output, "FAILED")) << run.output;
  EXPECT_TRUE(Contains(run.output, "NewAnimMAT")) << "every hook call is printed";

  std::vector<std::string> log = VornTest::ReadLogMessages(dir.File("Vorn.log"));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[1], "=============== VornCore initializing all resources ===============");
  EXPECT_TRUE(HasRunLine(log));
  EXPECT_NE(VornTest::ReadFile(dir.File("data/scene.vsc")), "");
  EXPECT_NE(VornTest::ReadFile(dir.File("model.pcb")), "");
}

TEST(VornDemo, StartedElsewhereMovesIntoTheDirectoryWithItsLog) {
  VornTest::TempDir start;
  VornTest::TempDir dir;
  std::string target = dir.File("made/by/demo");
  VornTest::ChildResult run = VornTest::RunChild(VORN_DEMO, {target}, start.Path());
  ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
  EXPECT_TRUE(Contains(run.output, "result: passed")) << run.output;
  std::vector<std::string> log = VornTest::ReadLogMessages(target + "/Vorn.log");
  std::string first = VornTest::ReadFile(start.File("Vorn.log"));
  if (VornTest::UnderEmulator() && HasRunLine(VornTest::ReadLogMessages(start.File("Vorn.log")))) {
    // The host could not execute the demo's restart of itself: the first process went on in the
    // directory, and its log, in the starting directory, holds the run.
    EXPECT_TRUE(Contains(run.output, "moving into")) << run.output;
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(HasRunLine(VornTest::ReadLogMessages(start.File("Vorn.log")))) << first;
    EXPECT_NE(VornTest::ReadFile(target + "/model.pcb"), "");
    return;
  }
  EXPECT_TRUE(HasRunLine(log));
  // The first process's log holds the load banner and nothing of the run.
  EXPECT_FALSE(Contains(first, "vorn-demo")) << first;
}

TEST(VornDemo, MovesIntoTheDirectoryWhateverTheEnvironmentHolds) {
  // The name under which the demo once passed its restart on to itself: a user who happens to
  // have it set must still get the restart.
  struct SetVariable {
    SetVariable() { setenv("VORN_DEMO_RESTARTED", "1", 1); }
    ~SetVariable() { unsetenv("VORN_DEMO_RESTARTED"); }
  } set;
  VornTest::TempDir start;
  VornTest::TempDir dir;
  VornTest::ChildResult run = VornTest::RunChild(VORN_DEMO, {dir.Path()}, start.Path());
  ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
  EXPECT_TRUE(Contains(run.output, "moving into")) << run.output;
  // Where the restart could not be executed (an emulated target on a host without binfmt_misc),
  // the first process ran on with its log in the starting directory.
  const bool ranOn =
      VornTest::UnderEmulator() && HasRunLine(VornTest::ReadLogMessages(start.File("Vorn.log")));
  EXPECT_TRUE(HasRunLine(VornTest::ReadLogMessages((ranOn ? start : dir).File("Vorn.log"))));
}

TEST(VornDemo, ExitsWithOneWhenACheckFails) {
  // A plain file where the demo's data directory belongs: the scene file cannot be written.
  VornTest::TempDir dir;
  VornTest::WriteFile(dir.File("data"), "in the way");
  VornTest::ChildResult run = VornTest::RunChild(VORN_DEMO, {dir.Path()}, dir.Path());
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_TRUE(Contains(run.output, "FAILED wrote data/scene.vsc")) << run.output;
  EXPECT_TRUE(Contains(run.output, "result: FAILED")) << run.output;
  EXPECT_TRUE(Contains(run.output, "NewAnimMAT")) << "the import still runs";
}

TEST(VornDemo, RefusesABadCommandLine) {
  VornTest::TempDir dir;
  VornTest::ChildResult run = VornTest::RunChild(VORN_DEMO, {"a", "b"}, dir.Path());
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(Contains(run.errors, "usage: vorn-demo")) << run.errors;
}

TEST(VornPcbDump, PrintsTheDemosModel) {
  VornTest::TempDir dir;
  ASSERT_EQ(VornTest::RunChild(VORN_DEMO, {dir.Path()}, dir.Path()).exitCode, 0);
  VornTest::ChildResult run =
      VornTest::RunChild(VORN_PCB_DUMP, {dir.File("model.pcb")}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  std::vector<std::string> lines = Lines(run.output);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "header \"Demo model\" payload 2 bytes: 01 00");
  EXPECT_EQ(lines[2], "lists: A 2, B 1, C 0, D 1, E 0, F 0, G 1, H 0, I 0, J 0, K 1, L 1");
  EXPECT_TRUE(Contains(run.output, "A[1] \"arm\" payload 2 bytes: 10 20\n")) << run.output;
  EXPECT_TRUE(Contains(run.output, "L[0] material \"glass\", 3 keys\n")) << run.output;

  std::string damaged = dir.File("damaged.pcb");
  std::string image = VornTest::ReadFile(dir.File("model.pcb"));
  VornTest::WriteFile(damaged, image.substr(0, image.size() / 2));
  ExpectOneLineError(VornTest::RunChild(VORN_PCB_DUMP, {damaged}, dir.Path()),
                     "half the demo's model", "damaged or truncated model file");
}

#endif // VORN_DEMO

TEST(VornPcbDump, PrintsEveryRecordInTheWalkOrder) {
  VornTest::TempDir dir;
  VornPCB::PCBWriter writer;
  VornTest::AddTwoPerList(writer);
  std::string path = dir.File("two.pcb");
  ASSERT_TRUE(writer.Save(path.c_str()));
  VornTest::ChildResult run = VornTest::RunChild(VORN_PCB_DUMP, {path}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  std::vector<std::string> records;
  for (const std::string& line : Lines(run.output)) {
    if (line.size() > 2 && line[1] == '[') records.push_back(line.substr(0, 4));
  }
  std::vector<std::string> expected;
  for (char letter : std::string("ABCGHDEFIJKL")) {
    for (char i : std::string("01")) expected.push_back(std::string(1, letter) + "[" + i + "]");
  }
  EXPECT_EQ(records, expected) << run.output;
  EXPECT_TRUE(Contains(run.output, "  key 1: time 10, value 1.5,")) << run.output;
}

TEST(VornPcbDump, RefusesFilesItCannotLoadWithOneLine) {
  VornTest::TempDir dir;
  std::string path = dir.File("model.pcb");
  ASSERT_TRUE(VornPCB::PCBWriter().Save(path.c_str()));
  std::string image = VornTest::ReadFile(path);

  struct Case {
    const char* what;
    std::string contents;
    const char* reason;
  };
  std::string badVersion = image;
  badVersion[4] = 7;
  const Case cases[] = {
      {"an empty file", "", "too short"},
      {"another kind of file", "#!/bin/sh\necho hello\n", "wrong magic"},
      {"another version", badVersion, "unsupported format version 7"},
      {"a truncated file", image.substr(0, image.size() - 1), "damaged or truncated"},
      {"trailing bytes", image + "x", "damaged or truncated"},
  };
  for (const Case& c : cases) {
    std::string file = dir.File("case.pcb");
    VornTest::WriteFile(file, c.contents);
    ExpectOneLineError(VornTest::RunChild(VORN_PCB_DUMP, {file}, dir.Path()), c.what, c.reason);
  }
  ExpectOneLineError(VornTest::RunChild(VORN_PCB_DUMP, {dir.File("missing.pcb")}, dir.Path()),
                     "a missing file", "cannot open");

#ifndef _WIN32 // Windows has no FIFOs in its file system
  // A FIFO is refused without waiting for a writer, by the loader and by the error's diagnosis.
  std::string fifo = dir.File("model.fifo");
  ASSERT_TRUE(VornTest::MakeFifo(fifo));
  VornTest::ChildResult fifoRun;
  EXPECT_TRUE(VornTest::ReturnsWithoutAWriter(fifo, [&] {
    fifoRun = VornTest::RunChild(VORN_PCB_DUMP, {fifo}, dir.Path());
  })) << "vorn-pcb-dump waited for a writer to open the FIFO";
  ExpectOneLineError(fifoRun, "a FIFO", "not a regular file");
#endif

  VornTest::ChildResult usage = VornTest::RunChild(VORN_PCB_DUMP, {}, dir.Path());
  EXPECT_EQ(usage.exitCode, 2);
  EXPECT_EQ(usage.errors, "usage: vorn-pcb-dump FILE\n");
}

TEST(VornPcbDump, PrintsTheReasonTheLoaderGives) {
  VornTest::TempDir dir;
  std::string path = dir.File("model.pcb");
  ASSERT_TRUE(VornPCB::PCBWriter().Save(path.c_str()));
  std::string image = VornTest::ReadFile(path);
  std::string badVersion = image;
  badVersion[4] = 3;
  const std::string contents[] = {"", "#!", badVersion, image.substr(0, 9)};
  for (const std::string& c : contents) {
    std::string file = dir.File("case.pcb");
    VornTest::WriteFile(file, c);
    VornTest::ProbeLoader loader;
    ASSERT_FALSE(loader.LoadPCB(VornCore::String(file.c_str())));
    VornTest::ChildResult run = VornTest::RunChild(VORN_PCB_DUMP, {file}, dir.Path());
    EXPECT_EQ(run.errors,
              "vorn-pcb-dump: cannot load '" + file + "': " + loader.GetLoadErrorText() + "\n");
  }
}

TEST(VornPcbDump, JsonKeepsTheStatusesAndErrorsOfTheTextForm) {
  VornTest::TempDir dir;
  VornPCB::PCBWriter writer;
  VornTest::AddTwoPerList(writer);
  ASSERT_TRUE(writer.Save(dir.File("two.pcb").c_str()));
  VornTest::WriteFile(dir.File("damaged.pcb"), "VPCB");

  struct Case {
    std::vector<std::string> args; // the text form's command line; --json goes before it
    int exitCode;
  };
  const Case cases[] = {{{"two.pcb"}, 0},
                        {{"--", "two.pcb"}, 0},
                        {{"--help"}, 0},
                        {{"damaged.pcb"}, 1},
                        {{"missing.pcb"}, 1},
                        {{"-"}, 1},
                        {{}, 2},
                        {{"--"}, 2},
                        {{"-x"}, 2},
                        {{"a", "b"}, 2},
                        {{"two.pcb", "--json"}, 2}};
  for (const Case& c : cases) {
    std::string what = "--json";
    for (const std::string& arg : c.args) what += " " + arg;
    SCOPED_TRACE(what);
    std::vector<std::string> jsonArgs{"--json"};
    jsonArgs.insert(jsonArgs.end(), c.args.begin(), c.args.end());
    const VornTest::ChildResult text = VornTest::RunChild(VORN_PCB_DUMP, c.args, dir.Path());
    const VornTest::ChildResult json = VornTest::RunChild(VORN_PCB_DUMP, jsonArgs, dir.Path());
    EXPECT_EQ(text.exitCode, c.exitCode) << text.errors;
    EXPECT_EQ(json.exitCode, c.exitCode) << json.errors;
    EXPECT_EQ(json.errors, text.errors);
    if (c.exitCode != 0) {
      EXPECT_EQ(json.output, "");
      if (c.exitCode == 1) {
        EXPECT_EQ(Lines(json.errors).size(), 1u) << json.errors;
      }
    } else if (c.args[0] == "--help") {
      EXPECT_EQ(json.output, text.output);
      EXPECT_TRUE(Contains(json.output, "\n  --json ")) << json.output;
    } else {
      EXPECT_EQ(json.output.rfind("{\n  \"version\": 1,\n", 0), 0u) << json.output;
    }
  }
}

TEST(VornPcbDump, LeavesTheLogOfTheDirectoryItRunsInAlone) {
  // The library opens and truncates "Vorn.log" in the current directory as it loads: the tool
  // must neither wipe a host's log where it runs nor leave one of its own there or in TMPDIR.
  VornTest::TempDir dir;
  VornTest::TempDir privateTemp;
  const TemporaryFolder setTemp(privateTemp.Path().c_str());

  VornPCB::PCBWriter writer;
  VornTest::AddTwoPerList(writer);
  ASSERT_TRUE(writer.Save(dir.File("two.pcb").c_str()));
  VornTest::WriteFile(dir.File("damaged.pcb"), "VPCB");

  struct Case {
    std::vector<std::string> args;
    int exitCode;
  };
  const Case cases[] = {{{"two.pcb"}, 0}, {{"damaged.pcb"}, 1}, {{"--help"}, 0},
                        {{"-h"}, 0},      {{"-x"}, 2},          {{"--json", "two.pcb"}, 0}};
  for (const Case& c : cases) {
    const std::string what = c.args[0];
    VornTest::WriteFile(dir.File("Vorn.log"), kHostLog);
    VornTest::ChildResult run = VornTest::RunChild(VORN_PCB_DUMP, c.args, dir.Path());
    EXPECT_EQ(run.exitCode, c.exitCode) << what << ": " << run.errors;
    EXPECT_EQ(VornTest::ReadFile(dir.File("Vorn.log")), kHostLog) << what;
    EXPECT_TRUE(std::filesystem::is_empty(privateTemp.Path())) << what;
    if (what == "-h" || what == "--help") {
      EXPECT_EQ(run.output.rfind("usage: vorn-pcb-dump FILE\n", 0), 0u) << run.output;
      EXPECT_EQ(run.errors, "");
    }
  }

  // Where there is no log, the tool makes none.
  std::filesystem::remove(dir.File("Vorn.log"));
  EXPECT_EQ(VornTest::RunChild(VORN_PCB_DUMP, {"two.pcb"}, dir.Path()).exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists(dir.File("Vorn.log")));
  EXPECT_TRUE(std::filesystem::is_empty(privateTemp.Path()));
}

TEST(VornPcbDump, RefusesToRunWithoutAPrivateDirectoryAndLeavesTheLogAlone) {
#ifndef _WIN32
  if (VornTest::UnderEmulator()) GTEST_SKIP() << "tool_runner executes the tool by itself";
#endif
  VornTest::TempDir dir;
  VornTest::TempDir temp;
  VornPCB::PCBWriter writer;
  VornTest::AddTwoPerList(writer);
  ASSERT_TRUE(writer.Save(dir.File("two.pcb").c_str()));
  const std::string readOnly = temp.File("read-only");
  ASSERT_TRUE(VornTest::MakeDirectory(readOnly, 0555));
  const std::string file = temp.File("a-file");
  VornTest::WriteFile(file, "not a folder");

  struct Case {
    const char* what;
    std::string folder;
  };
  std::vector<Case> cases = {{"a file", file}, {"a missing folder", temp.File("missing")}};
#ifndef _WIN32 // a read-only attribute does not keep Windows from making a folder inside
  cases.push_back({"a read-only folder", readOnly});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VornTest::WriteFile(dir.File("Vorn.log"), kHostLog);
    const VornTest::ChildResult run =
        RunWithTemporaryFolder(c.folder, VORN_PCB_DUMP, {"two.pcb"}, dir.Path(),
                               {dir.Path(), dir.File("Vorn.log"), dir.File("two.pcb"), readOnly});
    EXPECT_EQ(run.exitCode, 3) << run.errors;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors.rfind("vorn-pcb-dump: cannot make a private ", 0), 0u) << run.errors;
    EXPECT_NE(run.errors.find("not run, so as to leave the Vorn.log"), std::string::npos)
        << run.errors;
    EXPECT_EQ(Lines(run.errors).size(), 1u) << run.errors;
    EXPECT_EQ(VornTest::ReadFile(dir.File("Vorn.log")), kHostLog);
    EXPECT_TRUE(std::filesystem::is_empty(readOnly));
  }
}

#ifndef _WIN32
TEST(VornPcbDump, WithoutTmpdirUsesTheSystemsTemporaryDirectoryOrRefuses) {
  if (VornTest::UnderEmulator()) GTEST_SKIP() << "tool_runner executes the tool by itself";
  VornTest::TempDir dir;
  VornPCB::PCBWriter writer;
  VornTest::AddTwoPerList(writer);
  ASSERT_TRUE(writer.Save(dir.File("two.pcb").c_str()));
  VornTest::WriteFile(dir.File("Vorn.log"), kHostLog);
  const std::vector<std::string> paths{dir.Path(), dir.File("Vorn.log"), dir.File("two.pcb")};
  VornTest::ChildResult run =
      RunWithTemporaryFolder("-", VORN_PCB_DUMP, {"two.pcb"}, dir.Path(), paths);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_TRUE(Contains(run.output, "A[0] ")) << run.output;
  EXPECT_EQ(VornTest::ReadFile(dir.File("Vorn.log")), kHostLog);

  // A build whose system temporary directory is missing: nowhere to go, so it does not run.
  run = RunWithTemporaryFolder("-", VORN_PCB_DUMP_WITHOUT_TMP, {"two.pcb"}, dir.Path(), paths);
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, std::string("vorn-pcb-dump: cannot make a private directory in ") +
                            VORN_MISSING_TEMPORARY_DIRECTORY + ": " + std::strerror(ENOENT) +
                            "; not run, so as to leave the Vorn.log of this directory alone\n");
  EXPECT_EQ(VornTest::ReadFile(dir.File("Vorn.log")), kHostLog);
}

TEST(VornPcbDump, RunsFromAStartDirectoryItMayWriteButNotRead) {
  if (VornTest::UnderEmulator()) GTEST_SKIP() << "tool_runner executes the tool by itself";
  VornTest::TempDir base;
  const std::string start = base.File("start");
  const std::string temp = base.File("temp");
  const std::string model = base.File("two.pcb");
  ASSERT_TRUE(VornTest::MakeDirectory(start));
  ASSERT_TRUE(VornTest::MakeDirectory(temp));
  VornPCB::PCBWriter writer;
  VornTest::AddTwoPerList(writer);
  ASSERT_TRUE(writer.Save(model.c_str()));
  VornTest::WriteFile(start + "/Vorn.log", kHostLog);
  // Writable and searchable, not readable: open(".") for reading fails there.
  ASSERT_EQ(chmod(start.c_str(), 0300), 0);
  const VornTest::ChildResult run = RunWithTemporaryFolder(
      temp, VORN_PCB_DUMP, {model}, start, {base.Path(), start, start + "/Vorn.log", model, temp});
  ASSERT_EQ(chmod(start.c_str(), 0700), 0);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_TRUE(Contains(run.output, "A[0] ")) << run.output;
  EXPECT_EQ(VornTest::ReadFile(start + "/Vorn.log"), kHostLog);
  EXPECT_TRUE(std::filesystem::is_empty(temp));
}
#endif
