/*
 * Checks the user list, the reference counts, the identity and the handle of CData. The tests
 * register objects as users of another one, release them, and compare the list through the helpers
 * Users and CountOf. Warnings are read in two ways: BoxCapture collects the message boxes inside
 * the test process, while ProbeLines runs a second program and reads its log. The tests at the end
 * watch the heap, to show which of the two handle cells a destructor frees and that a constructor
 * stopped half way leaves no block behind.
 */
#include <VornCore/data.h>

#include "data_probe.h"
#include "support/box_capture.h"
#include "support/process.h"
#include "support/test_heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using VornCore::CData;
using VornCore::UniqueID;

namespace {

// A data object with a type code of its own, as the engine's data classes set one.
class TypedData : public CData {
public:
  // Sets the name and the type code, the two values that the DecUserRef warning prints about the
  // data.
  TypedData(const char* name, unsigned int type) {
    SetName(name);
    m_dataType = type;
  }
};

// Keeps the list order, so a comparison with the result also shows which slot a removal has
// refilled.
std::vector<CData*> Users(CData& data) {
  std::vector<CData*> users;
  for (int i = 0; i < data.GetNumUsers(); ++i) users.push_back(data.GetUser(i));
  return users;
}

// Gives -1 for an object that is not in the list, which no real reference count can be mistaken
// for.
int CountOf(const CData& data, CData* user) {
  int count = -1;
  return data.IsUser(user, &count) ? count : -1;
}

} // namespace

TEST(CData, NewObjectHasNoUsersTypeNameOrCopy) {
  CData data;
  EXPECT_EQ(data.GetNumUsers(), 0);
  EXPECT_EQ(data.GetNumTotalRef(), 0);
  EXPECT_EQ(data.GetDataType(), 0u);
  EXPECT_TRUE(data.GetName().IsEmpty());
  EXPECT_EQ(data.GetCopy(), nullptr);
  EXPECT_EQ(data.GetUser(0), nullptr);
  EXPECT_EQ(*data.GetHandle(), &data) << "the handle holds the object's own address";
  EXPECT_EQ(*data.GetHandleHolders(), 0u);
}

// The clock is read before and after both constructions, so the creation times must lie between
// the readings, ends included. The differences of exactly 1 hold because no other CData is built
// between the two.
TEST(CData, ConsecutiveObjectsTakeConsecutiveVersionsAndIdentities) {
  std::time_t before = std::time(nullptr);
  CData first;
  CData second;
  std::time_t after = std::time(nullptr);
  EXPECT_EQ(second.GetVersion(), first.GetVersion() + 1);
  EXPECT_EQ(second.GetUniqueID().GetDifferentCounter(),
            first.GetUniqueID().GetDifferentCounter() + 1);
  EXPECT_GE(first.GetUniqueID().GetCreationTime(), static_cast<int64_t>(before));
  EXPECT_LE(second.GetUniqueID().GetCreationTime(), static_cast<int64_t>(after));
  EXPECT_NE(first.GetUniqueID(), second.GetUniqueID());
}

// Two references from a and one from b make two users but a total of 3.
TEST(CData, ReferencesAreCountedPerUser) {
  CData data, a, b;
  data.IncUserRef(&a);
  data.IncUserRef(&a);
  data.IncUserRef(&b);
  EXPECT_EQ(data.GetNumUsers(), 2);
  EXPECT_EQ(CountOf(data, &a), 2);
  EXPECT_EQ(CountOf(data, &b), 1);
  EXPECT_EQ(data.GetNumTotalRef(), 3);

  data.DecUserRef(&a);
  EXPECT_EQ(CountOf(data, &a), 1) << "a still holds one reference";
  EXPECT_EQ(Users(data), (std::vector<CData*>{&a, &b}));

  data.DecUserRef(&a);
  EXPECT_FALSE(data.IsUser(&a, nullptr)) << "the last reference removes the user";
  EXPECT_EQ(Users(data), (std::vector<CData*>{&b}));
  EXPECT_EQ(data.GetNumTotalRef(), 1);
  EXPECT_EQ(data.GetUserList().Size(), 1);

  // A user released from the front is replaced there by the last one, with its count.
  CData c;
  // At this point the list holds b alone. It grows to b, c, a, and the release of b then moves a
  // into slot 0, which gives a, c.
  data.IncUserRef(&c);
  data.IncUserRef(&c);
  data.IncUserRef(&a);
  data.DecUserRef(&b);
  EXPECT_EQ(Users(data), (std::vector<CData*>{&a, &c}));
  EXPECT_EQ(CountOf(data, &c), 2);
}

