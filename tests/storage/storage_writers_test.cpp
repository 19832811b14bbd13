// CIOStorage writers: byte images, text forms, bit fields, back-patching and storing storages.
#include "storage/storage_bytes.h"

#include <VornCore/log.h>
#include <VornCore/message_box.h>
#include <VornCore/storage.h>
#include <VornCore/string.h>
#include <VornCore/unique_id.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <cfloat>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <type_traits>

using VornCore::CIOStorage;
using VornTest::Bytes;
using VornTest::Concat;
using VornTest::Content;
using VornTest::Little;
using VornTest::TextBytes;

namespace {

// One row of a table test: write runs on a fresh storage, and expected is the storage's whole
// content afterwards, not only the bytes of the last call. The name labels a failing row.
struct WriterCase {
  const char* name;
  std::function<void(CIOStorage&)> write;
  Bytes expected;
};

// Gives every case a storage of its own, so bytes or pending bits of one row cannot reach the
// next. The check is an EXPECT, so one wrong row does not hide the rows after it.
void ExpectImages(const std::vector<WriterCase>& cases) {
  for (const WriterCase& c : cases) {
    SCOPED_TRACE(c.name);
    CIOStorage s;
    c.write(s);
    EXPECT_EQ(Content(s), c.expected);
  }
}

// Takes the bit pattern instead of a float, so the expected bytes do not come from the conversion
// under test. 0x3F800000 is 1.0f and gives 0, 0, 128, 63, the same bytes as the "float 1" row.
Bytes FloatImage(uint32_t bits) { return Little(bits, 4); }

} // namespace

// Pins the stored form byte by byte, least significant byte first: 258 is 0x0102, so a short holds
// {2, 1}. Data already saved depends on these images, so a changed row means that old content
// reads differently. Empty and null texts, and null or zero-length blocks, must add no bytes.
TEST(CIOStorage, BinaryWriterImages) {
  VornCore::UniqueID id;
  // The bytes of both numbers differ from one another, so a swapped field or a reversed order
  // shows up. The image has 24 bytes: eight zeros, the first number in eight, the second in four
  // and four zeros.
  id.Set(0x0102030405060708LL, 0xA1B2C3D4u);
  VornCore::UniqueID negative;
  negative.Set(-2, 7);
  // The lambdas capture this block and the identifiers by reference. That holds because
  // ExpectImages runs them before it returns and keeps none of them.
  const Bytes block{9, 8, 7};
  ExpectImages({
      {"bool true", [](CIOStorage& s) { s.Store(true); }, {1}},
      {"bool false", [](CIOStorage& s) { s.Store(false); }, {0}},
      {"char", [](CIOStorage& s) { s.Store('A'); }, {65}},
      {"signed char", [](CIOStorage& s) { s.Store(static_cast<signed char>(-2)); }, {254}},
      {"unsigned char", [](CIOStorage& s) { s.Store(static_cast<unsigned char>(200)); }, {200}},
      {"short 258", [](CIOStorage& s) { s.Store(static_cast<short>(258)); }, {2, 1}},
      {"short -2", [](CIOStorage& s) { s.Store(static_cast<short>(-2)); }, {254, 255}},
      {"unsigned short",
       [](CIOStorage& s) { s.Store(static_cast<unsigned short>(0xABCD)); },
       {0xCD, 0xAB}},
      {"int 1", [](CIOStorage& s) { s.Store(1); }, {1, 0, 0, 0}},
      {"int -2", [](CIOStorage& s) { s.Store(-2); }, {254, 255, 255, 255}},
      {"int min", [](CIOStorage& s) { s.Store(INT_MIN); }, {0, 0, 0, 128}},
      {"unsigned int", [](CIOStorage& s) { s.Store(0x12345678u); }, {0x78, 0x56, 0x34, 0x12}},
      {"long is 4 bytes", [](CIOStorage& s) { s.Store(-2L); }, {254, 255, 255, 255}},
      {"long cut to 32 bits",
       [](CIOStorage& s) { s.Store(static_cast<long>(0x0123456789LL)); },
       {0x89, 0x67, 0x45, 0x23}},
      {"unsigned long is 4 bytes",
       [](CIOStorage& s) { s.Store(static_cast<unsigned long>(0xFFFFFFFFFFULL)); },
       {255, 255, 255, 255}},
      {"float 1", [](CIOStorage& s) { s.Store(1.0f); }, {0, 0, 128, 63}},
      {"float -2.5", [](CIOStorage& s) { s.Store(-2.5f); }, {0, 0, 0x20, 0xC0}},
      {"float smallest subnormal", [](CIOStorage& s) { s.Store(1e-45f); }, {1, 0, 0, 0}},
      {"double 1", [](CIOStorage& s) { s.Store(1.0); }, {0, 0, 0, 0, 0, 0, 240, 63}},
      {"double -0.1", [](CIOStorage& s) { s.Store(-0.1); }, Little(0xBFB999999999999AULL, 8)},
      {"text", [](CIOStorage& s) { s.Store("abc"); }, {97, 98, 99}},
      {"empty text", [](CIOStorage& s) { s.Store(""); }, {}},
      {"null text", [](CIOStorage& s) { s.Store(static_cast<const char*>(nullptr)); }, {}},
      {"String", [](CIOStorage& s) { s.Store(VornCore::String("hi")); }, {104, 105}},
      {"String without text", [](CIOStorage& s) { s.Store(VornCore::String()); }, {}},
      {"identifier", [&](CIOStorage& s) { s.Store(id); },
       Concat(
           {Bytes(8, 0), Little(0x0102030405060708ULL, 8), Little(0xA1B2C3D4u, 4), Bytes(4, 0)})},
      {"identifier with negative time", [&](CIOStorage& s) { s.Store(negative); },
       Concat({Bytes(8, 0), Little(static_cast<uint64_t>(-2LL), 8), Little(7, 4), Bytes(4, 0)})},
      {"CVector2", [](CIOStorage& s) { s.Store(VornCore::CVector2(1.0f, -2.5f)); },
       Concat({FloatImage(0x3F800000), FloatImage(0xC0200000)})},
      {"CUV", [](CIOStorage& s) { s.Store(VornCore::CUV(0.5f, 2.0f)); },
       Concat({FloatImage(0x3F000000), FloatImage(0x40000000)})},
      {"CVector3", [](CIOStorage& s) { s.Store(VornCore::CVector3(1.0f, 2.0f, -1.0f)); },
       Concat({FloatImage(0x3F800000), FloatImage(0x40000000), FloatImage(0xBF800000)})},
      {"CVector4", [](CIOStorage& s) { s.Store(VornCore::CVector4(1.0f, 2.0f, 0.5f, -2.5f)); },
       Concat({FloatImage(0x3F800000), FloatImage(0x40000000), FloatImage(0x3F000000),
               FloatImage(0xC0200000)})},
      {"CQuat is x, y, z, w",
       [](CIOStorage& s) { s.Store(VornCore::CQuat(0.5f, 0.0f, -1.0f, 1.0f)); },
       Concat({FloatImage(0x3F000000), FloatImage(0), FloatImage(0xBF800000),
               FloatImage(0x3F800000)})},
      {"block", [&](CIOStorage& s) { s.Store(block.data(), 3); }, {9, 8, 7}},
      {"block of 0 bytes", [&](CIOStorage& s) { s.Store(block.data(), 0); }, {}},
      {"null block", [](CIOStorage& s) { s.Store(static_cast<const void*>(nullptr), 3); }, {}},
      {"chained",
       [](CIOStorage& s) { s.Store('a').Store(static_cast<short>(1)).Store(2); },
       {'a', 1, 0, 2, 0, 0, 0}},
  });
}

