// Which blocks of the containers go through the current allocator, what a refusing allocator
// does to them, and that a block is given back when growth fails part way.
#include <VornCore/allocator.h>
#include <VornCore/array.h>
#include <VornCore/int_arrays.h>
#include <VornCore/string.h>
#include <VornCore/unique_id.h>

#include "support/counting_allocator.h"
#include "text/tracked.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

using VornCore::Array;
using VornCore::CAllocateable;
using VornCore::CAllocator;
using VornCore::String;
using VornTest::CountingAllocator;

namespace {

// Installs a counting allocator for one test and puts the previous one back afterwards.
class AllocatorRules : public ::testing::Test {
protected:
  // The previous allocator is read before the new one is set, since TearDown has nothing else to
  // restore it from.
  void SetUp() override {
    previous = VornCore::GetAllocator();
    ASSERT_TRUE(VornCore::SetAllocator(counting));
    ASSERT_EQ(VornCore::GetAllocator(), &counting);
  }
  // GoogleTest calls this also after a failed assertion in the test body. It runs before the
  // fixture is destroyed, so the current allocator never points at a dead counting member.
  void TearDown() override { VornCore::SetAllocator(*previous); }

  CountingAllocator counting;
  CAllocator* previous = nullptr;
};

// Counts its constructions, to show that a refused block constructs nothing.
struct Counted : CAllocateable {
  // Shared by the whole program and never reset by the type itself, so a test sets it to 0 before
  // it counts.
  static int constructed;
  Counted() { ++constructed; }
};
int Counted::constructed = 0;

// An element whose assignment throws, as a String copy does when the heap is exhausted, once the
// allowed number of assignments is used up.
struct FailingCopy : CAllocateable {
  static int assignmentsLeft; // -1: no limit
  // Every constructor adds one and the destructor takes one off, while assignment leaves the count
  // alone. It therefore includes the default-constructed slots of a block, not only the elements
  // added.
  static int live;

  FailingCopy() { ++live; }
  explicit FailingCopy(int v) : value(v) { ++live; }
  FailingCopy(const FailingCopy& other) : value(other.value) { ++live; }
  FailingCopy& operator=(const FailingCopy& other) {
    // The throw comes before value is written, so the target keeps its old value. With
    // assignmentsLeft at 1 the first assignment passes and lowers it to 0, and the second one
    // throws.
    if (assignmentsLeft == 0) throw std::bad_alloc();
    if (assignmentsLeft > 0) --assignmentsLeft;
    value = other.value;
    return *this;
  }
  ~FailingCopy() { --live; }

  int value = 0;
};
int FailingCopy::assignmentsLeft = -1;
int FailingCopy::live = 0;

} // namespace

TEST_F(AllocatorRules, NewStringGoesThroughTheAllocator) {
  String* s = new String("name");
  EXPECT_EQ(counting.allocations, 1);
  // A single object has no element count stored with it, so the size must match exactly, unlike in
  // the array form below.
  EXPECT_EQ(counting.lastSize, sizeof(String));
  EXPECT_EQ(static_cast<void*>(s), counting.lastBlock);
  delete s;
  EXPECT_EQ(counting.frees, 1);
  EXPECT_EQ(counting.lastFreed, counting.lastBlock) << "freed at the address it was given";
}

TEST_F(AllocatorRules, ArrayOfStringsIsOneBlock) {
  String* three = new String[3];
  EXPECT_EQ(counting.allocations, 1);
  // How much room the count takes depends on the platform's ABI, hence a lower bound and not an
  // exact size.
  EXPECT_GE(counting.lastSize, 3 * sizeof(String)) << "the count the array form records included";
  three[1] = "middle";
  delete[] three;
  EXPECT_EQ(counting.frees, 1);
  EXPECT_EQ(counting.lastFreed, counting.lastBlock);
}

TEST_F(AllocatorRules, StringCharactersNeverUseTheAllocator) {
  // The String itself is a local variable, so any call counted here could only come from its
  // characters.
  String s;
  s = std::string(10000, 'x').c_str();
  // Here and in SetFormat the string is its own source, while its text grows to 20000 characters
  // and more.
  s += s;
  s.SetFormat("%s-%d", s.Get(), 5);
  s.Resize(3);
  const String part = s.Mid(1, 1) + "tail";
  EXPECT_EQ(counting.allocations, 0);
  EXPECT_EQ(counting.frees, 0);
  EXPECT_EQ(counting.reallocations, 0);
}