TEST(CData, RemovedUserIsReplacedByTheLastOne) {
  CData data, a, b, c, d;
  // Builds the list a, b, c with c counted twice, so a count left behind when c moves to slot 0
  // would show up as 1.
  for (CData* user : {&a, &b, &c}) data.IncUserRef(user);
  data.IncUserRef(&c);
  EXPECT_TRUE(data.RemoveUser(&a));
  EXPECT_EQ(Users(data), (std::vector<CData*>{&c, &b}));
  // The counts moved with their users.
  EXPECT_EQ(CountOf(data, &c), 2);
  EXPECT_EQ(CountOf(data, &b), 1);

  // A user is removed whatever its count; the last user leaves without a move.
  data.IncUserRef(&d);
  // The list is c, b, d here. Removing c, which has two references, brings d to the front; b is
  // then the last entry and simply drops off.
  EXPECT_TRUE(data.RemoveUser(&c));
  EXPECT_EQ(Users(data), (std::vector<CData*>{&d, &b}));
  EXPECT_TRUE(data.RemoveUser(&b));
  EXPECT_EQ(Users(data), (std::vector<CData*>{&d}));
  EXPECT_EQ(data.GetNumTotalRef(), 1);
}

// Three wrong releases raise three boxes in the order of the calls: two from DecUserRef, on an
// empty and on a filled list, and one from RemoveUser.
TEST(CData, WrongReleasesWarnAndChangeNothing) {
  VornTest::BoxCapture capture;
  TypedData data("mesh", 7);
  TypedData stranger("ghost", 3);
  CData user;

  data.DecUserRef(&stranger); // on an empty list
  data.IncUserRef(&user);
  data.DecUserRef(&stranger);
  EXPECT_FALSE(data.RemoveUser(&stranger));

  EXPECT_EQ(Users(data), (std::vector<CData*>{&user}));
  EXPECT_EQ(CountOf(data, &user), 1);

  // Stops the test when a box is missing, since the checks below index the captured boxes
  // directly.
  ASSERT_EQ(capture.Raised().size(), 3u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(capture.Raised()[i].text,
              "try to dereference the data [mesh] of type [7] by wrong user ");
    EXPECT_EQ(capture.Raised()[i].caption, "VornWARNING");
    EXPECT_EQ(capture.Raised()[i].style, 48u);
  }
  EXPECT_EQ(capture.Raised()[2].text,
            "try to 'totally' dereference a WRONG user [ghost] in a data [mesh] ");
}

// Uses the probe program because its log lies in a directory of its own. There the data object is
// its own user, which accounts for the one user left at the end.
TEST(CData, WrongReleasesWriteOneWarningLineEach) {
  std::string output;
  EXPECT_EQ(VornTest::ProbeLines("wrong_releases", &output),
            (std::vector<std::string>{
                "WARNING: try to dereference the data [mesh] of type [7] by wrong user",
                "WARNING: try to dereference the data [mesh] of type [7] by wrong user",
                "WARNING: try to 'totally' dereference a WRONG user [ghost] in a data [mesh]"}));
  EXPECT_EQ(output, "removed=0\nusers=1\n");
}

TEST(CData, WarningsNameMissingNamesAndANullUser) {
  VornTest::BoxCapture capture;
  CData unnamed;
  EXPECT_FALSE(unnamed.RemoveUser(nullptr));
  unnamed.DecUserRef(nullptr);
  ASSERT_EQ(capture.Raised().size(), 2u);
  EXPECT_EQ(capture.Raised()[0].text,
            "try to 'totally' dereference a WRONG user [(null)] in a data [] ");
  EXPECT_EQ(capture.Raised()[1].text, "try to dereference the data [] of type [0] by wrong user ");
}

// The value 99 must survive a failed query, and CountOf relies on the same rule for its -1.
TEST(CData, IsUserWithoutCountPointerStoresNothing) {
  CData data, a, b;
  data.IncUserRef(&a);
  int untouched = 99;
  EXPECT_TRUE(data.IsUser(&a, nullptr));
  EXPECT_FALSE(data.IsUser(&b, nullptr));
  EXPECT_FALSE(data.IsUser(&b, &untouched));
  EXPECT_EQ(untouched, 99);
}

TEST(CData, UserOutsideTheListIsNull) {
  CData data, a;
  data.IncUserRef(&a);
  EXPECT_EQ(data.GetUser(0), &a);
  // Covers the index below the list, the first one past its end, and one far beyond.
  for (int index : {-1, 1, 1000}) EXPECT_EQ(data.GetUser(index), nullptr) << index;
}