// The text forms print characters as numbers, so 'A' gives "65", and 200 as a signed char gives
// 200 - 256 = -56. Line feeds are translated after formatting too: the "format" row ends in CR LF
// although its format holds only \n. A text passed alone is copied as it stands, which keeps the
// percent sign of "100%".
TEST(CIOStorage, TextWriterImages) {
  ExpectImages({
      {"true", [](CIOStorage& s) { s.StoreASCII(true); }, TextBytes("true")},
      {"false", [](CIOStorage& s) { s.StoreASCII(false); }, TextBytes("false")},
      {"int -5", [](CIOStorage& s) { s.StoreASCII(-5); }, TextBytes("-5")},
      {"char as its number", [](CIOStorage& s) { s.StoreASCII('A'); }, TextBytes("65")},
      {"char 200 is signed", [](CIOStorage& s) { s.StoreASCII(static_cast<char>(200)); },
       TextBytes("-56")},
      {"signed char", [](CIOStorage& s) { s.StoreASCII(static_cast<signed char>(-128)); },
       TextBytes("-128")},
      {"short", [](CIOStorage& s) { s.StoreASCII(static_cast<short>(-32768)); },
       TextBytes("-32768")},
      {"long", [](CIOStorage& s) { s.StoreASCII(-7L); }, TextBytes("-7")},
      {"unsigned char", [](CIOStorage& s) { s.StoreASCII(static_cast<unsigned char>(200)); },
       TextBytes("200")},
      {"unsigned short", [](CIOStorage& s) { s.StoreASCII(static_cast<unsigned short>(65535)); },
       TextBytes("65535")},
      {"unsigned max", [](CIOStorage& s) { s.StoreASCII(4294967295u); }, TextBytes("4294967295")},
      {"unsigned long", [](CIOStorage& s) { s.StoreASCII(12UL); }, TextBytes("12")},
      {"float 0.25", [](CIOStorage& s) { s.StoreASCII(0.25f); }, TextBytes("0.250000")},
      {"double 1.5", [](CIOStorage& s) { s.StoreASCII(1.5); }, TextBytes("1.500000")},
      {"line feed becomes CR LF", [](CIOStorage& s) { s.StoreASCII("a\nb"); }, {97, 13, 10, 98}},
      {"line feeds at both ends",
       [](CIOStorage& s) { s.StoreASCII("\nx\n\n"); },
       {13, 10, 'x', 13, 10, 13, 10}},
      {"lone carriage return kept", [](CIOStorage& s) { s.StoreASCII("a\rb"); }, {'a', 13, 'b'}},
      {"String", [](CIOStorage& s) { s.StoreASCII(VornCore::String("x\ny")); }, {'x', 13, 10, 'y'}},
      {"null text", [](CIOStorage& s) { s.StoreASCII(static_cast<const char*>(nullptr)); }, {}},
      {"no separators", [](CIOStorage& s) { s.StoreASCII(1).StoreASCII(2); }, TextBytes("12")},
      {"a lone text is not a format", [](CIOStorage& s) { s.StoreASCII("100%"); },
       TextBytes("100%")},
      {"format", [](CIOStorage& s) { s.StoreASCII("%d-%s|%.2f\n", 7, "x", 0.5); },
       TextBytes("7-x|0.50\r\n")},
  });
}

