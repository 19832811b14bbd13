// The loader never trusts a file: every damaged file below is rejected as a whole, leaves the
// loader empty and leaks nothing (the suite runs under AddressSanitizer's leak checker).
#include "pcb/fifo.h"
#include "pcb/sample_model.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace VornPCB;
using VornTest::Bytes;
using VornTest::ProbeLoader;

namespace {

// A small valid file with a record in lists A and L, and the offsets of the fields the damage
// table below overwrites.
struct SmallFile {
  std::string image;
  // Byte offsets into image, not values. They hold only while the bytes before them keep their
  // length, so the damage that uses them overwrites in place.
  size_t version, headerNameLength, headerPayloadSize, countA, nameA, payloadA, countB, countL,
      nameL, keyCountL, firstKey;

  // Each offset is b.Size() taken just before its field is appended. A name is a 4-byte length and
  // its characters, so the header's name length lies at 8, its payload size at 8 + 4 + 2 = 14 and
  // the count of list A at 14 + 4 + 2 = 20.
  SmallFile() {
    Bytes b;
    b.Preamble();
    // The preamble is four bytes of magic, then the version.
    version = 4;
    headerNameLength = b.Size();
    b.Name("hd");
    headerPayloadSize = b.Size();
    b.U32(2).Raw("\x01\x02");
    countA = b.Size();
    b.U32(1);
    nameA = b.Size();
    b.Name("a1");
    payloadA = b.Size();
    b.U32(3).Raw("xyz");
    countB = b.Size();
    // List A is already written, so the loop starts at 1 and gives each of B to K a zero count;
    // countB is the offset of the first of these.
    for (int l = 1; l < kPCBItemListCount; ++l) b.U32(0);
    countL = b.Size();
    b.U32(1);
    nameL = b.Size();
    b.Name("mat");
    keyCountL = b.Size();
    b.U32(2);
    firstKey = b.Size();
    b.Key(VornTest::MakeKey(0, 1.0f)).Key(VornTest::MakeKey(5, 2.0f));
    image = b.Data();
  }
};

// Overwrites four bytes in place, lowest byte first: 0x01020304 is stored as 04 03 02 01. The
// shift binds tighter than the mask. offset + 3 must lie inside the image.
void PutU32(std::string& image, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) image[offset + i] = static_cast<char>(value >> (8 * i) & 0xff);
}

// Loads path into a loader that already holds records, so that a rejected load must also have
// released what was there before.
void ExpectRejected(const std::string& path, const std::string& what) {
  // A directory of its own keeps good.pcb apart from the file under test. A failed ASSERT below
  // leaves only this function; the calling test goes on.
  VornTest::TempDir scratch;
  std::string good = scratch.File("good.pcb");
  PCBWriter writer;
  VornTest::AddTwoPerList(writer);
  ASSERT_TRUE(writer.Save(good.c_str()));
  ProbeLoader loader;
  ASSERT_TRUE(loader.LoadPCB(VornCore::String(good.c_str())));

  EXPECT_FALSE(loader.LoadPCB(VornCore::String(path.c_str()))) << what;
  EXPECT_TRUE(loader.IsEmpty()) << what << ": a rejected load leaves the loader empty";
  // If the rejected load had left a pointer to a freed record behind, releasing again would free
  // it twice, which AddressSanitizer reports.
  loader.ReleaseAll();
  loader.ReleaseAll();
  EXPECT_TRUE(loader.IsEmpty()) << what;
}

} // namespace

// The baseline for the damage tests: since the undamaged image loads, a rejection there comes from
// the damage and not from a mistake in the image.
TEST(PCBLoaderBasic, LoadsTheSmallFile) {
  SmallFile small;
  VornTest::TempDir dir;
  std::string path = dir.File("small.pcb");
  VornTest::WriteFile(path, small.image);
  ProbeLoader loader;
  ASSERT_TRUE(loader.LoadPCB(VornCore::String(path.c_str())));
  EXPECT_STREQ(loader.Header().name.Get(), "hd");
  ASSERT_EQ(loader.Count(PCB_LIST_A), 1);
  EXPECT_EQ(loader.Items(PCB_LIST_A).records[0]->payload, (std::vector<uint8_t>{'x', 'y', 'z'}));
  ASSERT_EQ(loader.Count(PCB_LIST_L), 1);
  ASSERT_EQ(loader.ListL().records[0]->keys.size(), 2u);
  // The second key starts where the first one ends, so a wrong key size would show up here.
  EXPECT_EQ(loader.ListL().records[0]->keys[1], VornTest::MakeKey(5, 2.0f));
}

// The loop stops one short of the full size, as the whole image is valid. Some cuts fall between
// two fields: 20 bytes end right after the header payload, and 92 right after the key count, where
// two keys are still promised.
TEST(PCBLoaderBasic, RejectsTheSmallFileTruncatedAtEveryLength) {
  SmallFile small;
  VornTest::TempDir dir;
  std::string path = dir.File("cut.pcb");
  for (size_t length = 0; length < small.image.size(); ++length) {
    VornTest::WriteFile(path, small.image.substr(0, length));
    ExpectRejected(path, "cut at " + std::to_string(length) + " of " +
                             std::to_string(small.image.size()));
  }
}

