// PCBReader: the hooks' order, a failing load, the default NewAnimMAT, hooks that append to the
// lists and copies of a reader.
#include "pcb/fifo.h"
#include "pcb/sample_model.h"
#include "support/process.h"

#include <VornImport/VornImport.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace VornPCB;
using VornImport::PCBReader;

namespace {

// Records every hook call as "Header" or "<hook letter>:<record name>" and returns false from
// every hook, which must not stop the walk. A test may add a reaction to any call.
class RecordingReader : public PCBReader {
public:
  std::vector<std::string> calls;
  // Runs after the call and the counts have been stored, so what a reaction appends first shows in
  // the counts of the next call. It is handed the reader because a copied reader carries the same
  // function along.
  std::function<void(RecordingReader&, const std::string&)> onCall;
  // Counts of the lists as seen from inside the last hook of the walk.
  std::vector<int32_t> countsAtLastCall;

  using PCBReader::Append;
  using PCBReader::GetItemList;
  // Dereferences the result unchecked, so pass one of the item lists A to K. List L holds another
  // record type and is reached through ListL.
  PCBList<PCBItem>& Items(PCB_LIST list) { return *GetItemList(list); }
  PCBList<PCBAnimMAT>& ListL() { return listL; }
  // Puts the item lists in enum order and L last, so a PCB_LIST value indexes the result directly.
  // This is not the order of the walk, which takes G and H before D.
  std::vector<int32_t> Counts() {
    std::vector<int32_t> counts;
    for (int l = 0; l < kPCBItemListCount; ++l) counts.push_back(Items(PCB_LIST(l)).count);
    counts.push_back(listL.count);
    return counts;
  }

protected:
  bool NewHeader(PCBHeader* header) override {
    return Record(std::string("Header:") + header->name.Get());
  }
  bool NewItemA(PCBItem* item) override { return Record("A:" + Name(item)); }
  bool NewItemB(PCBItem* item) override { return Record("B:" + Name(item)); }
  bool NewItemC(PCBItem* item) override { return Record("C:" + Name(item)); }
  bool NewItemD(PCBItem* item) override { return Record("D:" + Name(item)); }
  bool NewItemE(PCBItem* item) override { return Record("E:" + Name(item)); }
  bool NewItemF(PCBItem* item) override { return Record("F:" + Name(item)); }
  bool NewItemG(PCBItem* item) override { return Record("G:" + Name(item)); }
  bool NewItemH(PCBItem* item) override { return Record("H:" + Name(item)); }
  bool NewItemI(PCBItem* item) override { return Record("I:" + Name(item)); }
  bool NewItemJ(PCBItem* item) override { return Record("J:" + Name(item)); }
  bool NewItemK(PCBItem* item) override { return Record("K:" + Name(item)); }
  bool NewAnimMAT(PCBAnimMAT* anim) override {
    return Record("L:" + std::string(anim->name.Get()));
  }

private:
  static std::string Name(const PCBItem* item) { return item->name.Get(); }
  // All hooks end here. The order matters: the call is stored and the lists are counted before the
  // reaction may change them.
  bool Record(const std::string& call) {
    calls.push_back(call);
    // Overwritten at each call, so after an import it holds what the last hook saw, at a time when
    // the lists themselves are already empty again.
    countsAtLastCall = Counts();
    if (onCall) onCall(*this, call);
    return false;
  }
};

// Implements only what must be implemented: list L reaches PCBReader's own NewAnimMAT.
class ItemsOnlyReader : public PCBReader {
public:
  int calls = 0;

protected:
  // These hooks return true where RecordingReader returns false, so between them the two readers
  // import with both answers.
  bool NewHeader(PCBHeader*) override { return Count(); }
  bool NewItemA(PCBItem*) override { return Count(); }
  bool NewItemB(PCBItem*) override { return Count(); }
  bool NewItemC(PCBItem*) override { return Count(); }
  bool NewItemD(PCBItem*) override { return Count(); }
  bool NewItemE(PCBItem*) override { return Count(); }
  bool NewItemF(PCBItem*) override { return Count(); }
  bool NewItemG(PCBItem*) override { return Count(); }
  bool NewItemH(PCBItem*) override { return Count(); }
  bool NewItemI(PCBItem*) override { return Count(); }
  bool NewItemJ(PCBItem*) override { return Count(); }
  bool NewItemK(PCBItem*) override { return Count(); }

public:
  // PCBReader's own hook for list L, which is protected.
  bool DefaultNewAnimMAT(PCBAnimMAT* anim) { return PCBReader::NewAnimMAT(anim); }
  int32_t ListLCount() const { return listL.count; }

private:
  bool Count() {
    ++calls;
    return true;
  }
};

// Gives each test a freshly saved model in a temporary directory of its own. Records are named by
// list letter and index, such as C0 and C1, and the tests rely on those names to pick the moment
// at which they react.
class TwoPerList : public ::testing::Test {
protected:
  void SetUp() override {
    PCBWriter writer;
    VornTest::AddTwoPerList(writer);
    path = dir.File("two.pcb");
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // file.
    ASSERT_TRUE(writer.Save(path.c_str()));
  }

