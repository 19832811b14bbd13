// The model file format: the writer's bytes against the documented layout, and round trips
// through the writer and the loader.
#include "pcb/sample_model.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace VornPCB;
using VornTest::Bytes;
using VornTest::MakeAnim;
using VornTest::MakeItem;
using VornTest::MakeKey;
using VornTest::ProbeLoader;

namespace {

// Builds models with PCBWriter, saves them to a temporary directory and checks the result in two
// ways. The layout tests compare the file byte for byte with an image put together by hand in
// Bytes, so that comparison does not depend on the loader. The round-trip tests read the file back
// through Load and compare the records with those that were added. The rest cover refusals, Clear
// and the list letters; a refused model must show in IsWritable, Write and Save alike.
bool Load(ProbeLoader& loader, const std::string& path) {
  return loader.LoadPCB(VornCore::String(path.c_str()));
}

} // namespace

TEST(PCBWriter, WritesTheDocumentedLayout) {
  PCBWriter writer;
  PCBHeader header;
  header.name = "hd";
  header.payload = {0x00, 0xff};
  writer.SetHeader(header);
  // Only C, K and L get records, so the expected image also shows that an empty list still takes
  // up a zero count.
  ASSERT_TRUE(writer.AddItem(PCB_LIST_C, MakeItem("ab", {0x41})));
  ASSERT_TRUE(writer.AddItem(PCB_LIST_K, MakeItem("", {})));
  VornCore::KeyFloat key = MakeKey(-3, 1.5f);
  PCBAnimMAT anim;
  anim.name = "mat";
  anim.keys.push_back(key);
  writer.AddAnimMAT(anim);

  Bytes expected;
  // The length is given because the payload starts with a zero byte, at which a plain literal
  // would end.
  expected.Preamble().Name("hd").U32(2).Raw(std::string("\x00\xff", 2));
  expected.U32(0).U32(0);                       // lists A, B
  expected.U32(1).Name("ab").U32(1).Raw("A");   // list C
  for (int l = 3; l < 10; ++l) expected.U32(0); // lists D to J
  expected.U32(1).Name("").U32(0);              // list K: empty name and payload
  expected.U32(1).Name("mat").U32(1).Key(key);  // list L

  VornTest::TempDir dir;
  std::string path = dir.File("layout.pcb");
  ASSERT_TRUE(writer.Save(path.c_str()));
  EXPECT_EQ(VornTest::ReadFile(path), expected.Data());
}

// 8 bytes of preamble, 4 + 4 for the empty header name and payload, and 12 counts of 4 bytes make
// 64 bytes.
TEST(PCBWriter, EmptyModelIsPreambleHeaderAndTwelveZeroCounts) {
  VornTest::TempDir dir;
  std::string path = dir.File("empty.pcb");
  ASSERT_TRUE(PCBWriter().Save(path.c_str()));
  Bytes expected;
  expected.Preamble().U32(0).U32(0);
  for (int l = 0; l < PCB_LIST_COUNT; ++l) expected.U32(0);
  EXPECT_EQ(VornTest::ReadFile(path), expected.Data());

  ProbeLoader loader;
  ASSERT_TRUE(Load(loader, path));
  // IsEmpty holds after this successful load too, so only LoadPCB's result tells an empty model
  // from a failure.
  EXPECT_TRUE(loader.IsEmpty());
}

TEST(PCBWriter, WriteAppendsToAStorage) {
  PCBWriter writer;
  VornTest::AddTwoPerList(writer);
  VornTest::TempDir dir;
  std::string path = dir.File("model.pcb");
  ASSERT_TRUE(writer.Save(path.c_str()));

  VornCore::CIOStorage storage;
  ASSERT_TRUE(writer.Write(storage));
  std::string image = VornTest::ReadFile(path);
  // Write must produce the same bytes as Save. The size has to agree first; the string below is
  // then built with an explicit size, because the image holds zero bytes.
  ASSERT_EQ(storage.GetSize(), image.size());
  const char* block = static_cast<const char*>(storage.Collapse(nullptr));
  EXPECT_EQ(std::string(block, storage.GetSize()), image);
}