// The number forms must print what the C library prints; a double too long for the usual
// 256-character buffer (DBL_MAX has 309 digits before the point) is still written whole.
TEST(CIOStorage, NumberTextsMatchTheCLibrary) {
  // snprintf returns the length the full text would need, which can exceed the buffer, so the
  // length is limited to the 511 characters really written; a negative result gives no bytes. The
  // value goes through varargs, so its type must match the format at each call, hence the casts
  // further down.
  auto printed = [](const char* format, auto value) {
    char text[512];
    const int n = std::snprintf(text, sizeof text, format, value);
    const size_t length = n > 0 ? std::min(static_cast<size_t>(n), sizeof text - 1) : 0;
    return Bytes(text, text + length);
  };
  // INT_MIN has no positive counterpart in an int, so a writer that simply negates negative values
  // would overflow on it.
  for (int v : {INT_MIN, -1, 0, 1, 42, INT_MAX}) {
    CIOStorage s;
    s.StoreASCII(v);
    EXPECT_EQ(Content(s), printed("%d", v)) << v;
  }
  // 4000000000 lies above INT_MAX and would come out negative if it were printed as a signed
  // number.
  for (unsigned v : {0u, 1u, 4000000000u, UINT_MAX}) {
    CIOStorage s;
    s.StoreASCII(v);
    EXPECT_EQ(Content(s), printed("%u", v)) << v;
  }
  // The text form keeps the full width of a long, unlike the binary Store, which keeps four bytes.
  for (long v : {LONG_MIN, -1L, 0L, LONG_MAX}) {
    CIOStorage s;
    s.StoreASCII(v);
    EXPECT_EQ(Content(s), printed("%ld", v)) << v;
  }
  CIOStorage ulongMax;
  ulongMax.StoreASCII(ULONG_MAX);
  EXPECT_EQ(Content(ulongMax), printed("%lu", ULONG_MAX));
  // A seeded sweep over every magnitude, each written beside its snprintf text.
  std::mt19937_64 random(2024);
  // The texts of all rounds go into one storage with no separators, so a digit too many or too few
  // anywhere shifts the rest and fails the single comparison at the end.
  CIOStorage sweep;
  Bytes expected;
  for (int i = 0; i < 5000; ++i) {
    // The random shift of 0 to 63 places varies the number of significant bits. Without it nearly
    // every value would have close to the full number of digits, and short numbers would hardly
    // occur. C++17 evaluates the left side of >> first, so the seed fixes the sequence.
    uint64_t bits = random() >> (random() % 64);
    int asInt = static_cast<int>(static_cast<uint32_t>(bits));
    unsigned asUnsigned = static_cast<unsigned>(bits);
    // Odd rounds negate in unsigned arithmetic, where wrapping is defined: bits of 5 become the
    // pattern of -5. Without this, negative longs would come up only when the shift leaves the top
    // bit set.
    long asLong = static_cast<long>((i & 1) ? 0 - bits : bits);
    short asShort = static_cast<short>(bits);
    sweep.StoreASCII(asInt).StoreASCII(asUnsigned).StoreASCII(asLong).StoreASCII(asShort);
    for (const Bytes& part : {printed("%d", asInt), printed("%u", asUnsigned),
                              printed("%ld", asLong), printed("%d", static_cast<int>(asShort))})
      expected.insert(expected.end(), part.begin(), part.end());
  }
  EXPECT_EQ(Content(sweep), expected);
  // 1e247 takes at most 255 characters (248 digits, the point and six decimals) and so still fits
  // 256 with its zero, while 1e300 and the two extremes do not. -0.0 must keep its sign, and 1e-7
  // rounds to zero at six decimals.
  for (double v : {0.0, -0.0, 1e-7, 3.14159265358979, -2.5e10, 1e247, 1e300, DBL_MAX, -DBL_MAX}) {
    CIOStorage s;
    s.StoreASCII(v);
    EXPECT_EQ(Content(s), printed("%f", v)) << v;
  }
  // A float is printed as the double it widens to, so 1e30f shows the digits of the nearest float
  // and not a one followed by thirty zeros.
  for (float v : {0.1f, -1.0f / 3.0f, 1e30f, FLT_MAX}) {
    CIOStorage s;
    s.StoreASCII(v);
    EXPECT_EQ(Content(s), printed("%f", static_cast<double>(v))) << v;
  }
  // Checks the length against a counted number, 309 + 1 + 6 = 316, so the result does not rest on
  // the comparison text alone.
  CIOStorage big;
  big.StoreASCII(DBL_MAX);
  EXPECT_EQ(big.GetSize(), 316u) << "309 digits, the point and 6 decimals";
}

namespace {

// Records what the message box handler receives. The members are static because the handler is a
// plain function pointer and can carry no state. Tests share them, so count is set to 0 before
// each part that checks it; seen keeps its old text until the next box.
struct BoxCapture {
  static std::string seen;
  static int count;
  // Joins caption, text and style with bars, so one string comparison checks all three arguments.
  static void Handler(const char* text, const char* caption, unsigned int style) {
    seen = std::string(caption) + "|" + text + "|" + std::to_string(style);
    ++count;
  }
};
std::string BoxCapture::seen;
int BoxCapture::count = 0;

} // namespace