TEST_F(AllocatorRules, ArrayOfIntsTakesItsElementsFromTheHeap) {
  auto* a = new Array<int>;
  // The one counted allocation is the Array object made by new. The 1000 elements and the forced
  // size after them must leave that count at 1.
  EXPECT_EQ(counting.allocations, 1);
  EXPECT_EQ(counting.lastSize, sizeof(Array<int>));
  for (int i = 0; i < 1000; ++i) a->Add(i);
  a->Empty().ForceNewSize(100);
  EXPECT_EQ(counting.allocations, 1) << "element blocks of plain types come from the heap";
  delete a;
  EXPECT_EQ(counting.frees, 1);

  // Neither the object made by new nor its elements are counted: allocations and frees both stay
  // at the 1 left by the Array above.
  VornCore::CArrayInt* ints = new VornCore::CArrayInt;
  ints->Add(1);
  VornCore::CArrayByte bytes;
  bytes.Add("abc", 3);
  delete ints;
  EXPECT_EQ(counting.allocations, 1) << "the raw arrays never use the allocator";
  EXPECT_EQ(counting.frees, 1);
}

TEST_F(AllocatorRules, ArrayOfStringsTakesEachBlockFromTheAllocator) {
  {
    Array<String> names;
    // The temporaries are not made with new, so only element blocks are counted. The first Add
    // takes 2 slots, the third moves to 4 and the fifth to 8, each move freeing the block before
    // it.
    for (int i = 0; i < 5; ++i) names.Add(String("n"));
    EXPECT_EQ(counting.allocations, 3) << "blocks of 2, 4 and 8 slots";
    EXPECT_EQ(counting.frees, 2) << "the blocks of 2 and 4 slots went back";
    EXPECT_GE(counting.lastSize, 8 * sizeof(String));
    // Copying 5 elements repeats the same steps: 3 more allocations make 6, and 2 more frees make
    // 4. Each array then still owns its block of 8 slots, which gives the 6 frees after the scope.
    const Array<String> copy(names);
    EXPECT_EQ(counting.allocations, 6) << "a copy grows through 2, 4 and 8 slots, one step each";
    EXPECT_EQ(counting.frees, 4);
  }
  EXPECT_EQ(counting.frees, 6) << "both arrays released their last blocks";
}

TEST_F(AllocatorRules, RefusedObjectsAreNull) {
  counting.refuse = true;
  Counted::constructed = 0;
  // A new expression skips the constructor for a null block only when the operator new it uses is
  // declared not to throw. Without that, the constructor would run on a null address.
  Counted* object = new Counted;
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(Counted::constructed, 0) << "nothing is constructed in a refused block";
  Counted* objects = new Counted[4];
  EXPECT_EQ(objects, nullptr);
  EXPECT_EQ(Counted::constructed, 0);

  EXPECT_EQ(new String("x"), nullptr);
  EXPECT_EQ(new String[2], nullptr);
  EXPECT_EQ(new Array<int>, nullptr);
  // Refused requests must not lead to a free either, since no block was ever handed out.
  EXPECT_EQ(counting.frees, 0);
}

TEST_F(AllocatorRules, UniqueIDsComeFromTheAllocator) {
  VornCore::UniqueID* id = new VornCore::UniqueID;
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(counting.allocations, 1);
  EXPECT_EQ(counting.lastSize, sizeof(VornCore::UniqueID));
  EXPECT_EQ(id->GetDifferentCounter(), 0u);
  delete id;
  EXPECT_EQ(counting.frees, 1);

  // A constructor run in a refused block would write through null and crash here.
  counting.refuse = true;
  EXPECT_EQ(new VornCore::UniqueID, nullptr);
  EXPECT_EQ(new VornCore::UniqueID[3], nullptr);
  Array<VornCore::UniqueID> ids;
  ids.Add(VornCore::UniqueID());
  EXPECT_EQ(ids.Size(), 0) << "the element block is refused too";
  EXPECT_EQ(ids.GetEntries(), nullptr);
  // Refused requests are counted too: the first object, then the single object, the array of 3 and
  // the element block make 4.
  EXPECT_EQ(counting.allocations, 4);
  EXPECT_EQ(counting.frees, 1) << "nothing was handed out, so nothing comes back";
}

