/*
 * Checks the default allocator directly, then the path from new and delete expressions to
 * whichever allocator is current. The fixture makes a counting allocator current, so a test can
 * create a Tracked object and compare the recorded calls with the constructor and destructor
 * counts. The current allocator is shared by the whole process, so it must be put back after each
 * test. Memory obtained from one allocator should also be freed before another takes its place.
 */
#include <VornCore/allocator.h>

#include "support/counting_allocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using VornCore::CAllocateable;
using VornCore::CAllocator;
using VornTest::CountingAllocator;

namespace {

// Inherits its operator new and delete from CAllocateable. The static counters show whether
// constructors and destructors really ran, apart from what the allocator saw.
struct Tracked : CAllocateable {
  Tracked() { ++constructed; }
  ~Tracked() { ++destroyed; }
  double payload[3] = {};
  static int constructed;
  static int destroyed;
};
int Tracked::constructed = 0;
int Tracked::destroyed = 0;

// Installs a counting allocator for one test and puts the previous one back afterwards.
class AllocatorTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The previous allocator must be read before the switch. Afterwards GetAllocator would return
    // m_counting, and TearDown would leave a pointer to a destroyed fixture member current.
    m_previous = VornCore::GetAllocator();
    EXPECT_TRUE(VornCore::SetAllocator(m_counting));
    // The counters are static and keep their values from one test to the next, so they start from
    // zero here.
    Tracked::constructed = Tracked::destroyed = 0;
  }
  void TearDown() override { VornCore::SetAllocator(*m_previous); }

  CountingAllocator m_counting;

private:
  CAllocator* m_previous = nullptr;
};

} // namespace

TEST(CAllocator, DefaultIsMadeCurrentOnceAndServesEveryOperation) {
  CAllocator* first = VornCore::GetAllocator();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, VornCore::GetAllocator());

  void* block = first->Allocate(24);
  ASSERT_NE(block, nullptr);
  block = first->Reallocate(block, 4096);
  ASSERT_NE(block, nullptr);
  first->Free(block);
  first->Free(nullptr);
  // Tagged requests are served like plain ones.
  void* tagged = first->AllocateTagged(16, __FILE__, __LINE__, "tag");
  EXPECT_NE(tagged, nullptr);
  first->Free(tagged);
}

TEST(CAllocator, DefaultReallocateKeepsTheContents) {
  CAllocator* allocator = VornCore::GetAllocator();
  auto* block = static_cast<unsigned char*>(allocator->Allocate(24));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 24; ++i) block[i] = static_cast<unsigned char>(i * 7 + 1);

  block = static_cast<unsigned char*>(allocator->Reallocate(block, 1 << 20));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(block[i], i * 7 + 1) << "byte " << i << " after growing";
  block[(1 << 20) - 1] = 0xaa; // the whole new size is usable

  // Shrinking to 8 bytes keeps only the first 8, so the loop below stops there.
  block = static_cast<unsigned char*>(allocator->Reallocate(block, 8));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(block[i], i * 7 + 1) << "byte " << i << " after shrinking";
  allocator->Free(block);

  void* fresh = allocator->Reallocate(nullptr, 16);
  EXPECT_NE(fresh, nullptr) << "a null block is allocated, as realloc does";
  allocator->Free(fresh);
}

TEST_F(AllocatorTest, SetAllocatorMakesItCurrent) {
  EXPECT_EQ(VornCore::GetAllocator(), &m_counting);
}

TEST_F(AllocatorTest, NewAndDeleteOfAnObjectGoThroughTheCurrentAllocator) {
  Tracked* object = new Tracked;
  EXPECT_EQ(m_counting.allocations, 1);
  EXPECT_EQ(m_counting.lastSize, sizeof(Tracked));
  delete object;
  EXPECT_EQ(m_counting.frees, 1);
  EXPECT_EQ(m_counting.lastFreed, static_cast<void*>(object));
  EXPECT_EQ(Tracked::destroyed, 1);
}

TEST_F(AllocatorTest, ArrayNewCallsAllocateOnceAndArrayDeleteFreeOnce) {
  Tracked* objects = new Tracked[3];
  EXPECT_EQ(m_counting.allocations, 1);
  // Only a lower bound can be checked: an array whose elements have a destructor usually stores
  // its length in front of them, which adds to three times the object size.
  EXPECT_GE(m_counting.lastSize, 3 * sizeof(Tracked)) << "the size includes any array cookie";
  EXPECT_EQ(Tracked::constructed, 3);
  delete[] objects;
  EXPECT_EQ(m_counting.frees, 1);
  EXPECT_EQ(Tracked::destroyed, 3);
}

TEST_F(AllocatorTest, TaggedNewPassesTheTagThrough) {
  Tracked* object = new (__FILE__, 42, "tracked") Tracked;
  EXPECT_EQ(m_counting.taggedAllocations, 1);
  // A tagged request must reach the allocator as tagged only, not as a plain allocation as well.
  EXPECT_EQ(m_counting.allocations, 0);
  EXPECT_EQ(m_counting.lastFile, __FILE__);
  EXPECT_EQ(m_counting.lastLine, 42);
  EXPECT_EQ(m_counting.lastName, "tracked");
  // A plain delete releases the tagged object; there is no tagged form of delete to call.
  delete object;
  EXPECT_EQ(m_counting.frees, 1);
}

TEST_F(AllocatorTest, RefusedRequestYieldsNullAndConstructsNothing) {
  // All three forms of new must cope with a refusal. A new expression skips the constructor on
  // null only if its operator new is declared non-throwing; otherwise the constructor would run on
  // a null address. Nothing is deleted afterwards, as no object exists.
  m_counting.refuse = true;
  Tracked* object = new Tracked;
  Tracked* objects = new Tracked[4];
  Tracked* tagged = new (__FILE__, __LINE__, "tagged") Tracked;
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(objects, nullptr);
  EXPECT_EQ(tagged, nullptr);
  EXPECT_EQ(Tracked::constructed, 0);
}