  // The walk's order: A, B, C, G, H, D, E, F, I, J, K, L, two records each.
  static std::vector<std::string> ExpectedCalls() {
    // Builds the header's call and then strings such as "A:A0" and "A:A1", 1 + 12 * 2 = 25 in all.
    std::vector<std::string> calls = {"Header:two per list"};
    for (char letter : std::string("ABCGHDEFIJKL")) {
      for (int i = 0; i < 2; ++i)
        calls.push_back(std::string(1, letter) + ":" + letter + std::to_string(i));
    }
    return calls;
  }

  VornTest::TempDir dir;
  std::string path;
};

// One entry per list, L included, to compare with what Counts returns.
const std::vector<int32_t> kTwoEverywhere(PCB_LIST_COUNT, 2);
const std::vector<int32_t> kEmpty(PCB_LIST_COUNT, 0);

} // namespace

TEST_F(TwoPerList, CallsEveryHookInTheWalkOrderThenReleases) {
  RecordingReader reader;
  EXPECT_TRUE(reader.ImportPCB(path.c_str()));
  EXPECT_EQ(reader.calls, ExpectedCalls());
  EXPECT_EQ(reader.calls.size(), 25u);
  EXPECT_EQ(reader.countsAtLastCall, kTwoEverywhere) << "records must live until the last hook";
  EXPECT_EQ(reader.Counts(), kEmpty) << "records must be released before ImportPCB returns";
}

TEST_F(TwoPerList, ImportsAgainWithTheSameReader) {
  RecordingReader reader;
  ASSERT_TRUE(reader.ImportPCB(path.c_str()));
  // The calls pile up across imports. Without the clear the second comparison would see 50 entries
  // instead of 25.
  reader.calls.clear();
  ASSERT_TRUE(reader.ImportPCB(path.c_str()));
  EXPECT_EQ(reader.calls, ExpectedCalls());
}

TEST_F(TwoPerList, FailingLoadCallsNoHook) {
  std::string damaged = dir.File("damaged.pcb");
  std::string image = VornTest::ReadFile(path);
  // One byte short at the end: the start of the file is still intact, so a reader that called
  // hooks while loading would be caught here.
  VornTest::WriteFile(damaged, image.substr(0, image.size() - 1));

  const std::pair<const char*, const char*> cases[] = {{"a missing file", "missing.pcb"},
                                                       {"a damaged file", damaged.c_str()},
                                                       {"a null name", nullptr}};
  for (const auto& c : cases) {
    // A new reader for each case, so that neither calls nor records can come from the case before.
    RecordingReader reader;
    EXPECT_FALSE(reader.ImportPCB(c.second)) << c.first;
    EXPECT_TRUE(reader.calls.empty()) << c.first;
    EXPECT_EQ(reader.Counts(), kEmpty) << c.first;
  }
}

