// The whole-file writes that replace a file (CIOStorage::ExportToDisk, VornCopyFile with
// overwrite) on the names where a plain rename over the file would go wrong: a symbolic link, a
// file with its own permission bits, a FIFO, a file this process may not write, a directory that
// refuses new files, and a file with a second name.
#include "files/sandbox.h"

#include <VornCore/VornCore.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using VornCore::String;
using VornTest::Sandbox;

namespace {

constexpr char kOld[] = "the old bytes";
constexpr char kNew[] = "the new bytes, longer than the old";

struct Writer {
  const char* name;
  // Writes kNew over target in box (a copy copies it from box's "source").
  std::function<bool(const Sandbox& box, const std::string& target)> write;
};

const Writer kWriters[] = {
    {"ExportToDisk",
     [](const Sandbox&, const std::string& target) {
       VornCore::CIOStorage storage;
       storage.Store(kNew);
       return storage.ExportToDisk(target.c_str(), nullptr);
     }},
    {"VornCopyFile",
     [](const Sandbox& box, const std::string& target) {
       return VornCore::VornCopyFile(String((box / "source").c_str()), String(target.c_str()),
                                     true);
     }},
};

class ReplacingWrites : public testing::Test {
protected:
  void SetUp() override {
    VornCore::DisableMessageBoxOnCriticalLog();
    chmod(m_box.Path().c_str(), 0755); // open to the unprivileged child
    m_box.Write("source", kNew, 0644);
  }
  Sandbox m_box;
};

// Also a link to a name that is missing yet: the file is made there. A copy that must not replace
// anything takes such a link for the taken name it is.
TEST_F(ReplacingWrites, ALinkKeepsPointingAtTheFileItNamesWhichIsReplaced) {
  for (const Writer& writer : kWriters) {
    for (const bool dangling : {false, true}) {
      SCOPED_TRACE(testing::Message() << writer.name << (dangling ? ", dangling" : ""));
      const std::string directory = std::string("data-") + writer.name + (dangling ? "-d" : "");
      m_box.MakeDirectory(directory);
      const std::string real = directory + "/real";
      if (!dangling) m_box.Write(real, kOld);
      const std::string link = "link-" + directory;
      ASSERT_EQ(symlink(real.c_str(), (m_box / link).c_str()), 0);
      ASSERT_TRUE(writer.write(m_box, m_box / link));
      char to[256] = {};
      ASSERT_GT(readlink((m_box / link).c_str(), to, sizeof to - 1), 0) << "the link is gone";
      EXPECT_EQ(std::string(to), real);
      EXPECT_EQ(m_box.Read(real), kNew);
    }
  }
  ASSERT_EQ(symlink("nowhere", (m_box / "dangling").c_str()), 0);
  EXPECT_FALSE(VornCore::VornCopyFile(String((m_box / "source").c_str()),
                                      String((m_box / "dangling").c_str()), false));
  EXPECT_FALSE(m_box.Exists("nowhere"));
}

TEST_F(ReplacingWrites, ExportKeepsTheOldFilesPermissionBits) {
  for (const mode_t bits : {mode_t{0600}, mode_t{0640}, mode_t{0751}}) {
    SCOPED_TRACE(bits);
    m_box.Write("saved", kOld, bits);
    ASSERT_TRUE(kWriters[0].write(m_box, m_box / "saved"));
    struct stat info;
    ASSERT_EQ(stat((m_box / "saved").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, bits);
    EXPECT_EQ(m_box.Read("saved"), kNew);
  }
}

// A FIFO is written, not replaced by a file: the reader at its other end gets the bytes.
TEST_F(ReplacingWrites, AFifoIsWrittenInPlace) {
  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.name);
    const std::string fifo = m_box / (std::string("fifo-") + writer.name);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string got;
    std::thread reader([&] { got = VornTest::ReadFile(fifo); });
    const bool written = writer.write(m_box, fifo);
    reader.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(got, kNew);
    struct stat info;
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO was replaced";
  }
}

// What the process may not write it may not replace either, also where the directory would let
// it rename a file over it; and a writable file in a directory that refuses new files is written
// where it is.
TEST_F(ReplacingWrites, RightsAreThoseOfAWriteInPlace) {
  m_box.MakeDirectory("open", 0777);
  m_box.Write("open/read-only", kOld, 0444);
  m_box.MakeDirectory("closed", 0777);
  m_box.Write("closed/writable", kOld, 0666);
  ASSERT_EQ(chmod((m_box / "closed").c_str(), 0555), 0);
  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.name);
    VornTest::WriteFile(m_box / "closed/writable", kOld);
    const int status = VornTest::RunUnprivileged([&] {
      if (writer.write(m_box, m_box / "open/read-only")) return 1;
      return writer.write(m_box, m_box / "closed/writable") ? 0 : 2;
    });
    if (status == VornTest::kCannotDrop) GTEST_SKIP() << "cannot give up root's rights";
    EXPECT_EQ(status, 0) << "1: the read-only file was replaced; 2: the in-place write failed";
    EXPECT_EQ(m_box.Read("open/read-only"), kOld);
    EXPECT_EQ(m_box.Read("closed/writable"), kNew);
  }
}

// A file replaced is a new file: another hard link to the old one keeps the old bytes.
TEST_F(ReplacingWrites, ASecondNameOfTheOldFileKeepsTheOldBytes) {
  m_box.Write("saved", kOld);
  ASSERT_TRUE(VornTest::MakeHardLink(m_box / "saved", m_box / "second"));
  ASSERT_TRUE(kWriters[0].write(m_box, m_box / "saved"));
  EXPECT_EQ(m_box.Read("saved"), kNew);
  EXPECT_EQ(m_box.Read("second"), kOld);
}

} // namespace