TEST(PCBLoaderBasic, RejectsDamagedFiles) {
  SmallFile s;
  using Damage = std::function<void(std::string&)>;
  // The offsets come from s, while the bytes changed are those of a copy. A wrong count need not
  // be noticed at once: with 2 in countA, the zero counts of B and C read as the empty name and
  // empty payload of a second record, and the lists after it are read from shifted positions.
  const std::pair<const char*, Damage> cases[] = {
      {"wrong magic", [](std::string& f) { f[0] = 'X'; }},
      {"magic in lower case", [](std::string& f) { f.replace(0, 4, "vpcb"); }},
      {"version 0", [&](std::string& f) { PutU32(f, s.version, 0); }},
      {"version 2", [&](std::string& f) { PutU32(f, s.version, 2); }},
      {"version all ones", [&](std::string& f) { PutU32(f, s.version, 0xffffffffu); }},
      {"huge header name length",
       [&](std::string& f) { PutU32(f, s.headerNameLength, 0xffffffffu); }},
      {"header name length past the end",
       [&](std::string& f) { PutU32(f, s.headerNameLength, static_cast<uint32_t>(f.size())); }},
      {"header name over the limit",
       [&](std::string& f) { PutU32(f, s.headerNameLength, kPCBMaxNameLength + 1); }},
      {"zero byte in a name", [&](std::string& f) { f[s.headerNameLength + 5] = '\0'; }},
      {"huge payload size", [&](std::string& f) { PutU32(f, s.headerPayloadSize, 0x80000000u); }},
      {"payload size all ones",
       [&](std::string& f) { PutU32(f, s.headerPayloadSize, kPCBMaxPayloadSize); }},
      {"payload size one more than the bytes left",
       [&](std::string& f) {
         // The bytes left begin after the 4-byte size field, so there are size - offset - 4 of
         // them; subtracting 3 instead asks for exactly one more.
         PutU32(f, s.headerPayloadSize, static_cast<uint32_t>(f.size() - s.headerPayloadSize - 3));
       }},
      {"item payload one byte too long", [&](std::string& f) { PutU32(f, s.payloadA, 4); }},
      {"item name length past the end", [&](std::string& f) { PutU32(f, s.nameA, 0x7fffffffu); }},
      {"count all ones", [&](std::string& f) { PutU32(f, s.countA, 0xffffffffu); }},
      {"count of the largest signed value",
       [&](std::string& f) { PutU32(f, s.countA, 0x7fffffffu); }},
      {"count over the record limit",
       [&](std::string& f) { PutU32(f, s.countB, kPCBMaxRecords + 1); }},
      {"count one more than written", [&](std::string& f) { PutU32(f, s.countA, 2); }},
      {"list L count all ones", [&](std::string& f) { PutU32(f, s.countL, 0xffffffffu); }},
      {"material name length past the end", [&](std::string& f) { PutU32(f, s.nameL, 1000); }},
      {"key count all ones", [&](std::string& f) { PutU32(f, s.keyCountL, 0xffffffffu); }},
      {"key count one more than written", [&](std::string& f) { PutU32(f, s.keyCountL, 3); }},
      {"one key missing a byte", [](std::string& f) { f.pop_back(); }},
      {"one byte after list L", [](std::string& f) { f.push_back('\0'); }},
      {"a whole record after list L", [](std::string& f) { f += f.substr(f.size() - 36); }},
      {"only the preamble", [](std::string& f) { f.resize(8); }},
  };
  VornTest::TempDir dir;
  std::string path = dir.File("damaged.pcb");
  for (const auto& c : cases) {
    std::string image = s.image;
    c.second(image);
    // A case that left the image as it was would hand a valid file to ExpectRejected and fail
    // there for a misleading reason.
    ASSERT_NE(image, s.image) << c.first << " changes nothing";
    VornTest::WriteFile(path, image);
    ExpectRejected(path, c.first);
  }
}

TEST(PCBLoaderBasic, RejectsWhatIsNotAReadableFile) {
  VornTest::TempDir dir;
  std::string empty = dir.File("empty.pcb");
  VornTest::WriteFile(empty, "");
  ExpectRejected(empty, "an empty file");
  ExpectRejected(dir.File("missing.pcb"), "a missing file");
  ExpectRejected(dir.Path(), "a directory");

  // Larger than the format allows: refused before it is read.
  std::string large = dir.File("large.pcb");
  VornTest::WriteFile(large, SmallFile().image);
  // Growing the file keeps the valid image at its start and fills the rest with zeros. The limit
  // is widened to uintmax_t before 1 is added, so the sum cannot wrap in a narrower type.
  std::filesystem::resize_file(large, uintmax_t{kPCBMaxFileSize} + 1);
  ExpectRejected(large, "a file over the size limit");

  // ExpectRejected builds its String from a std::string, so it cannot pass a default-constructed
  // one; that case and the empty text are tried directly on a fresh loader.
  ProbeLoader loader;
  EXPECT_FALSE(loader.LoadPCB(VornCore::String()));
  EXPECT_FALSE(loader.LoadPCB(VornCore::String("")));
  EXPECT_TRUE(loader.IsEmpty());
}

#ifndef _WIN32 // Windows has no FIFOs in its file system
// The lambda may hold fifo by reference, because ReturnsWithoutAWriter comes back only after the
// call has ended. The rejection is checked inside the call, the waiting outside it.
TEST(PCBLoaderBasic, RejectsAFifoWithoutWaitingForAWriter) {
  VornTest::TempDir dir;
  std::string fifo = dir.File("model.pcb");
  // Without this check, a FIFO that could not be made would be rejected as a missing file, and the
  // test would pass without trying one.
  ASSERT_TRUE(VornTest::MakeFifo(fifo));
  EXPECT_TRUE(VornTest::ReturnsWithoutAWriter(fifo, [&fifo] { ExpectRejected(fifo, "a FIFO"); }))
      << "LoadPCB waited for a writer to open the FIFO";
}
#endif