// Checks both sides of the limit: 4095 characters plus the closing zero fill the buffer of 4096,
// and one character more is an overflow.
TEST(CIOStorage, FormattedTextThatOverflowsRaisesTheBoxAndIsCut) {
  // The earlier handler is put back at the end. The checks in between are EXPECTs, which do not
  // return from the test, so a failed one does not leave this handler installed.
  VornCore::MessageBoxHandler previous = VornCore::SetMessageBoxHandler(&BoxCapture::Handler);
  BoxCapture::count = 0;

  // The text is passed through "%s" because a text given alone is not treated as a format and
  // would not test the formatting buffer.
  const std::string fits(4095, 'a');
  CIOStorage s;
  s.StoreASCII("%s", fits.c_str());
  EXPECT_EQ(BoxCapture::count, 0) << "4095 characters fit the buffer with its zero";
  EXPECT_EQ(s.GetSize(), 4095u);

  // 4096 is the shortest text that overflows and 10000 is far beyond the limit. Both must leave
  // the first 4095 characters in the storage and raise one box.
  for (size_t length : {4096u, 10000u}) {
    SCOPED_TRACE(length);
    BoxCapture::count = 0;
    const std::string tooLong(length, 'b');
    CIOStorage t;
    t.StoreASCII("%s", tooLong.c_str());
    EXPECT_EQ(BoxCapture::count, 1);
    EXPECT_EQ(BoxCapture::seen, "Fatal error|CIOStorage::StoreASCII:: buffer overflow!!|0");
    EXPECT_EQ(Content(t), Bytes(4095, 'b'));
  }
  VornCore::SetMessageBoxHandler(previous);
}

namespace {

// Only numbers, enumerations and pointers may follow a format: a class object such as a String
// would go through C varargs as raw bytes, so the variable-argument StoreASCII does not compile
// with one.
enum class Colour { Red = 3 };
// An unscoped enumeration converts to int by itself and a scoped one does not, so both kinds are
// checked below.
enum Plain { kPlainTwo = 2 };
using VornCore::detail::IsFormatArgument;
// These checks run at compile time: a change to IsFormatArgument that breaks one stops the build
// of this test.
static_assert(IsFormatArgument<int>::value && IsFormatArgument<double>::value &&
                  IsFormatArgument<char>::value && IsFormatArgument<bool>::value &&
                  IsFormatArgument<unsigned long>::value && IsFormatArgument<float>::value,
              "numbers are format arguments");
static_assert(IsFormatArgument<Colour>::value && IsFormatArgument<Plain>::value,
              "enumerations are format arguments");
// An array argument decays before it is tested, so const char[4], the type of a literal such as
// "abc", counts as const char*.
static_assert(IsFormatArgument<const char*>::value && IsFormatArgument<void*>::value &&
                  IsFormatArgument<std::decay_t<const char[4]>>::value &&
                  IsFormatArgument<void (*)()>::value,
              "pointers are format arguments");
static_assert(!IsFormatArgument<VornCore::String>::value, "a String is not a format argument");
// nullptr has the type std::nullptr_t, which is not itself a pointer type. A caller who wants to
// pass a null pointer to a format has to give it a type, such as static_cast<const
// char*>(nullptr).
static_assert(!IsFormatArgument<std::string>::value &&
                  !IsFormatArgument<VornCore::CVector3>::value &&
                  !IsFormatArgument<std::nullptr_t>::value,
              "class objects and a bare nullptr are not format arguments");

} // namespace