TEST_F(TwoPerList, FailingImportSaysWhy) {
  std::string damaged = dir.File("damaged.pcb");
  // Damage of the other kind: the whole model is there, followed by one byte too many.
  VornTest::WriteFile(damaged, VornTest::ReadFile(path) + "x");
  struct Case {
    const char* what;
    const char* name;
    PCB_LOAD_ERROR error;
  };
  const Case cases[] = {{"a null name", nullptr, PCB_LOAD_NO_NAME},
                        {"a missing file", "missing.pcb", PCB_LOAD_CANNOT_OPEN},
                        {"a damaged file", damaged.c_str(), PCB_LOAD_DAMAGED}};
  // One reader serves all cases, so each failure has to replace the error left by the one before,
  // and the good import at the end has to clear it.
  RecordingReader reader;
  for (const Case& c : cases) {
    EXPECT_FALSE(reader.ImportPCB(c.name)) << c.what;
    EXPECT_EQ(reader.GetLoadError(), c.error) << c.what;
    EXPECT_STREQ(reader.GetLoadErrorText(), PCBLoadErrorText(c.error)) << c.what;
  }
  ASSERT_TRUE(reader.ImportPCB(path.c_str()));
  EXPECT_EQ(reader.GetLoadError(), PCB_LOAD_OK) << "a walked import leaves no error behind";
}

#ifndef _WIN32 // Windows has no FIFOs in its file system
TEST_F(TwoPerList, FifoIsRefusedWithoutWaitingForAWriter) {
  std::string fifo = dir.File("model.pcb.fifo");
  ASSERT_TRUE(VornTest::MakeFifo(fifo));
  RecordingReader reader;
  // Starts as true, so the check below passes only if ImportPCB really ran and returned false.
  bool imported = true;
  EXPECT_TRUE(VornTest::ReturnsWithoutAWriter(fifo, [&] {
    imported = reader.ImportPCB(fifo.c_str());
  })) << "ImportPCB waited for a writer to open the FIFO";
  EXPECT_FALSE(imported);
  EXPECT_TRUE(reader.calls.empty());
  ASSERT_TRUE(reader.ImportPCB(path.c_str())) << "the reader goes on with a file";
  EXPECT_EQ(reader.calls, ExpectedCalls());
}
#endif

TEST_F(TwoPerList, ReaderWithoutNewAnimMATIgnoresListL) {
  ItemsOnlyReader reader;
  EXPECT_TRUE(reader.ImportPCB(path.c_str()));
  // The header plus 11 item lists of two records. The two records of L are not counted, since the
  // inherited hook does not reach Count.
  EXPECT_EQ(reader.calls, 1 + 22);
}

TEST(PCBReader, DefaultNewAnimMATReturnsTrueAndChangesNothing) {
  ItemsOnlyReader reader;
  PCBAnimMAT anim = VornTest::MakeAnim("glass", 2, 0.5f);
  EXPECT_TRUE(reader.DefaultNewAnimMAT(&anim));
  EXPECT_STREQ(anim.name.Get(), "glass");
  EXPECT_EQ(anim.keys.size(), 2u);
  EXPECT_EQ(reader.calls, 0) << "no other hook is called";
  EXPECT_EQ(reader.ListLCount(), 0) << "nothing is added to list L";
}

