// CWholeFileReader: a regular file read whole in pieces, and the portable reason of each refusal.
#include <VornCore/whole_file.h>

#include "support/process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

using VornCore::CWholeFileReader;
using VornCore::WHOLE_FILE_RESULT;

// The limit passed to Open equals the file's 16 bytes, so the bound is inclusive. The reads of 5,
// 0 and 11 bytes then add up to exactly that size, which Finish needs in order to succeed.
TEST(CWholeFileReader, ReadsAFileInPiecesToItsEnd) {
  VornTest::TempDir dir;
  const std::string path = dir.File("f");
  const std::string text = "0123456789abcdef";
  VornTest::WriteFile(path, text);
  CWholeFileReader file;
  ASSERT_EQ(file.Open(path.c_str(), text.size()), VornCore::WHOLE_FILE_OK)
      << "the limit is allowed";
  EXPECT_EQ(file.GetSize(), text.size());
  std::string got(text.size(), '\0');
  ASSERT_EQ(file.Read(&got[0], 5), VornCore::WHOLE_FILE_OK);
  EXPECT_EQ(file.GetRemaining(), text.size() - 5);
  // An empty read succeeds and must not move the position, or the next read of 11 bytes would miss
  // part of the text.
  ASSERT_EQ(file.Read(&got[5], 0), VornCore::WHOLE_FILE_OK);
  ASSERT_EQ(file.Read(&got[5], text.size() - 5), VornCore::WHOLE_FILE_OK);
  EXPECT_EQ(got, text);
  EXPECT_EQ(file.Finish(), VornCore::WHOLE_FILE_OK);
  EXPECT_EQ(file.GetSize(), 0u) << "Finish closes the file";
  EXPECT_EQ(file.Read(&got[0], 1), VornCore::WHOLE_FILE_MISSING);
}

TEST(CWholeFileReader, NamesWhyAFileCannotBeOpened) {
  VornTest::TempDir dir;
  const std::string path = dir.File("six");
  VornTest::WriteFile(path, "abcdef");
  struct Case {
    const char* what;
    const char* name;
    uint64_t maxSize;
    WHOLE_FILE_RESULT expected;
  };
  // The table keeps only the pointer from c_str(), so this string has to outlive the loop below.
  const std::string missing = dir.File("missing");
  const Case cases[] = {
      {"a null name", nullptr, 100, VornCore::WHOLE_FILE_MISSING},
      {"an empty name", "", 100, VornCore::WHOLE_FILE_MISSING},
      {"a missing file", missing.c_str(), 100, VornCore::WHOLE_FILE_MISSING},
      {"a directory", dir.Path().c_str(), 100, VornCore::WHOLE_FILE_NOT_REGULAR},
      {"one byte over the limit", path.c_str(), 5, VornCore::WHOLE_FILE_TOO_LARGE},
  };
  for (const Case& c : cases) {
    // A new reader for each case, so that a size of 0 afterwards comes from this refusal alone.
    CWholeFileReader file;
    EXPECT_EQ(file.Open(c.name, c.maxSize), c.expected) << c.what;
    EXPECT_EQ(file.GetSize(), 0u) << c.what << ": nothing stays open";
  }
}

TEST(CWholeFileReader, AFileThatChangesWhileReadIsRefused) {
  VornTest::TempDir dir;
  const std::string path = dir.File("f");
  // Must hold the largest request in the table, 11 bytes.
  std::string buffer(16, '\0');
  struct Case {
    const char* what;
    std::size_t before, read;    // bytes in the file at Open, bytes asked for
    // A value equal to before leaves the length as it was, as in the last two cases.
    unsigned long long resizeTo; // the file's length after Open
    WHOLE_FILE_RESULT readResult, finishResult;
  };
  const Case cases[] = {
      {"shrank", 10, 10, 4, VornCore::WHOLE_FILE_CHANGED, VornCore::WHOLE_FILE_MISSING},
      {"grew", 10, 10, 12, VornCore::WHOLE_FILE_OK, VornCore::WHOLE_FILE_CHANGED},
      {"left unread", 10, 9, 10, VornCore::WHOLE_FILE_OK, VornCore::WHOLE_FILE_CHANGED},
      {"read past its size", 10, 11, 10, VornCore::WHOLE_FILE_TOO_LARGE,
       VornCore::WHOLE_FILE_MISSING},
  };
  for (const Case& c : cases) {
    // Written anew each time, because the previous case may have left the file at 4 or 12 bytes.
    VornTest::WriteFile(path, std::string(c.before, 'x'));
    CWholeFileReader file;
    ASSERT_EQ(file.Open(path.c_str(), 100), VornCore::WHOLE_FILE_OK) << c.what;
    // Resized between Open and Read, so the reader still expects 10 bytes. With 4 left the read
    // itself fails; with 12 the read of 10 succeeds and only Finish notices the growth.
    ASSERT_TRUE(VornTest::ResizeFile(path, c.resizeTo)) << c.what;
    EXPECT_EQ(file.Read(&buffer[0], c.read), c.readResult) << c.what;
    // After a failed Read there is nothing left to finish, hence MISSING rather than CHANGED in
    // those cases.
    EXPECT_EQ(file.Finish(), c.finishResult) << c.what;
  }
}

#ifndef _WIN32 // Windows has no FIFOs in its file system
// A plain blocking open of a FIFO for reading waits for a writer. None ever comes here, so such an
// Open would hang the test instead of failing it.
TEST(CWholeFileReader, RefusesAFifoWithoutWaitingForAWriter) {
  VornTest::TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  CWholeFileReader file;
  EXPECT_EQ(file.Open(fifo.c_str(), 100), VornCore::WHOLE_FILE_NOT_REGULAR);
}
#endif