TEST(PCBWriter, RoundTripsEveryRecord) {
  PCBWriter writer;
  PCBHeader header;
  header.name = "Model With Case";
  // Every byte value once, starting with zero, so a payload handled as text would come back cut.
  for (int b = 0; b < 256; ++b) header.payload.push_back(static_cast<uint8_t>(b));
  writer.SetHeader(header);

  std::vector<std::vector<PCBItem>> items(kPCBItemListCount);
  for (int l = 0; l < kPCBItemListCount; ++l) {
    for (int i = 0; i < l % 4; ++i) { // lists of 0 to 3 records
      // The two bytes at the end lie outside printable ASCII; names must come back byte for byte.
      std::string name = VornTest::RecordName(static_cast<PCB_LIST>(l), i) + " \x7f\xe9";
      // Payloads of 0, 5 and 10 bytes, filled with the list's number, so that a record read into
      // the wrong list does not match.
      items[l].push_back(MakeItem(name.c_str(), std::vector<uint8_t>(i * 5, uint8_t(l))));
      ASSERT_TRUE(writer.AddItem(static_cast<PCB_LIST>(l), items[l].back()));
    }
  }
  std::vector<PCBAnimMAT> anims = {MakeAnim("glass", 4, -2.0f), MakeAnim("steel", 0, 0.0f),
                                   MakeAnim("water", 1, 1e-40f)};
  // A reference into anims, so the edits reach both what is written and what is compared later;
  // they must come before the AddAnimMAT loop. The values are ones that a conversion to text or a
  // flush to zero could change. NaN would not do here, since it is unequal to itself and the
  // comparison would fail.
  VornCore::KeyFloat& odd = anims[0].keys[1];
  odd.value = -0.0f;
  odd.params[2] = std::numeric_limits<float>::infinity();
  odd.inTangent = std::numeric_limits<float>::denorm_min();
  odd.time = std::numeric_limits<int32_t>::min();
  for (const PCBAnimMAT& a : anims) writer.AddAnimMAT(a);

  VornTest::TempDir dir;
  std::string path = dir.File("model.pcb");
  ASSERT_TRUE(writer.Save(path.c_str()));
  ProbeLoader loader;
  ASSERT_TRUE(Load(loader, path));

  EXPECT_EQ(loader.Header(), header);
  for (int l = 0; l < kPCBItemListCount; ++l) {
    PCBList<PCBItem>& list = loader.Items(static_cast<PCB_LIST>(l));
    // Ends the test on a mismatch, because the loop below indexes items[l] by the loaded count.
    ASSERT_EQ(list.count, static_cast<int32_t>(items[l].size())) << "list " << l;
    for (int i = 0; i < list.count; ++i) {
      EXPECT_EQ(*list.records[i], items[l][i]) << "list " << l << " record " << i;
    }
  }
  ASSERT_EQ(loader.ListL().count, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(*loader.ListL().records[i], anims[i]) << "anim " << i;
  // -0.0 equals 0.0 for the keys' equality; the sign must survive all the same.
  EXPECT_TRUE(std::signbit(loader.ListL().records[0]->keys[1].value));
}

TEST(PCBWriter, LongestNamesAndLargeRecordsRoundTrip) {
  // Records past 64 KiB and a file past 16 MiB, the limits of earlier releases.
  PCBWriter writer;
  PCBHeader header;
  std::string longest(kPCBMaxNameLength, 'n');
  header.name = longest.c_str();
  // 65537 is one more than the largest multiple of a full 16-bit range, 65536, so a size cut to 16
  // bits would read as 1.
  header.payload.assign(65537, 0x5a);
  writer.SetHeader(header);
  std::vector<uint8_t> mesh(16u * 1024u * 1024u + 1);
  // Multiplies, then shifts, then keeps the low byte: i = 1, 2, 3 give 16, 32, 49. Neighbouring
  // bytes differ, so a stretch lost or moved by a few bytes shows up.
  for (size_t i = 0; i < mesh.size(); ++i) mesh[i] = static_cast<uint8_t>(i * 131u >> 3);
  writer.AddItem(PCB_LIST_F, MakeItem(longest.c_str(), mesh));
  PCBAnimMAT anim = MakeAnim("long track", 1, 0.0f);
  // The key count passes 16 bits as well; each added key is a copy of the first.
  anim.keys.resize(65537, anim.keys[0]);
  writer.AddAnimMAT(anim);

  VornTest::TempDir dir;
  std::string path = dir.File("large.pcb");
  ASSERT_TRUE(writer.Save(path.c_str()));
  ProbeLoader loader;
  ASSERT_TRUE(Load(loader, path)) << loader.GetLoadErrorText();
  EXPECT_EQ(loader.Header(), header);
  ASSERT_EQ(loader.Items(PCB_LIST_F).count, 1);
  // The limit itself is allowed; RefusesNamesBeyondTheLimit tries one character more.
  EXPECT_EQ(loader.Items(PCB_LIST_F).records[0]->name.GetLength(), kPCBMaxNameLength);
  EXPECT_TRUE(loader.Items(PCB_LIST_F).records[0]->payload == mesh);
  ASSERT_EQ(loader.ListL().count, 1);
  EXPECT_EQ(*loader.ListL().records[0], anim);
}

TEST(PCBWriter, RefusesNamesBeyondTheLimit) {
  // The other limits are what the 32-bit fields hold, past any model a test can build in memory.
  std::string tooLong(kPCBMaxNameLength + 1, 'x');
  struct Case {
    const char* what;
    // A plain function pointer takes only lambdas without captures, so the long name is handed in
    // as an argument.
    void (*build)(PCBWriter& writer, const std::string& tooLong);
  };
  const Case cases[] = {
      {"header name too long",
       [](PCBWriter& w, const std::string& s) {
         PCBHeader h;
         h.name = s.c_str();
         w.SetHeader(h);
       }},
      {"item name too long",
       [](PCBWriter& w, const std::string& s) { w.AddItem(PCB_LIST_J, MakeItem(s.c_str(), {})); }},
      {"material name too long",
       [](PCBWriter& w, const std::string& s) { w.AddAnimMAT(MakeAnim(s.c_str(), 1, 0.0f)); }},
  };
  VornTest::TempDir dir;
  for (const Case& c : cases) {
    PCBWriter writer;
    c.build(writer, tooLong);
    EXPECT_FALSE(writer.IsWritable()) << c.what;
    VornCore::CIOStorage storage;
    EXPECT_FALSE(writer.Write(storage)) << c.what;
    // The limits must be checked before the first byte goes out, or the storage would be left with
    // part of a model.
    EXPECT_EQ(storage.GetSize(), 0u) << c.what << ": nothing may be written";
    std::string path = dir.File("refused.pcb");
    EXPECT_FALSE(writer.Save(path.c_str())) << c.what;
    // The path is the same for each case, so a file left by an earlier case would be noticed here
    // too.
    EXPECT_EQ(std::fopen(path.c_str(), "rb"), nullptr) << c.what << ": no file may be created";
  }
}

TEST(PCBWriter, AddItemTakesListsAToKOnly) {
  PCBWriter writer;
  EXPECT_TRUE(writer.AddItem(PCB_LIST_A, PCBItem()));
  EXPECT_TRUE(writer.AddItem(PCB_LIST_K, PCBItem()));
  // List L holds PCBAnimMAT records, which go in through AddAnimMAT. The two values after it lie
  // just past either end of the list range.
  EXPECT_FALSE(writer.AddItem(PCB_LIST_L, PCBItem()));
  EXPECT_FALSE(writer.AddItem(PCB_LIST_COUNT, PCBItem()));
  EXPECT_FALSE(writer.AddItem(static_cast<PCB_LIST>(-1), PCBItem()));
}

TEST(PCBWriter, ClearForgetsTheModel) {
  PCBWriter writer;
  VornTest::AddTwoPerList(writer);
  writer.Clear();
  VornTest::TempDir dir;
  std::string cleared = dir.File("cleared.pcb");
  std::string empty = dir.File("empty.pcb");
  ASSERT_TRUE(writer.Save(cleared.c_str()));
  ASSERT_TRUE(PCBWriter().Save(empty.c_str()));
  // Comparing with a new writer's file covers the header too, which AddTwoPerList also sets.
  EXPECT_EQ(VornTest::ReadFile(cleared), VornTest::ReadFile(empty));
}

TEST(PCBListLetter, NamesEveryList) {
  std::string letters;
  // Walking the enum in order means that a missing, doubled or swapped letter changes the string.
  for (int l = 0; l < PCB_LIST_COUNT; ++l) letters += PCBListLetter(static_cast<PCB_LIST>(l));
  EXPECT_EQ(letters, "ABCDEFGHIJKL");
  EXPECT_EQ(PCBListLetter(PCB_LIST_COUNT), '?');
  EXPECT_EQ(PCBListLetter(static_cast<PCB_LIST>(-1)), '?');
}
