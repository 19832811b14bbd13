// PCBLoaderBasic's ownership: deep copies, records appended by an heir, release and reload.
#include "pcb/sample_model.h"
#include "support/process.h"

#include <gtest/gtest.h>

using namespace VornPCB;
using VornTest::ProbeLoader;

namespace {

// Checks who owns a loader's records. SetUp saves a model with two records per list and loads it;
// gtest builds the fixture anew for each test, so a test may release or overwrite the loader
// freely. Copies are judged by ExpectDeepCopy, which wants equal contents at different addresses.
// The tests outside the fixture need no file and start from an empty loader. An accepted Append
// hands the record to the loader, while a refused one leaves it with the caller.
class LoadedModel : public ::testing::Test {
protected:
  void SetUp() override {
    VornTest::AddTwoPerList(writer);
    path = dir.File("model.pcb");
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can rely on a loaded
    // model.
    ASSERT_TRUE(writer.Save(path.c_str()));
    ASSERT_TRUE(loader.LoadPCB(VornCore::String(path.c_str())));
  }

  // Every record of b equals a's and lies at another address.
  static void ExpectDeepCopy(ProbeLoader& a, ProbeLoader& b) {
    EXPECT_EQ(a.Header(), b.Header());
    // Compares pointers, not text: the copy's name must have a buffer of its own.
    EXPECT_NE(a.Header().name.Get(), b.Header().name.Get());
    for (int l = 0; l < kPCBItemListCount; ++l) {
      PCBList<PCBItem>& x = a.Items(static_cast<PCB_LIST>(l));
      PCBList<PCBItem>& y = b.Items(static_cast<PCB_LIST>(l));
      // Must end the function on a mismatch, as y is indexed up to x's count.
      ASSERT_EQ(x.count, y.count) << "list " << l;
      for (int i = 0; i < x.count; ++i) {
        EXPECT_EQ(*x.records[i], *y.records[i]);
        EXPECT_NE(x.records[i], y.records[i]) << "a copy must own its own records";
      }
    }
    ASSERT_EQ(a.ListL().count, b.ListL().count);
    for (int i = 0; i < a.ListL().count; ++i) {
      EXPECT_EQ(*a.ListL().records[i], *b.ListL().records[i]);
      EXPECT_NE(a.ListL().records[i], b.ListL().records[i]);
    }
  }

  VornTest::TempDir dir;
  std::string path;
  PCBWriter writer;
  ProbeLoader loader;
};

} // namespace

TEST_F(LoadedModel, FillsEveryListInOrder) {
  EXPECT_STREQ(loader.Header().name.Get(), "two per list");
  for (int l = 0; l < PCB_LIST_COUNT; ++l) {
    PCB_LIST list = static_cast<PCB_LIST>(l);
    ASSERT_EQ(loader.Count(list), 2) << "list " << PCBListLetter(list);
    for (int i = 0; i < 2; ++i) {
      // List L has its own record type and is not among the item lists, so its names are read
      // through ListL().
      const char* name = list == PCB_LIST_L ? loader.ListL().records[i]->name.Get()
                                            : loader.Items(list).records[i]->name.Get();
      EXPECT_EQ(std::string(name), VornTest::RecordName(list, i));
    }
  }
}

TEST_F(LoadedModel, CopyConstructorCopiesDeeply) {
  ProbeLoader copy(loader);
  ExpectDeepCopy(loader, copy);
  // Records shared with the source would be freed here, and the reads below would touch freed
  // memory.
  loader.ReleaseAll();
  EXPECT_EQ(copy.Count(PCB_LIST_H), 2) << "releasing the source must not touch the copy";
  EXPECT_STREQ(copy.Items(PCB_LIST_H).records[1]->name.Get(), "H1");
}

TEST_F(LoadedModel, AssignmentReplacesTheTargetsRecords) {
  ProbeLoader target;
  // Gives the target a record to lose: the assignment must free it, or the leak checker reports
  // it.
  target.Append(target.Items(PCB_LIST_A), new PCBItem(VornTest::MakeItem("old", {1})));
  target = loader;
  ExpectDeepCopy(loader, target);

  ProbeLoader empty;
  // An empty source must still clear the target, not leave the earlier records in place.
  target = empty;
  EXPECT_TRUE(target.IsEmpty());
  EXPECT_EQ(loader.Count(PCB_LIST_A), 2);
}

