// Why a load failed: GetLoadError and its text, for every way the loader refuses a file, cleared
// by the next good load and carried by a copy.
#include "pcb/fifo.h"
#include "pcb/sample_model.h"
#include "support/process.h"

#include <VornPCB/format.h>
#include <VornPCB/writer.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace VornPCB;
using VornTest::ProbeLoader;

namespace {

// Saves the two-per-list sample through PCBWriter and returns the bytes of that file, so a test
// can cut or alter the image in memory. A failed save is only reported, not fatal, and the file
// stays in dir as valid.pcb.
std::string ValidImage(const VornTest::TempDir& dir) {
  const std::string path = dir.File("valid.pcb");
  PCBWriter writer;
  VornTest::AddTwoPerList(writer);
  EXPECT_TRUE(writer.Save(path.c_str()));
  return VornTest::ReadFile(path);
}

// A file of more than kPCBMaxFileSize bytes that begins with preamble.
void WriteTooLarge(const std::string& path, const std::string& preamble) {
  std::ofstream out(path, std::ios::binary);
  out << preamble;
  // Seeking past the end and writing a single byte there makes the size exactly kPCBMaxFileSize +
  // 1, the smallest size over the limit, without writing the bytes in between.
  out.seekp(kPCBMaxFileSize);
  out.put('\0');
}

} // namespace

TEST(PCBLoadError, NamesWhyEachFileWasRefused) {
  VornTest::TempDir dir;
  const std::string image = ValidImage(dir);
  std::string version7 = image;
  // The version follows the four magic bytes in little-endian order, so index 4 is its low byte: 1
  // becomes 7 while the magic stays intact.
  version7[4] = 7;

  struct Case {
    const char* what;
    std::string contents;
    PCB_LOAD_ERROR error;
    const char* text;
  };
  // The lengths 7 and 8 bracket the preamble of four magic and four version bytes. Seven bytes
  // cannot hold it, while eight pass both checks and then fail as damaged because nothing follows.
  // The last two cases show that the size must match to the byte, in both directions.
  const Case cases[] = {
      {"an empty file", "", PCB_LOAD_TOO_SHORT, "too short to be a model file"},
      {"seven bytes of a model", image.substr(0, 7), PCB_LOAD_TOO_SHORT,
       "too short to be a model file"},
      {"another kind of file", "#!/bin/sh\necho hi\n", PCB_LOAD_WRONG_MAGIC,
       "not a model file (wrong magic)"},
      {"another version", version7, PCB_LOAD_WRONG_VERSION,
       "unsupported format version 7 (the loader reads 1)"},
      {"only the preamble", image.substr(0, 8), PCB_LOAD_DAMAGED,
       "damaged or truncated model file"},
      {"one byte short", image.substr(0, image.size() - 1), PCB_LOAD_DAMAGED,
       "damaged or truncated model file"},
      {"one byte too many", image + "x", PCB_LOAD_DAMAGED, "damaged or truncated model file"},
  };
  const std::string path = dir.File("case.pcb");
  for (const Case& c : cases) {
    VornTest::WriteFile(path, c.contents);
    // A fresh loader for each case, so an error left by the case before cannot satisfy the checks.
    ProbeLoader loader;
    EXPECT_FALSE(loader.LoadPCB(VornCore::String(path.c_str()))) << c.what;
    EXPECT_EQ(loader.GetLoadError(), c.error) << c.what;
    EXPECT_STREQ(loader.GetLoadErrorText(), c.text) << c.what;
  }

  // Too large: named by the first bytes when they already say it is no file of this format.
  WriteTooLarge(path, image.substr(0, 8));
  // This loader is used for all three large files, so each refusal must also replace the error of
  // the one before.
  ProbeLoader large;
  EXPECT_FALSE(large.LoadPCB(VornCore::String(path.c_str())));
  EXPECT_EQ(large.GetLoadError(), PCB_LOAD_TOO_LARGE);
  EXPECT_STREQ(large.GetLoadErrorText(), "file too large for the format");
  WriteTooLarge(path, "GIF89a..");
  EXPECT_FALSE(large.LoadPCB(VornCore::String(path.c_str())));
  EXPECT_EQ(large.GetLoadError(), PCB_LOAD_WRONG_MAGIC);
  WriteTooLarge(path, version7.substr(0, 8));
  EXPECT_FALSE(large.LoadPCB(VornCore::String(path.c_str())));
  EXPECT_STREQ(large.GetLoadErrorText(), "unsupported format version 7 (the loader reads 1)");
}

