// Calls that did not compile before, because two or more overloads (or built-in operators reached
// through String's conversions to const char*, char*, int and float) matched equally well. Each is
// written here as a user writes it, with the types a user has at hand, and its result is checked.
#include <VornCore/VornCore.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

using namespace VornCore;

namespace {

// Whether a + b compiles for these operand types.
template <class A, class B, class = void> struct CanAdd : std::false_type {};
template <class A, class B>
struct CanAdd<A, B, decltype(void(std::declval<A>() + std::declval<B>()))> : std::true_type {};

// The calls that compiled before keep their result types.
static_assert(std::is_same<decltype(std::declval<String&>() + "x"), String>::value, "");
static_assert(std::is_same<decltype("x" + std::declval<const String&>()), String>::value, "");
static_assert(
    std::is_same<decltype(std::declval<String&>() + std::declval<String&>()), String>::value, "");
// Still refused: a double or a long converts equally well to float, int and char, so no
// appending overload is the best match (nor does a String take part in pointer arithmetic).
static_assert(!CanAdd<String&, double>::value, "");
static_assert(!CanAdd<String&, long>::value, "");

} // namespace

TEST(OverloadCalls, StreamAString) {
  String aString("text");
  std::cout << aString << std::flush; // the call as written; its output is checked below
  std::cout << std::endl;
  std::ostringstream out;
  out << aString;
  EXPECT_EQ(out.str(), "text") << "the text, not its address or a number";
}

TEST(OverloadCalls, AppendANumberOrACharacter) {
  String aString("x");
  EXPECT_STREQ((aString + 1.5f).Get(), "x1.5000") << "as += float appends";
  EXPECT_STREQ((aString + 7).Get(), "x7") << "as += int appends";
  EXPECT_STREQ((aString + 'c').Get(), "xc") << "the character, not its code";
  EXPECT_STREQ((String() + -2).Get(), "-2");
  EXPECT_STREQ(aString.Get(), "x") << "the left side is not changed";
  const String constant("k");
  EXPECT_STREQ((constant + 0.25f).Get(), "k0.2500");
}

TEST(OverloadCalls, StorageOfIntSizeAndOfAStringName) {
  CIOStorage s(0);
  EXPECT_EQ(s.GetCellMaxSize(), 0u) << "0 is the size, not a null file name";
  CIOStorage sized(64);
  EXPECT_EQ(sized.GetCellMaxSize(), 64u);

  const std::string path = "overload_calls.bin";
  {
    CIOStorage out;
    out.Store(0x01020304);
    ASSERT_TRUE(out.ExportToDisk(path.c_str()));
  }
  String aString(path.c_str());
  CIOStorage in(aString);
  EXPECT_EQ(in.GetCellMaxSize(), 4u) << "the String names the file to load";
  EXPECT_EQ(in.GetInt(), 0x01020304);
  std::remove(path.c_str());
}

TEST(OverloadCalls, StoreALongLong) {
  CIOStorage storage;
  const long long value = -2;
  storage.Store(value);
  storage.Store(static_cast<long long>(INT64_MAX));
  EXPECT_EQ(storage.GetSize(), 16u) << "eight bytes each";
  storage.Reset(0);
  EXPECT_EQ(storage.GetLongLong(), -2);
  EXPECT_EQ(storage.GetLongLong(), INT64_MAX);
}