TEST_F(LoadedModel, SelfAssignmentKeepsTheRecords) {
  ProbeLoader& self = loader;
  // An assignment that released the target first would destroy the very records it is about to
  // copy.
  loader = self;
  EXPECT_EQ(loader.Count(PCB_LIST_D), 2);
  EXPECT_STREQ(loader.Items(PCB_LIST_D).records[0]->name.Get(), "D0");
}

TEST_F(LoadedModel, ReleaseAllEmptiesTheLoaderAndMayBeRepeated) {
  loader.ReleaseAll();
  EXPECT_TRUE(loader.IsEmpty());
  loader.ReleaseAll();
  EXPECT_TRUE(loader.IsEmpty());
  ASSERT_TRUE(loader.LoadPCB(VornCore::String(path.c_str())));
  EXPECT_EQ(loader.Count(PCB_LIST_L), 2) << "a released loader loads again";
}

TEST_F(LoadedModel, LoadingAgainReplacesTheRecords) {
  PCBWriter other;
  other.AddItem(PCB_LIST_B, VornTest::MakeItem("only", {}));
  std::string otherPath = dir.File("other.pcb");
  ASSERT_TRUE(other.Save(otherPath.c_str()));
  ASSERT_TRUE(loader.LoadPCB(VornCore::String(otherPath.c_str())));
  // List A has no records in the second file, so a load that only overwrote filled lists would
  // still show 2 here.
  EXPECT_EQ(loader.Count(PCB_LIST_A), 0);
  ASSERT_EQ(loader.Count(PCB_LIST_B), 1);
  EXPECT_STREQ(loader.Items(PCB_LIST_B).records[0]->name.Get(), "only");
}

TEST_F(LoadedModel, AppendedRecordsAreOwnedByTheLoader) {
  // Growing past the loaded capacity moves the array; the records stay where they were.
  PCBItem* first = loader.Items(PCB_LIST_C).records[0];
  // Two loaded records and 100 appended ones make the 102 expected below.
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(loader.Append(loader.Items(PCB_LIST_C), new PCBItem(VornTest::MakeItem("n", {}))));
  }
  ASSERT_TRUE(loader.Append(loader.ListL(), new PCBAnimMAT(VornTest::MakeAnim("m", 2, 0.0f))));
  EXPECT_EQ(loader.Count(PCB_LIST_C), 102);
  EXPECT_EQ(loader.Items(PCB_LIST_C).records[0], first);
  EXPECT_GE(loader.Items(PCB_LIST_C).capacity, 102);
  EXPECT_EQ(loader.Count(PCB_LIST_L), 3);

  // Copies lists that have grown since loading, list L included, so that the appended records must
  // be duplicated too.
  ProbeLoader copy(loader);
  EXPECT_EQ(copy.Count(PCB_LIST_C), 102);
  // Both loaders free their own records at destruction; the leak checker sees any left over.
}

TEST(PCBLoaderBasicAppend, RefusesNullAndFullLists) {
  ProbeLoader loader;
  EXPECT_FALSE(loader.Append(loader.Items(PCB_LIST_A), nullptr));
  EXPECT_FALSE(loader.Append(loader.ListL(), nullptr));
  EXPECT_EQ(loader.GetItemList(PCB_LIST_L), nullptr);
  EXPECT_EQ(loader.GetItemList(PCB_LIST_COUNT), nullptr);

  // A list at the largest count is refused before its array is looked at, so a stand-in for a
  // full list of two thousand million records does.
  PCBList<PCBItem>& list = loader.Items(PCB_LIST_E);
  ASSERT_TRUE(loader.Append(list, new PCBItem));
  // Keeps the true pointer, count and capacity. From the next line until they are put back,
  // nothing may walk, copy or release this list, as its count no longer matches its array.
  const PCBList<PCBItem> held = list;
  list.count = list.capacity = static_cast<int32_t>(kPCBMaxRecords);
  // On the stack on purpose: the loader must not take it over, since deleting it later would be an
  // error.
  PCBItem extra;
  EXPECT_FALSE(loader.Append(list, &extra)) << "a full list refuses and leaves the record alone";
  EXPECT_EQ(list.count, static_cast<int32_t>(kPCBMaxRecords));
  EXPECT_EQ(list.records, held.records);
  // Must happen before loader is destroyed, which frees records by the list's count; here that is
  // the single one appended above.
  list = held;
}

TEST(PCBLoaderBasicAppend, DefaultLoaderIsEmpty) {
  ProbeLoader loader;
  EXPECT_TRUE(loader.IsEmpty());
  // Copying must also work when there are no records to duplicate.
  ProbeLoader copy(loader);
  EXPECT_TRUE(copy.IsEmpty());
}