TEST(PCBLoadError, NamesWhyANameIsNoReadableFile) {
  VornTest::TempDir dir;
  struct Case {
    const char* what;
    VornCore::String name;
    PCB_LOAD_ERROR error;
  };
  // A String made without text and one made from "" must both count as no name, rather than reach
  // the file system and come back as a file that cannot be opened.
  std::vector<Case> cases = {
      {"no text", VornCore::String(), PCB_LOAD_NO_NAME},
      {"an empty name", VornCore::String(""), PCB_LOAD_NO_NAME},
      {"a missing file", VornCore::String(dir.File("missing.pcb").c_str()), PCB_LOAD_CANNOT_OPEN},
      {"a directory", VornCore::String(dir.Path().c_str()), PCB_LOAD_NOT_REGULAR},
  };
#ifndef _WIN32 // Windows has no FIFOs in its file system
  const std::string fifo = dir.File("model.fifo");
  ASSERT_TRUE(VornTest::MakeFifo(fifo));
  cases.push_back({"a FIFO", VornCore::String(fifo.c_str()), PCB_LOAD_NOT_REGULAR});
#endif
  for (const Case& c : cases) {
    ProbeLoader loader;
#ifndef _WIN32
    // A loader that opened the FIFO would wait for a writer for ever.
    EXPECT_TRUE(VornTest::ReturnsWithoutAWriter(fifo, [&] { loader.LoadPCB(c.name); })) << c.what;
#else
    loader.LoadPCB(c.name);
#endif
    EXPECT_EQ(loader.GetLoadError(), c.error) << c.what;
    // These codes have fixed texts, so the loader's text must equal that of the free function. A
    // wrong version differs, as its text carries the number found in the file.
    EXPECT_STREQ(loader.GetLoadErrorText(), PCBLoadErrorText(c.error)) << c.what;
  }
}

TEST(PCBLoadError, ClearedByAGoodLoadAndTakenByACopy) {
  VornTest::TempDir dir;
  const std::string good = dir.File("good.pcb");
  VornTest::WriteFile(good, ValidImage(dir));
  const std::string bad = dir.File("bad.pcb");
  std::string image = ValidImage(dir);
  image[4] = 9;
  VornTest::WriteFile(bad, image);

  ProbeLoader loader;
  EXPECT_EQ(loader.GetLoadError(), PCB_LOAD_OK) << "before any load";
  EXPECT_STREQ(loader.GetLoadErrorText(), "no error");
  ASSERT_FALSE(loader.LoadPCB(VornCore::String(bad.c_str())));
  // The copy is taken while the loader still holds its failure, so both the code and the text with
  // the 9 from the file must come along.
  ProbeLoader copy(loader);
  EXPECT_EQ(copy.GetLoadError(), PCB_LOAD_WRONG_VERSION);
  EXPECT_STREQ(copy.GetLoadErrorText(), "unsupported format version 9 (the loader reads 1)");

  ASSERT_TRUE(loader.LoadPCB(VornCore::String(good.c_str())));
  EXPECT_EQ(loader.GetLoadError(), PCB_LOAD_OK);
  // Read again after the source has loaded well: a text shared between the two loaders would have
  // changed by now.
  EXPECT_STREQ(copy.GetLoadErrorText(), "unsupported format version 9 (the loader reads 1)")
      << "the copy keeps its own";
  // Assignment carries the error state too, here overwriting a failure with success.
  copy = loader;
  EXPECT_EQ(copy.GetLoadError(), PCB_LOAD_OK);

  // 99 names no error code, and the lookup must still give a printable text for it.
  EXPECT_STREQ(PCBLoadErrorText(static_cast<PCB_LOAD_ERROR>(99)), "unknown error");
}