// A long keeps its 4-byte form on every host. Where it has 64 bits, a value those bytes cannot
// hold is still cut to its low 32 bits, but the storage says so: HasTruncatedLong, and one warning
// for the first such value.
TEST(CIOStorage, LongsThatDoNotFitFourBytesAreReported) {
  VornCore::MessageBoxHandler previous = VornCore::SetMessageBoxHandler(&BoxCapture::Handler);
  // The warning is observed through the box handler, so boxes for critical log lines must be on
  // during the test. The setting found here is kept so that the end can restore it.
  const bool boxes = VornCore::IsEnabledMessageBoxOnCriticalLog();
  VornCore::EnableMessageBoxOnCriticalLog();

  CIOStorage fits;
  BoxCapture::count = 0;
  // These are the limits of four bytes: INT32_MIN to INT32_MAX for a long and up to UINT32_MAX for
  // an unsigned long. Values on the limits must raise neither the flag nor a box.
  fits.Store(static_cast<long>(INT32_MAX)).Store(static_cast<long>(INT32_MIN)).Store(-1L);
  fits.Store(static_cast<unsigned long>(UINT32_MAX)).Store(0UL);
  // PushAddress returns a bool, so the chain ends there and the patch needs a statement of its
  // own. The patch replaces the 0L, which is why the expected content ends in 0x80000000.
  fits.Store(0L).PushAddress();
  fits.PopAddressAndStore(static_cast<long>(INT32_MIN));
  EXPECT_FALSE(fits.HasTruncatedLong());
  EXPECT_EQ(BoxCapture::count, 0);
  EXPECT_EQ(Content(fits),
            Concat({Little(0x7FFFFFFF, 4), Little(0x80000000u, 4), Little(0xFFFFFFFFu, 4),
                    Little(0xFFFFFFFFu, 4), Little(0, 4), Little(0x80000000u, 4)}));

  // Where a long has 32 bits every value fits and nothing can be cut, so the cases below apply
  // only to a 64-bit long.
  if (sizeof(long) == 8) {
    // These texts serve as formats for box below, which fills in the value. The space at the end
    // belongs to the logged text and must stay for the comparison to match.
    const std::string cutLong = "CIOStorage::Store : long value [%ld] cut to 32 bits (store it "
                                "as long long) ";
    const std::string cutUnsigned = "CIOStorage::Store : unsigned long value [%lu] cut to 32 bits "
                                    "(store it as unsigned long long) ";
    // Builds the string that BoxCapture::Handler would record for this warning. The value must
    // have the type its format names, long for %ld and unsigned long for %lu, hence the casts in
    // the table.
    const auto box = [](const std::string& format, auto value) {
      char text[200];
      std::snprintf(text, sizeof text, format.c_str(), value);
      return std::string("VornWARNING|") + text + "|48";
    };
    // The image is the low 32 bits of the value. 17000000000 is 0x3F5476A00 and keeps 0xF5476A00;
    // -2^31 - 1 keeps 0x7FFFFFFF, so even the sign is lost; 2^32 + 5 keeps 5.
    const struct {
      const char* name;
      std::function<void(CIOStorage&)> first;
      std::string warning;
      Bytes image;
    } cases[] = {
        {"long 2^31", [](CIOStorage& s) { s.Store(static_cast<long>(INT64_C(2147483648))); },
         box(cutLong, static_cast<long>(INT64_C(2147483648))), Little(0x80000000u, 4)},
        {"long -2^31 - 1", [](CIOStorage& s) { s.Store(static_cast<long>(INT64_C(-2147483649))); },
         box(cutLong, static_cast<long>(INT64_C(-2147483649))), Little(0x7FFFFFFF, 4)},
        {"int64_t 17000000000 (a long here)", [](CIOStorage& s) { s.Store(int64_t{17000000000}); },
         box(cutLong, static_cast<long>(INT64_C(17000000000))), Little(0xF5476A00u, 4)},
        {"unsigned long 2^32",
         [](CIOStorage& s) { s.Store(static_cast<unsigned long>(UINT64_C(4294967296))); },
         box(cutUnsigned, static_cast<unsigned long>(UINT64_C(4294967296))), Little(0, 4)},
        {"size_t 2^32 + 5 (an unsigned long here)",
         [](CIOStorage& s) { s.Store(static_cast<std::size_t>(UINT64_C(4294967301))); },
         box(cutUnsigned, static_cast<unsigned long>(UINT64_C(4294967301))), Little(5, 4)},
        {"patched long",
         [](CIOStorage& s) {
           // The placeholder 0L fits, so the flag and the warning can come only from the patch.
           s.Store(0L).PushAddress();
           s.PopAddressAndStore(static_cast<long>(INT64_C(0x100000007)));
         },
         box(cutLong, static_cast<long>(INT64_C(0x100000007))), Little(7, 4)},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      // The count starts again for each case, and each case has a new storage, because the flag
      // and the single warning belong to one storage.
      BoxCapture::count = 0;
      CIOStorage s;
      c.first(s);
      EXPECT_TRUE(s.HasTruncatedLong());
      EXPECT_EQ(BoxCapture::count, 1);
      EXPECT_EQ(BoxCapture::seen, c.warning);
      // Sticky, and logged once per storage: a value that fits does not clear the flag, and a
      // second cut value writes no second line.
      s.Store(1L).Store(static_cast<unsigned long>(UINT64_C(0x500000006)));
      EXPECT_TRUE(s.HasTruncatedLong());
      EXPECT_EQ(BoxCapture::count, 1);
      // The second cut value is still stored although no box reports it: 0x500000006 leaves its
      // low four bytes, 6.
      EXPECT_EQ(Content(s), Concat({c.image, Little(1, 4), Little(6, 4)}));
    }
  }

  VornCore::SetMessageBoxHandler(previous);
  // Boxes are switched off only if they were off before the test, so tests that run later find the
  // setting unchanged.
  if (!boxes) VornCore::DisableMessageBoxOnCriticalLog();
}

// The text that %p gives is left to the C library, so the expected text comes from snprintf and
// not from a literal.
TEST(CIOStorage, FormattedArgumentsOfEveryKindMatchTheCLibrary) {
  int local = 0;
  const void* address = &local;
  const char text[] = "txt";
  CIOStorage s;
  s.StoreASCII("%d|%d|%s|%p|%c|%lu|%.1f", Colour::Red, kPlainTwo, text, address, 'q', 99UL, 2.5f);
  char expected[256];
  // The C call gets the enumerations cast to int, and 2.5 as the double that varargs would make of
  // 2.5f. Equal texts show that StoreASCII passes its arguments on in the same form.
  int n = std::snprintf(expected, sizeof expected, "%d|%d|%s|%p|%c|%lu|%.1f",
                        static_cast<int>(Colour::Red), static_cast<int>(kPlainTwo), text, address,
                        'q', 99UL, 2.5);
  EXPECT_EQ(Content(s), Bytes(expected, expected + n));
}