TEST_F(AllocatorRules, RefusedGrowthLeavesTheArrayAsItWas) {
  Array<String> names;
  names.Add(String("a")).Add(String("b"));
  // The array must be exactly full here, so that each call below needs a larger block and meets
  // the refusal.
  ASSERT_EQ(names.SizeMax(), 2);
  counting.refuse = true;
  // The chain relies on a refused call still returning the array. "d" is not in it yet, so
  // AddUnique cannot stop at finding a duplicate and has to try to grow.
  names.Add(String("c")).InsertWithOrder(String("x"), 0).AddUnique(String("d"));
  names.ForceNewSize(9);
  EXPECT_EQ(names.Size(), 2);
  EXPECT_EQ(names.SizeMax(), 2);
  EXPECT_TRUE(names[0] == "a" && names[1] == "b");

  Array<String> empty;
  empty.Add(String("a"));
  EXPECT_EQ(empty.Size(), 0);
  EXPECT_EQ(empty.GetEntries(), nullptr);
  // The source holds 2 strings and the target has no block, so the assignment needs one and is
  // refused.
  empty = names;
  EXPECT_EQ(empty.Size(), 0) << "an assignment that cannot grow copies nothing";

  counting.refuse = false;
  names.Add(String("c"));
  EXPECT_EQ(names.Size(), 3) << "growth works again once blocks can be had";
  EXPECT_EQ(names.SizeMax(), 4);
}

TEST_F(AllocatorRules, UserElementTypesUseTheirOwnOperators) {
  // Tracked does not derive from CAllocateable: its blocks come from the global heap.
  Array<VornTest::Tracked> a;
  a.Add(VornTest::Tracked(1)).Add(VornTest::Tracked(2)).Add(VornTest::Tracked(3));
  EXPECT_EQ(counting.allocations, 0);
}

TEST_F(AllocatorRules, GrowthThatThrowsWhileCopyingGivesTheNewBlockBack) {
  // The count is static and may carry a value from earlier use, so it starts again from 0.
  FailingCopy::live = 0;
  {
    Array<FailingCopy> a;
    a.Add(FailingCopy(1)).Add(FailingCopy(2));
    ASSERT_EQ(counting.allocations, 1);
    ASSERT_EQ(FailingCopy::live, 2) << "one block of 2 slots";

    FailingCopy::assignmentsLeft = 1; // the growth copies slot 0, then slot 1 throws
    // Made before the call that throws, so that it adds exactly 1 to live. During the growth live
    // reaches 2 + 1 + 4 = 7, and destroying the 4 new slots brings it back to 3.
    const FailingCopy third(3);
    EXPECT_THROW(a.Add(third), std::bad_alloc);
    // The limit is lifted at once, as the later Add has to assign elements again.
    FailingCopy::assignmentsLeft = -1;
    EXPECT_EQ(counting.allocations, 2) << "the growth took a block of 4 slots";
    EXPECT_EQ(counting.frees, 1) << "and gave it back when the copy threw";
    EXPECT_EQ(FailingCopy::live, 3) << "its 4 slots were destroyed: left are a's 2 and third";
    // The old block stays in use until the copy is complete, so size, capacity and both values
    // survive the throw.
    EXPECT_EQ(a.Size(), 2);
    EXPECT_EQ(a.SizeMax(), 2);
    EXPECT_EQ(a[0].value, 1);
    EXPECT_EQ(a[1].value, 2);

    a.Add(third);
    EXPECT_EQ(a.Size(), 3) << "growth works again once the copies do";
    EXPECT_EQ(a[2].value, 3);
  }
  EXPECT_EQ(FailingCopy::live, 0);
  // Three blocks in all: the first of 2 slots, the abandoned one of 4 and the one of 4 from the
  // repeated Add. Each must have been freed once.
  EXPECT_EQ(counting.allocations, counting.frees);
}
