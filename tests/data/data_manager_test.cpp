/*
 * Checks which objects a CDataManager deletes, which it only lists, and how its look-ups choose
 * among entries. Items add their address to one shared record when they are destroyed; the fixture
 * empties it before each test, and the tests compare it with the pointers they added, in order or
 * as a multiset. An object added through GetDataList belongs to that manager, while entries taken
 * over by copy or assignment are borrowed unless the manager already owned them. Inner scopes end
 * some managers early so that their destructors can be checked. Recorded addresses may be
 * dangling, so they are only compared.
 */
#include <VornCore/data_manager.h>

#include <gtest/gtest.h>

#include <set>
#include <vector>

using VornCore::CData;
using VornCore::CDataManager;
using VornCore::String;
using VornCore::UniqueID;

namespace {

// A data object that, unlike a profiler, never takes itself off a manager's list. Every deletion
// is recorded, so a double delete or a missed one shows in the record.
class Item : public CData {
public:
  // A null name leaves the object with no text at all, while "" sets an empty one; the empty-name
  // test needs both.
  explicit Item(const char* name = nullptr) {
    if (name != nullptr) SetName(name);
  }
  ~Item() override { Deleted().push_back(this); }

  static std::vector<const Item*>& Deleted() {
    static std::vector<const Item*> deleted;
    return deleted;
  }
};

using ItemManager = CDataManager<Item>;

class CDataManagerTest : public ::testing::Test {
protected:
  // Managers of the previous test may delete objects after its last check, so the record must be
  // emptied before the next one.
  void SetUp() override { Item::Deleted().clear(); }

  // Adds an item to a manager, which then owns it.
  static Item* Add(ItemManager& manager, const char* name = nullptr) {
    Item* item = new Item(name);
    manager.GetDataList().Add(item);
    return item;
  }

  static std::vector<Item*> Entries(ItemManager& manager) {
    std::vector<Item*> entries;
    for (int i = 0; i < manager.GetNumData(); ++i) entries.push_back(manager.GetData(i));
    return entries;
  }

  // Compares without order while still counting repeats: an object deleted twice appears twice and
  // breaks the match.
  static std::multiset<const Item*> DeletedSet() {
    return std::multiset<const Item*>(Item::Deleted().begin(), Item::Deleted().end());
  }
};

} // namespace

TEST_F(CDataManagerTest, ReleaseAllDataDeletesEachObjectOnceInListOrder) {
  ItemManager manager;
  Item* a = Add(manager);
  Item* b = Add(manager);
  Item* c = Add(manager);
  // The slot of a taken entry is filled by the last one, as a self-removing object leaves it.
  manager.ReleaseAllData();
  // From [a, b, c], deleting a moves c to the front, giving [c, b]; then c goes, and b is last.
  EXPECT_EQ(Item::Deleted(), (std::vector<const Item*>{a, c, b}));
  EXPECT_EQ(manager.GetNumData(), 0);
  manager.ReleaseAllData();
  EXPECT_EQ(Item::Deleted().size(), 3u) << "an empty list deletes nothing";
}

TEST_F(CDataManagerTest, DuplicateAndNullEntriesStillDeleteEachObjectOnce) {
  Item* a = nullptr;
  Item* b = nullptr;
  {
    ItemManager manager;
    a = Add(manager);
    manager.GetDataList().Add(nullptr);
    b = Add(manager);
    manager.GetDataList().Add(a);
  }
  EXPECT_EQ(DeletedSet(), (std::multiset<const Item*>{a, b}));
}

TEST_F(CDataManagerTest, DestructorDeletesWhatIsLeft) {
  Item* kept = nullptr;
  {
    ItemManager manager;
    kept = Add(manager);
  }
  EXPECT_EQ(Item::Deleted(), (std::vector<const Item*>{kept}));
}

TEST_F(CDataManagerTest, CopyListsTheSameObjectsButNeverDeletesThem) {
  ItemManager source;
  Item* a = Add(source);
  Item* b = Add(source);
  {
    ItemManager copy(source);
    EXPECT_EQ(Entries(copy), (std::vector<Item*>{a, b}));
    copy.ReleaseAllData();
    EXPECT_EQ(copy.GetNumData(), 0) << "a copy's release only empties its list";
    // This copy still lists both objects when it is destroyed, so the destructor is tested as well
    // as the explicit release.
    ItemManager again(source);
  }
  EXPECT_TRUE(Item::Deleted().empty());
  EXPECT_EQ(Entries(source), (std::vector<Item*>{a, b}));
  source.ReleaseAllData();
  EXPECT_EQ(DeletedSet(), (std::multiset<const Item*>{a, b}));
}