// Bits fill a byte from its highest bit down, and completing a byte pads it with zeros: 5 in three
// bits is 101, a further 1 makes 1011, and the byte is 10110000 = 176. With a count of 40, the
// eight bits above bit 31 come first as zeros, so the value 1 gives {0, 0, 0, 0, 1}.
TEST(CIOStorage, BitFieldImages) {
  ExpectImages({
      {"5 in 3 bits, a 1, completed",
       [](CIOStorage& s) { s.StoreBits(5, 3).StoreBit(true).EndBits(); },
       {176}},
      {"eight ones",
       [](CIOStorage& s) {
         // The eighth bit completes the byte by itself, so no EndBits is needed here.
         for (int i = 0; i < 8; ++i) s.StoreBit(true);
       },
       {255}},
      {"a bit, then a char", [](CIOStorage& s) { s.StoreBit(true).Store('\x07'); }, {128, 7}},
      {"a bit, then an int", [](CIOStorage& s) { s.StoreBit(true).Store(1); }, {128, 1, 0, 0, 0}},
      {"a bit, then a text", [](CIOStorage& s) { s.StoreBit(true).StoreASCII("a"); }, {128, 'a'}},
      // A text writer completes pending bits even when it has nothing to write: the second bit
      // starts a byte of its own.
      {"a bit, an empty text, a bit",
       [](CIOStorage& s) { s.StoreBit(true).Store("").StoreBit(true); },
       {128, 128}},
      {"a bit, a null text, a bit",
       [](CIOStorage& s) {
         s.StoreBit(true).Store(static_cast<const char*>(nullptr)).StoreBit(true);
       },
       {128, 128}},
      {"a bit, a String without text, a bit",
       [](CIOStorage& s) { s.StoreBit(true).Store(VornCore::String()).StoreBit(true); },
       {128, 128}},
      {"a bit, an empty ASCII text, a bit",
       [](CIOStorage& s) { s.StoreBit(true).StoreASCII("").StoreBit(true); },
       {128, 128}},
      {"a bit, a null ASCII text, a bit",
       [](CIOStorage& s) {
         s.StoreBit(true).StoreASCII(static_cast<const char*>(nullptr)).StoreBit(true);
       },
       {128, 128}},
      {"1 in 1 bit", [](CIOStorage& s) { s.StoreBits(1, 1).EndBits(); }, {128}},
      {"258 in 16 bits is most significant first",
       [](CIOStorage& s) { s.StoreBits(258, 16); },
       {1, 2}},
      {"32 bits", [](CIOStorage& s) { s.StoreBits(0x89ABCDEF, 32); }, {0x89, 0xAB, 0xCD, 0xEF}},
      {"only the low count bits",
       [](CIOStorage& s) { s.StoreBits(0xFFFFFF0F, 4).EndBits(); },
       {0xF0}},
      {"count 0 stores nothing", [](CIOStorage& s) { s.StoreBits(0xFF, 0).EndBits(); }, {}},
      {"bits above 31 are zeros", [](CIOStorage& s) { s.StoreBits(1, 40); }, {0, 0, 0, 0, 1}},
      {"EndBits with nothing pending", [](CIOStorage& s) { s.EndBits().EndBits(); }, {}},
      {"12 bits over two bytes",
       [](CIOStorage& s) { s.StoreBits(0xABC, 12).EndBits(); },
       {0xAB, 0xC0}},
      {"a null block does not complete bits",
       [](CIOStorage& s) {
         // A null block differs from a null text here: the first bit stays pending and the second
         // joins it, giving 11000000 = 0xC0. Had the block completed the bits, the content would
         // be {128, 128}.
         s.StoreBit(true).Store(static_cast<const void*>(nullptr), 4).StoreBit(true);
         s.EndBits();
       },
       {0xC0}},
  });
}

// Asks GetSize and not Content, because Content also shows pending bits as a padded byte. Code
// that measures a block by its size must therefore call EndBits first.
TEST(CIOStorage, BitsAppearWhenTheirByteIsComplete) {
  CIOStorage s;
  for (int i = 0; i < 7; ++i) s.StoreBit(true);
  EXPECT_EQ(s.GetSize(), 0u) << "pending bits are not counted";
  s.StoreBit(true);
  EXPECT_EQ(s.GetSize(), 1u) << "the eighth bit appends the byte";
}

// A slow, obviously right bit packer beside the storage's: random fields of 1 to 32 bits.
TEST(CIOStorage, RandomBitFieldsMatchAReferencePackerAndReadBack) {
  std::mt19937 random(1234);
  std::vector<std::pair<unsigned, unsigned>> fields;
  std::vector<bool> bits;
  // A cell of 3 bytes is smaller than a 32-bit field, so fields have to run over the end of a
  // cell.
  CIOStorage s(3u);
  for (int i = 0; i < 2000; ++i) {
    unsigned count = 1 + random() % 32;
    unsigned value = static_cast<unsigned>(random());
    // Keeps only the bits that will be stored, since GetBits is compared with this value later:
    // for a count of 3 the mask is 7. A count of 32 is left out because shifting a 32-bit value by
    // 32 is undefined.
    if (count < 32) value &= (1u << count) - 1;
    fields.emplace_back(value, count);
    // Walks from the highest bit of the field to bit 0. The test comes before the decrement takes
    // effect in the body, so the unsigned index ends after 0 without wrapping into use.
    for (unsigned b = count; b-- > 0;) bits.push_back(((value >> b) & 1u) != 0);
    s.StoreBits(value, count);
  }
  s.EndBits();
  // Rounds up to whole bytes: 13 bits need (13 + 7) / 8 = 2. The unused bits at the end stay zero,
  // as EndBits pads them.
  Bytes expected((bits.size() + 7) / 8, 0);
  // Bit i belongs to byte i / 8, counted from the top: bit 10 goes to byte 1 under the mask 0x80
  // >> 2 = 0x20.
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i]) expected[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
  const Bytes content = Content(s);
  ASSERT_EQ(content, expected);

  // The fields carry no lengths, so they are read with the same counts in the same order. One
  // wrong field would shift those after it, so the loop stops at the first failure.
  CIOStorage reader;
  reader.LoadBuffer(content.data(), static_cast<unsigned>(content.size()));
  for (size_t i = 0; i < fields.size(); ++i)
    ASSERT_EQ(reader.GetBits(fields[i].second), fields[i].first) << "field " << i;
}