TEST(CData, CopyKeepsVersionIdentityAndUsersWithListsOfItsOwn) {
  TypedData source("rock", 5);
  CData a, b;
  source.IncUserRef(&a);
  source.IncUserRef(&a);
  source.IncUserRef(&b);
  // A temporary object draws one creation number. The temporary built after the copy must be just
  // 1 higher; had the copy drawn a number too, the difference would be 2.
  const int versionAfterSource = CData().GetVersion();

  TypedData copy(source);
  EXPECT_EQ(CData().GetVersion(), versionAfterSource + 1) << "a copy takes no creation number";
  EXPECT_EQ(copy.GetVersion(), source.GetVersion());
  EXPECT_EQ(copy.GetUniqueID(), source.GetUniqueID());
  EXPECT_EQ(copy.GetDataType(), 5u);
  EXPECT_TRUE(copy.GetName() == "rock");
  EXPECT_EQ(Users(copy), Users(source));
  EXPECT_EQ(CountOf(copy, &a), 2);
  EXPECT_EQ(*copy.GetHandle(), &copy) << "the copy has a handle of its own";
  EXPECT_NE(copy.GetHandle(), source.GetHandle());

  // Changes the copy's count, list and name in turn, then looks for any trace of this in the
  // source.
  copy.DecUserRef(&a);
  copy.RemoveUser(&b);
  copy.GetName() = "pebble";
  EXPECT_EQ(CountOf(source, &a), 2);
  EXPECT_EQ(CountOf(source, &b), 1);
  EXPECT_TRUE(source.GetName() == "rock");
}

TEST(CData, AssignmentTakesAllButTheHandle) {
  TypedData source("tree", 9);
  CData a;
  source.IncUserRef(&a);
  CData target;
  // Gives the target a user of its own, so the check below shows that assignment replaces the old
  // list and does not add to it.
  target.IncUserRef(&target);
  // The holder count set next stands for two outside holders, whose pointers to this cell must
  // survive the assignment. It goes back to 0 at the end, as the destructor would otherwise leave
  // both cells allocated.
  CData** handle = target.GetHandle();
  *target.GetHandleHolders() = 2;

  target = source;
  EXPECT_EQ(target.GetVersion(), source.GetVersion());
  EXPECT_EQ(target.GetUniqueID(), source.GetUniqueID());
  EXPECT_EQ(target.GetDataType(), 9u);
  EXPECT_TRUE(target.GetName() == "TREE");
  EXPECT_EQ(Users(target), (std::vector<CData*>{&a}));
  EXPECT_EQ(target.GetHandle(), handle);
  EXPECT_EQ(*handle, &target);
  EXPECT_EQ(*target.GetHandleHolders(), 2u);

  target.IncUserRef(&a);
  EXPECT_EQ(CountOf(source, &a), 1);
  *target.GetHandleHolders() = 0;
}

TEST(CData, SetUniqueIDCopiesTimeAndCounter) {
  CData data;
  UniqueID id;
  // The time does not fit in 32 bits and is negative, and the counter lies above the signed 32-bit
  // range, so a narrowing on the way would change either value.
  id.Set(-12345678901LL, 4000000000u);
  data.SetUniqueID(id);
  EXPECT_EQ(data.GetUniqueID().GetCreationTime(), -12345678901LL);
  EXPECT_EQ(data.GetUniqueID().GetDifferentCounter(), 4000000000u);
}

TEST(CData, DestructionWithoutHoldersFreesBothCells) {
  CData* data = new CData;
  // Both addresses are taken while the object lives; after the delete they are just compared and
  // not read through.
  CData** handle = data->GetHandle();
  uint32_t* holders = data->GetHandleHolders();
  VornTest::HeapWatch watch;
  delete data;
  EXPECT_TRUE(watch.WasFreed(handle));
  EXPECT_TRUE(watch.WasFreed(holders));
}

TEST(CData, DestructionWithHoldersClearsTheHandleAndLeavesTheCells) {
  CData* data = new CData;
  CData** handle = data->GetHandle();
  uint32_t* holders = data->GetHandleHolders();
  *holders = 1; // one outside holder keeps the handle
  {
    // The inner block disarms the watch before the test frees the cells itself.
    VornTest::HeapWatch watch;
    delete data;
    EXPECT_FALSE(watch.WasFreed(handle));
    EXPECT_FALSE(watch.WasFreed(holders));
  }
  EXPECT_EQ(*handle, nullptr) << "the holder must see that the object is gone";
  EXPECT_EQ(*holders, 1u);
  // The last holder frees the cells.
  delete handle;
  // With a holder registered, the destructor gives up both cells, so the count has to be freed
  // along with the handle.
  delete holders;
}

TEST(CData, ConstructionRefusedMemoryLeavesNothingBehind) {
  // The source is built outside the measured function, so the failing allocations are those of the
  // copy alone.
  CData source;
  source.SetName("source");
  CData user;
  source.IncUserRef(&user);
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"construction", [] { CData data; }},
      {"copy construction", [&source] { CData copy(source); }},
  };
  for (const auto& c : cases) {
    // Holds one entry for each failed run. Comparing it with a row of zeros of the same length
    // checks every point of failure at once.
    std::vector<int> left = VornTest::BlocksLeftByFailedAllocations(c.second);
    EXPECT_GE(left.size(), 2u) << c.first << ": both handle cells are allocated";
    EXPECT_EQ(left, std::vector<int>(left.size(), 0)) << c.first << ": blocks left per failure";
  }
}