TEST_F(CDataManagerTest, AssignedManagerDeletesItsOwnThenOnlyListsTheOther) {
  ItemManager source;
  Item* a = Add(source);
  Item* own = nullptr;
  {
    ItemManager target;
    own = Add(target);
    // The source does not list own, so the assignment deletes it at once, not at the end of the
    // scope.
    target = source;
    EXPECT_EQ(Item::Deleted(), (std::vector<const Item*>{own}));
    EXPECT_EQ(Entries(target), (std::vector<Item*>{a}));
    ItemManager& same = target;
    target = same;
    EXPECT_EQ(Entries(target), (std::vector<Item*>{a})) << "self-assignment changes nothing";
  }
  EXPECT_EQ(Item::Deleted().size(), 1u) << "the assigned manager owns none of source's objects";
  source.ReleaseAllData();
  EXPECT_EQ(Item::Deleted().back(), a);
}

TEST_F(CDataManagerTest, NameLookUpIgnoresCaseAndTheHighestVersionWins) {
  ItemManager manager;
  Item* older = Add(manager, "Rock");
  Add(manager, "tree");
  Item* newer = Add(manager, "ROCK");
  // A copy shares its source's version: among equal versions the earliest entry wins.
  Item* copyOfNewer = new Item(*newer);
  manager.GetDataList().Add(copyOfNewer);

  ASSERT_GT(newer->GetVersion(), older->GetVersion());
  for (const char* name : {"rock", "Rock", "ROCK", "rOcK"}) {
    // Rock, tree, ROCK and the copy stand at 0 to 3. ROCK was created after Rock and so has the
    // higher version; its copy ties and comes later, so index 2 wins.
    EXPECT_EQ(manager.GetData(String(name)), newer) << name;
    EXPECT_EQ(manager.GetDataIndex(String(name)), 2) << name;
  }

  // Moving the newer one to the end does not change the winner: the whole list is walked.
  manager.GetDataList().DeleteIndexWithOrder(2);
  manager.GetDataList().Add(newer);
  // The order is now Rock, tree, the copy, then newer. The two highest versions are equal, so the
  // copy wins by coming first.
  EXPECT_EQ(manager.GetData(String("rock")), copyOfNewer);
  EXPECT_EQ(manager.GetDataIndex(String("rock")), 2);

  EXPECT_EQ(manager.GetData(String("stone")), nullptr);
  EXPECT_EQ(manager.GetDataIndex(String("stone")), -1);
  EXPECT_EQ(manager.GetData(String("roc")), nullptr) << "a prefix is not a match";
}

TEST_F(CDataManagerTest, EmptyNameFindsOnlyUnnamedObjects) {
  ItemManager manager;
  Add(manager, "named");
  EXPECT_EQ(manager.GetData(String()), nullptr);
  EXPECT_EQ(manager.GetData(String("")), nullptr);

  Item* unnamed = Add(manager);
  Item* emptyNamed = Add(manager, "");
  // No text and empty text are the same name; the later object has the higher version.
  EXPECT_EQ(manager.GetData(String()), emptyNamed);
  EXPECT_EQ(manager.GetData(String("")), emptyNamed);
  // Look-ups go by the name an object has now, so renaming the higher version leaves the other
  // nameless object as the match.
  emptyNamed->SetName("now named");
  EXPECT_EQ(manager.GetData(String("")), unnamed);
}

TEST_F(CDataManagerTest, FindsByIdentityAddressAndIndex) {
  ItemManager manager;
  std::vector<Item*> items;
  for (int i = 0; i < 4; ++i) items.push_back(Add(manager));
  // The items now stand at 0, 2, 3 and 4, which the indices below depend on.
  manager.GetDataList().InsertWithOrder(nullptr, 1); // looked past by every search

  EXPECT_EQ(manager.GetDataByID(items[2]->GetUniqueID()), items[2]);
  UniqueID unknown;
  unknown.Set(items[2]->GetUniqueID().GetCreationTime(), 4000000000u);
  EXPECT_EQ(manager.GetDataByID(unknown), nullptr);
  // Adding 2^32 changes only the upper half of the time, so a comparison cut to 32 bits would
  // wrongly match.
  unknown.Set(items[2]->GetUniqueID().GetCreationTime() + (int64_t{1} << 32),
              items[2]->GetUniqueID().GetDifferentCounter());
  EXPECT_EQ(manager.GetDataByID(unknown), nullptr) << "all 64 bits of the time are compared";

  EXPECT_EQ(manager.GetDataIndex(items[3]), 4);
  Item stranger;
  EXPECT_EQ(manager.GetDataIndex(&stranger), -1);
  EXPECT_EQ(manager.GetDataIndex(static_cast<const Item*>(nullptr)), 1);

  EXPECT_EQ(manager.Size(), 5);
  EXPECT_EQ(manager[0], items[0]);
  EXPECT_EQ(manager[4], items[3]);
  for (int index : {-1, 5, 1 << 30}) {
    EXPECT_EQ(manager.GetData(index), nullptr) << index;
    EXPECT_EQ(manager[index], nullptr) << index;
  }
}