// PushAddress takes the place of the value stored last, so it must follow its placeholder
// directly. Pops run in the opposite order of the pushes: in the nested case the 1 goes to the
// second int and the 2 to the first.
TEST(CIOStorage, PushedAddressesArePatchedInnermostFirst) {
  CIOStorage s;
  s.Store(0);
  ASSERT_TRUE(s.PushAddress());
  s.Store(7);
  s.PopAddressAndStore(99);
  EXPECT_EQ(Content(s), (Bytes{99, 0, 0, 0, 7, 0, 0, 0}));

  CIOStorage nested;
  nested.Store(0);
  ASSERT_TRUE(nested.PushAddress());
  nested.Store(0);
  ASSERT_TRUE(nested.PushAddress());
  nested.Store('x');
  nested.PopAddressAndStore(1).PopAddressAndStore(2);
  EXPECT_EQ(Content(nested), (Bytes{2, 0, 0, 0, 1, 0, 0, 0, 'x'}));
}

// With an empty address stack the patch is dropped and the call still returns the storage, so the
// chain goes on.
TEST(CIOStorage, PopWithNothingPushedChangesNothing) {
  CIOStorage s;
  s.Store(5);
  s.PopAddressAndStore(99).PopAddressAndStore(1.0);
  EXPECT_EQ(Content(s), (Bytes{5, 0, 0, 0}));
}

