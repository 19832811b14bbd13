// The compiler-specific forms of the public headers give the same values in every form: this
// program is built once as the compiler's own build and once with VORN_PORTABLE_FALLBACK, and both
// are checked against the same independent computations. It includes every public header, so the
// plain forms must compile with all of them.
#include <VornCore/VornCore.h>
#include <VornCore/portability.h>
#include <VornCore/printf_format.h>
#include <VornImport/VornImport.h>
#include <VornPCB/VornPCB.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

// The cases carry the form's name, the two programs' cases being tests of their own.
#if defined(VORN_PORTABLE_FALLBACK)
#if defined(VORN_POINT_LANES)
#error "the plain build has no inline lanes"
#endif
#define FORMS PlainForms
#else
#define FORMS NativeForms
#endif

namespace {

using namespace VornCore;

template <class U> U ReversedBytes(U v) {
  unsigned char bytes[sizeof v];
  std::memcpy(bytes, &v, sizeof v);
  for (std::size_t i = 0; i < sizeof v / 2; ++i) std::swap(bytes[i], bytes[sizeof v - 1 - i]);
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

TEST(FORMS, ByteSwapsReverseTheBytes) {
  std::mt19937_64 random(25);
  for (uint64_t v : {uint64_t{0}, uint64_t{0x0102030405060708}, ~uint64_t{0},
                     uint64_t{0x8000000000000001}, random(), random(), random()}) {
    const auto narrow = static_cast<uint32_t>(v);
    EXPECT_EQ(detail::ByteSwap32(narrow), ReversedBytes(narrow)) << std::hex << narrow;
    EXPECT_EQ(detail::ByteSwap64(v), ReversedBytes(v)) << std::hex << v;
  }
}

TEST(FORMS, StoredImagesAreLittleEndian) {
  unsigned char image[8];
  detail::PutLittle(image, uint32_t{0x04030201});
  EXPECT_EQ(0, std::memcmp(image, "\x01\x02\x03\x04", 4));
  EXPECT_EQ(detail::GetLittle<uint32_t>(image), 0x04030201u);
  detail::PutLittle(image, uint64_t{0x0807060504030201});
  EXPECT_EQ(0, std::memcmp(image, "\x01\x02\x03\x04\x05\x06\x07\x08", 8));
  EXPECT_EQ(detail::GetLittle<uint64_t>(image), uint64_t{0x0807060504030201});
}

// One float operation done in double and rounded to float: double has more than twice float's
// precision, so that gives the float operation's own result, whether or not the compiler fuses.
float Mul(float a, float b) { return static_cast<float>(static_cast<double>(a) * b); }
float Add(float a, float b) { return static_cast<float>(static_cast<double>(a) + b); }

uint32_t Bits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

TEST(FORMS, PointProductsRoundEveryOperation) {
  std::mt19937 random(4);
  std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
  for (int round = 0; round < 200; ++round) {
    CMatrix4 m;
    for (float& e : m.m) e = value(random);
    const CVector4 v(value(random), value(random), value(random), value(random));
    const CVector3 p(v.x, v.y, v.z);
    const CVector4 vm = m * v;
    const CVector3 pm = m * p;
    for (int r = 0; r < 4; ++r) {
      // Column c of the matrix is m.m[4c .. 4c + 3], weighted by coordinate c.
      const float xyz = Add(Add(Mul(m.m[r], v.x), Mul(m.m[4 + r], v.y)), Mul(m.m[8 + r], v.z));
      const float vector = Add(xyz, Mul(m.m[12 + r], v.w));
      EXPECT_EQ(Bits((&vm.x)[r]), Bits(vector)) << "row " << r;
      if (r < 3) {
        EXPECT_EQ(Bits((&pm.x)[r]), Bits(Add(xyz, m.m[12 + r]))) << "row " << r;
      }
    }
  }
}

TEST(FORMS, UnlikelyKeepsTheCondition) {
  volatile int zero = 0;
  EXPECT_TRUE(VORN_UNLIKELY(zero == 0));
  EXPECT_FALSE(VORN_UNLIKELY(zero != 0));
  EXPECT_TRUE(VORN_UNLIKELY(zero + 7));
}

int Format(char* out, std::size_t size, const char* format, ...) VORN_PRINTF_FORMAT(3, 4);
int Format(char* out, std::size_t size, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int n = std::vsnprintf(out, size, format, arguments);
  va_end(arguments);
  return n;
}

TEST(FORMS, FormattedFunctionsStillFormat) {
  char text[16];
  EXPECT_EQ(Format(text, sizeof text, "%d-%s", 25, "x"), 4);
  EXPECT_STREQ(text, "25-x");
}

} // namespace