TEST_F(CDataManagerTest, RestoredSnapshotKeepsTheObjectsItListsAndDeletesTheRest) {
  ItemManager manager;
  Item* a = Add(manager, "a");
  Item* b = Add(manager, "b");
  ItemManager snapshot(manager);
  Item* later = Add(manager, "later");
  // The manager owns a, b and later. It keeps a and b because the snapshot lists them, and they
  // stay owned rather than becoming borrowed.
  manager = snapshot;
  EXPECT_EQ(Item::Deleted(), (std::vector<const Item*>{later}))
      << "only the owned object the snapshot does not list is deleted";
  EXPECT_EQ(Entries(manager), (std::vector<Item*>{a, b}));
  ASSERT_EQ(manager.GetData(String("b")), b);
  EXPECT_STREQ(manager.GetData(String("b"))->GetName().Get(), "b") << "b is alive";

  snapshot.ReleaseAllData();
  EXPECT_EQ(Item::Deleted().size(), 1u) << "the snapshot borrowed its entries";
  manager.ReleaseAllData();
  EXPECT_EQ(DeletedSet(), (std::multiset<const Item*>{a, b, later}))
      << "the restored manager still owns what it listed before";
}

TEST_F(CDataManagerTest, ManagersSharingObjectsAssignedBothWaysDeleteEachOnce) {
  Item* a = nullptr;
  Item* b = nullptr;
  {
    ItemManager first;
    a = Add(first);
    ItemManager second(first);
    b = Add(second); // second's own
    // Here first owns a, and second lists a but owns only b. After this line first lists both and
    // still owns only a, so its later release must leave b alone.
    first = second;
    EXPECT_TRUE(Item::Deleted().empty()) << "first still lists a, so keeps it";
    EXPECT_EQ(Entries(first), (std::vector<Item*>{a, b}));
    second = first;
    EXPECT_TRUE(Item::Deleted().empty()) << "second still lists b, so keeps it";
    EXPECT_EQ(Entries(second), (std::vector<Item*>{a, b}));
    // The a in second's list points at a deleted object from here on, so second's destructor must
    // decide by ownership without reading the entry.
    first.ReleaseAllData();
    EXPECT_EQ(Item::Deleted(), (std::vector<const Item*>{a})) << "b is second's";
  }
  EXPECT_EQ(DeletedSet(), (std::multiset<const Item*>{a, b}))
      << "second dropped the a it borrowed without touching it";
}

TEST_F(CDataManagerTest, CopiesOfCopiesBorrowAndOwnWhatIsAddedToThem) {
  ItemManager source;
  Item* a = Add(source);
  Item* own = nullptr;
  Item* assignedOwn = nullptr;
  {
    ItemManager copy(source);
    ItemManager copyOfCopy(copy);
    ItemManager assigned;
    assigned = copyOfCopy;
    EXPECT_EQ(Entries(copyOfCopy), (std::vector<Item*>{a}));
    EXPECT_EQ(Entries(assigned), (std::vector<Item*>{a}));
    own = Add(copyOfCopy);
    assignedOwn = Add(assigned);
  }
  EXPECT_EQ(DeletedSet(), (std::multiset<const Item*>{own, assignedOwn}))
      << "each copy deleted what was added to it, and nothing it borrowed";
  EXPECT_EQ(Entries(source), (std::vector<Item*>{a}));
}

TEST_F(CDataManagerTest, SelfAssignmentKeepsWhatIsOwnedAndWhatIsBorrowed) {
  ItemManager manager;
  Item* a = Add(manager);
  ItemManager& sameManager = manager;
  manager = sameManager;
  {
    ItemManager copy(manager);
    ItemManager& sameCopy = copy;
    // If self-assignment turned borrowed entries into owned ones, the end of this scope would
    // delete a. If it dropped ownership in the manager above, the final release would delete
    // nothing.
    copy = sameCopy;
    EXPECT_EQ(Entries(copy), (std::vector<Item*>{a}));
  }
  EXPECT_TRUE(Item::Deleted().empty()) << "the copy still only borrows";
  EXPECT_EQ(Entries(manager), (std::vector<Item*>{a}));
  manager.ReleaseAllData();
  EXPECT_EQ(Item::Deleted(), (std::vector<const Item*>{a})) << "the manager still owns";
}