// The type of the argument decides how many bytes a patch writes, so a patch must have the type of
// its placeholder. An unsigned long patch writes four bytes, like Store.
TEST(CIOStorage, PatchesHaveTheBinaryFormOfTheirType) {
  struct Case {
    const char* name;
    std::function<void(CIOStorage&)> placeholder;
    std::function<void(CIOStorage&)> patch;
    Bytes image;
  } cases[] = {
      {"bool",
       [](CIOStorage& s) { s.Store(false); },
       [](CIOStorage& s) { s.PopAddressAndStore(true); },
       {1}},
      {"char",
       [](CIOStorage& s) { s.Store('\0'); },
       [](CIOStorage& s) { s.PopAddressAndStore('z'); },
       {'z'}},
      {"unsigned char",
       [](CIOStorage& s) { s.Store(static_cast<unsigned char>(0)); },
       [](CIOStorage& s) { s.PopAddressAndStore(static_cast<unsigned char>(250)); },
       {250}},
      {"short",
       [](CIOStorage& s) { s.Store(static_cast<short>(0)); },
       [](CIOStorage& s) { s.PopAddressAndStore(static_cast<short>(-2)); },
       {254, 255}},
      {"unsigned short",
       [](CIOStorage& s) { s.Store(static_cast<unsigned short>(0)); },
       [](CIOStorage& s) { s.PopAddressAndStore(static_cast<unsigned short>(258)); },
       {2, 1}},
      {"int",
       [](CIOStorage& s) { s.Store(0); },
       [](CIOStorage& s) { s.PopAddressAndStore(-2); },
       {254, 255, 255, 255}},
      {"unsigned int",
       [](CIOStorage& s) { s.Store(0u); },
       [](CIOStorage& s) { s.PopAddressAndStore(0x01020304u); },
       {4, 3, 2, 1}},
      {"long",
       [](CIOStorage& s) { s.Store(0L); },
       [](CIOStorage& s) { s.PopAddressAndStore(-3L); },
       {253, 255, 255, 255}},
      {"unsigned long",
       [](CIOStorage& s) { s.Store(0UL); },
       [](CIOStorage& s) { s.PopAddressAndStore(static_cast<unsigned long>(0x1FFFFFFFFULL)); },
       {255, 255, 255, 255}},
      {"float",
       [](CIOStorage& s) { s.Store(0.0f); },
       [](CIOStorage& s) { s.PopAddressAndStore(1.0f); },
       {0, 0, 128, 63}},
      {"double",
       [](CIOStorage& s) { s.Store(0.0); },
       [](CIOStorage& s) { s.PopAddressAndStore(1.0); },
       {0, 0, 0, 0, 0, 0, 240, 63}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CIOStorage s;
    // The marks on both sides show a patch that starts too early or writes too much. The first one
    // also puts the value at offset 1, so wide types are patched at an odd offset.
    s.Store('<');
    c.placeholder(s);
    // Without a pushed address the patch would do nothing, and the comparison below would then
    // fail for a misleading reason.
    ASSERT_TRUE(s.PushAddress());
    s.Store('>');
    c.patch(s);
    EXPECT_EQ(Content(s), Concat({{'<'}, c.image, {'>'}}));
  }
}

TEST(CIOStorage, AddressesStayValidWhileTheStorageGrows) {
  CIOStorage s(8u);
  s.Store(0);
  ASSERT_TRUE(s.PushAddress());
  // Taken after the placeholder, so the difference counts only the data: 1000 ints of 4 bytes are
  // 4000.
  const unsigned before = s.GetSize();
  for (int i = 0; i < 1000; ++i) s.Store(i); // chains several cells after the first
  const unsigned blockSize = s.GetSize() - before;
  s.PopAddressAndStore(blockSize);
  CIOStorage copy(s);
  copy.Reset(0);
  EXPECT_EQ(copy.GetDword(), 4000u);
  EXPECT_EQ(copy.GetInt(), 0);
}

// A text leaves the address at its last byte, not its first, so the one-byte patch replaces the
// 'c'. A text therefore cannot serve as a placeholder that is patched from its start.
TEST(CIOStorage, AfterATextTheAddressIsItsLastByte) {
  CIOStorage s;
  s.Store("abc");
  ASSERT_TRUE(s.PushAddress());
  s.Store('d');
  s.PopAddressAndStore('Z');
  EXPECT_EQ(Content(s), TextBytes("abZd"));
}

TEST(CIOStorage, AddressStackHolds32768Entries) {
  CIOStorage s;
  s.Store(0);
  for (int i = 0; i < 32768; ++i) ASSERT_TRUE(s.PushAddress()) << "push " << i;
  EXPECT_FALSE(s.PushAddress()) << "a 16-bit count cannot double past 32768";
  // All entries hold the same address, so the last pop decides the first byte. If one entry had
  // been lost, that pop would find nothing and the byte would stay 1 instead of 9.
  for (int i = 0; i < 32767; ++i) s.PopAddressAndStore(static_cast<unsigned char>(1));
  s.PopAddressAndStore(static_cast<unsigned char>(9));
  EXPECT_EQ(Content(s), (Bytes{9, 0, 0, 0})) << "all 32768 entries were kept";
}

// A patch wider than the value it was pushed for must not write past the end of its cell.
TEST(CIOStorage, PatchRunningPastItsCellIsNotWritten) {
  const Bytes bytes{1, 2, 3, 4};
  CIOStorage s;
  s.LoadBuffer(bytes.data(), 4);
  // Readers set the address too: after four GetByte calls it is the last byte read, which has no
  // room after it in the cell.
  for (int i = 0; i < 4; ++i) s.GetByte();
  ASSERT_TRUE(s.PushAddress()); // the last byte of the cell
  // An int needs four bytes and only one is left, so the whole patch is dropped, not written in
  // part.
  s.PopAddressAndStore(0x7F7F7F7F);
  ASSERT_TRUE(s.PushAddress());
  s.PopAddressAndStore('x'); // one byte still fits
  s.Reset(0);
  // The bytes are 1, 2, 3 and 'x' (0x78), read least significant first. A 7F among them would mean
  // that part of the int was written.
  EXPECT_EQ(s.GetDword(), 0x78030201u);
}

TEST(CIOStorage, StoringAStorageAppendsItsContent) {
  // The int fills the 4-byte cell, so the 'b' lies in a second cell and storing this storage has
  // to take both.
  CIOStorage other(4u);
  other.Store(1).Store('b');
  ASSERT_TRUE(other.PushAddress());
  CIOStorage s;
  s.Store('a').Store(&other);
  EXPECT_EQ(Content(s), (Bytes{'a', 1, 0, 0, 0, 'b'}));
  // The address pushed before the storing no longer reaches the content, so the 'b' stays. Patch a
  // storage before storing it in another one.
  other.PopAddressAndStore('X');
  EXPECT_EQ(Content(other), (Bytes{1, 0, 0, 0, 'b'})) << "storing it collapsed the other storage";

  // The content as it was before the call is appended once, so 6 bytes become 12.
  s.Store(&s);
  EXPECT_EQ(Content(s), (Bytes{'a', 1, 0, 0, 0, 'b', 'a', 1, 0, 0, 0, 'b'}))
      << "a storage may store itself";

  CIOStorage empty;
  CIOStorage target;
  // The two bits share one byte, 11000000 = 0xC0, unlike around an empty text, which would
  // complete the first bit.
  target.StoreBit(true).Store(&empty).Store(static_cast<CIOStorage*>(nullptr)).StoreBit(true);
  EXPECT_EQ(Content(target), (Bytes{0xC0})) << "nothing to store completes no bits";

  CIOStorage bits;
  bits.Store('c').StoreBits(3, 2);
  CIOStorage holder;
  holder.Store(&bits);
  EXPECT_EQ(Content(holder), (Bytes{'c', 0xC0})) << "the other's pending bits are stored too";
}

// A text that fits the current cell is copied in place (short ones word by word), one that does
// not runs on into a new cell: around that boundary, and for every length the short copies treat
// apart, the content, the cells' use and the address PushAddress takes (the text's last byte; an
// empty text leaves it at the previous value) are the same either way.
TEST(CIOStorage, TextsAroundTheEndOfTheCell) {
  constexpr unsigned kCell = 20;
  for (unsigned used = 0; used <= kCell; ++used) {
    for (std::size_t length = 0; length <= kCell + 4; ++length) {
      SCOPED_TRACE("used " + std::to_string(used) + " length " + std::to_string(length));
      CIOStorage s(kCell);
      Bytes before(used, '.');
      // With nothing in use the storage is left untouched, so that case tests a text as the very
      // first write.
      if (used != 0) s.Store(before.data(), used);
      std::string text;
      // The letters run from 'a' to at most 'x' without repeating, so a piece copied twice or to
      // the wrong place changes the content.
      for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i);
      s.Store(text.c_str());
      EXPECT_EQ(s.GetSize(), used + length);
      // A text fills the rest of its cell first: with 18 bytes used, a text of 5 puts 2 there and
      // 3 in the next cell. With 20 used and a length of 24, the new cell holds all 24, so it can
      // be larger than kCell.
      EXPECT_EQ(s.GetCellUsedSize(), used + length <= kCell ? used + length : used + length - kCell)
          << "what does not fit goes to the next cell";
      if (used + length == 0) continue; // nothing written: the address is the cell's start
      ASSERT_TRUE(s.PushAddress());
      s.PopAddressAndStore('#');
      Bytes expected = Concat({before, TextBytes(text)});
      // The mark replaces the last byte of the text or, when the text is empty, the last dot of
      // the block stored before it.
      expected.back() = '#';
      EXPECT_EQ(Content(s), expected);
    }
  }
}
