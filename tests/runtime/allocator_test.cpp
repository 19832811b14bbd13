#include <VornCore/allocator.h>

#include <gtest/gtest.h>

TEST(CAllocator, DefaultIsStable) {
  VornCore::CAllocator* first = VornCore::GetAllocator();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, VornCore::GetAllocator());
}