TEST_F(TwoPerList, AppendingToTheListBeingWalkedExtendsTheWalk) {
  RecordingReader reader;
  reader.onCall = [](RecordingReader& r, const std::string& call) {
    // The first record of C appends to C (moving its full array), to K (walked later) and to A
    // (walked already, so never seen); the appended C record appends one more to L.
    if (call == "C:C0") {
      // The reader takes over the new record and releases it after the walk, so the test must not
      // delete it. The added record's name does not match "C:C0", so this reaction happens once.
      r.Append(r.Items(PCB_LIST_C), new PCBItem(VornTest::MakeItem("C-added", {})));
      r.Append(r.Items(PCB_LIST_K), new PCBItem(VornTest::MakeItem("K-added", {})));
      r.Append(r.Items(PCB_LIST_A), new PCBItem(VornTest::MakeItem("A-added", {})));
    }
    if (call == "C:C-added")
      r.Append(r.ListL(), new PCBAnimMAT(VornTest::MakeAnim("L-added", 1, 0.0f)));
  };
  EXPECT_TRUE(reader.ImportPCB(path.c_str()));

  std::vector<std::string> expected = ExpectedCalls();
  // Looks the position up anew for each insertion, because an insert invalidates earlier
  // iterators. The call must be in the list.
  auto after = [&](const char* call) {
    return std::find(expected.begin(), expected.end(), call) + 1;
  };
  expected.insert(after("C:C1"), "C:C-added");
  expected.insert(after("K:K1"), "K:K-added");
  expected.insert(after("L:L1"), "L:L-added");
  EXPECT_EQ(reader.calls, expected);
  // Two loaded and one appended. It has to be read from the snapshot, as the list is empty once
  // ImportPCB has returned.
  EXPECT_EQ(reader.countsAtLastCall[PCB_LIST_A], 3) << "the record appended to A was kept";
  EXPECT_EQ(reader.Counts(), kEmpty) << "appended records are released with the loaded ones";
}

TEST_F(TwoPerList, HookAppendingAtEveryStepWalksEveryAddition) {
  // Each record of list J up to a depth of 50 appends one more: the walk follows the chain.
  RecordingReader reader;
  int added = 0;
  reader.onCall = [&added](RecordingReader& r, const std::string& call) {
    // J0 adds J+1, J1 adds J+2, J+1 adds J+3 and so on until J+48 adds J+50. The last two add
    // nothing, which leaves 2 + 50 = 52 walked records.
    if (call.rfind("J:", 0) == 0 && added < 50) {
      ++added;
      r.Append(r.Items(PCB_LIST_J),
               new PCBItem(VornTest::MakeItem(("J+" + std::to_string(added)).c_str(), {})));
    }
  };
  EXPECT_TRUE(reader.ImportPCB(path.c_str()));
  std::vector<std::string> walkedJ;
  for (const std::string& call : reader.calls) {
    if (call.rfind("J:", 0) == 0) walkedJ.push_back(call);
  }
  ASSERT_EQ(walkedJ.size(), 52u);
  EXPECT_EQ(walkedJ[2], "J:J+1");
  EXPECT_EQ(walkedJ.back(), "J:J+50");
}

TEST_F(TwoPerList, CopyOfAReaderMidImportOwnsItsRecords) {
  RecordingReader reader;
  std::unique_ptr<RecordingReader> copy;
  reader.onCall = [&copy](RecordingReader& r, const std::string& call) {
    // By E0 the lists A, B, C, G, H and D have been walked but not yet released, so the copy still
    // finds two records in each list.
    if (call == "E:E0") copy.reset(new RecordingReader(r));
  };
  ASSERT_TRUE(reader.ImportPCB(path.c_str()));
  ASSERT_NE(copy, nullptr);
  // The reader has released its own records by now, so a copy that merely shared the pointers
  // would be left with dangling ones.
  EXPECT_EQ(copy->Counts(), kTwoEverywhere) << "the copy keeps the records the reader released";
  EXPECT_STREQ(copy->Items(PCB_LIST_E).records[0]->name.Get(), "E0");

  // Assigning the copy back gives the reader its records; assigning an idle reader empties the
  // target.
  reader = *copy;
  EXPECT_EQ(reader.Counts(), kTwoEverywhere);
  EXPECT_STREQ(reader.Items(PCB_LIST_E).records[0]->name.Get(), "E0");
  EXPECT_NE(reader.Items(PCB_LIST_E).records[0], copy->Items(PCB_LIST_E).records[0])
      << "the assigned records are copies";
  // Has never imported, so its lists are empty, and assigning it must drop the records the copy
  // holds.
  RecordingReader idle;
  *copy = idle;
  EXPECT_EQ(copy->Counts(), kEmpty);
  EXPECT_EQ(reader.Counts(), kTwoEverywhere) << "emptying the copy leaves the reader's records";
}
