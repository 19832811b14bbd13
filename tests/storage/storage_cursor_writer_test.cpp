// CStorageWriter against the storage's own writers: random mixes of every overload, bulk stores,
// bits, texts that run on into new cells and back-patching, into storages with small first cells
// so that values cross many cell boundaries, with the writer handing its state back and the
// storage written directly in between. The images, sizes and cells must be the same.
#include "storage/storage_bytes.h"

#include <VornCore/log.h>
#include <VornCore/storage.h>
#include <VornCore/storage_writer.h>
#include <VornCore/string.h>
#include <VornCore/unique_id.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

using VornCore::CIOStorage;
using VornCore::CQuat;
using VornCore::CStorageWriter;
using VornCore::CUV;
using VornCore::CVector2;
using VornCore::CVector3;
using VornCore::CVector4;
using VornTest::Bytes;

namespace {

// RandomStep casts rng() % kOpCount to an Op, so the values must run from 0 without gaps and
// kOpCount must stay last. A new operation needs its own case in Do. Without one the step does
// nothing on both sides and the comparison passes without having tested anything.
enum Op {
  kBool,
  kChar,
  kSignedChar,
  kUnsignedChar,
  kShort,
  kUnsignedShort,
  kInt,
  kUnsignedInt,
  kFloat,
  kDouble,
  kLongLong,
  kUnsignedLongLong,
  kLong,
  kUnsignedLong,
  kVector2,
  kUV,
  kVector3,
  kVector4,
  kQuat,
  kUniqueID,
  kText,
  kTextView,
  kString,
  kBlock,
  kOther,
  kASCII,
  kBit,
  kBits,
  kEndBits,
  kPush,
  kPop,
  kBytes,
  kWords,
  kShorts,
  kInts,
  kDwords,
  kFloats,
  kDoubles,
  kLongLongs,
  kQwords,
  kVector2s,
  kUVs,
  kVector3s,
  kVector4s,
  kQuats,
  kOpCount
};

struct Step {
  Op op;
  // 64 random bits that Do cuts down to the type it stores. Their low bit or their remainder by 3
  // also picks the variant of some operations.
  uint64_t value;
  // The number of values for the bulk stores, of bits for kBits and of bytes for kBlock.
  unsigned count;
  std::string text; // may hold zero bytes (for the view and the block)
};

// Takes the low 32 bits as a signed number, so the result is finite whatever v is, never a NaN. 20
// gives 2.5 and 0xFFFFFFFF gives -0.125.
float FloatOf(uint64_t v) { return static_cast<float>(static_cast<int32_t>(v)) / 8.0f; }

// The bulk stores of CStorageWriter; on a CIOStorage the same number of single stores.
template <class T, class Writer, class Bulk>
void StoreMany(Writer& w, const std::vector<T>& values, Bulk bulk) {
  // The branch not taken is not instantiated, so the generic lambdas from Do are never compiled
  // for a CIOStorage and their bulk calls need to exist only on the writer.
  if constexpr (std::is_same<Writer, CIOStorage>::value) {
    for (const T& v : values) w.Store(v);
    (void)bulk;
  } else {
    // A count of 0 gets here too, with a data() that may be null.
    bulk(w, values.data(), static_cast<unsigned>(values.size()));
  }
}

// The values depend on the step alone, so the separate calls for the two storages give the same
// list.
template <class T> std::vector<T> Values(const Step& s) {
  std::vector<T> values;
  for (unsigned i = 0; i < s.count; ++i) {
    // Wraps modulo 2^64. A value of 5 gives 5, 11, 17, so a skipped or repeated element changes
    // the bytes.
    uint64_t v = s.value * (i + 1) + i;
    if constexpr (std::is_floating_point<T>::value)
      values.push_back(static_cast<T>(FloatOf(v)));
    else if constexpr (std::is_integral<T>::value)
      values.push_back(static_cast<T>(v));
    else
      values.push_back(T());
  }
  // Replaces the default vectors made above. A value of 8 gives x = 1.0, 1.125, 1.25, and the
  // fixed y and z differ from each other, so swapped components would show.
  if constexpr (std::is_same<T, CVector3>::value)
    for (unsigned i = 0; i < s.count; ++i) values[i] = CVector3(FloatOf(s.value + i), 1.5f, -2.f);
  return values;
}

// Does the step on w, a CIOStorage or a CStorageWriter; other is a small storage of its own.
template <class Writer> bool Do(Writer& w, const Step& s, CIOStorage& other) {
  const uint64_t v = s.value;
  switch (s.op) {
  case kBool:
    w.Store((v & 1) != 0);
    break;
  case kChar:
    w.Store(static_cast<char>(v));
    break;
  case kSignedChar:
    w.Store(static_cast<signed char>(v));
    break;
  case kUnsignedChar:
    w.Store(static_cast<unsigned char>(v));
    break;
  case kShort:
    w.Store(static_cast<short>(v));
    break;
  case kUnsignedShort:
    w.Store(static_cast<unsigned short>(v));
    break;
  case kInt:
    w.Store(static_cast<int>(v));
    break;
  case kUnsignedInt:
    w.Store(static_cast<unsigned int>(v));
    break;
  case kFloat:
    w.Store(FloatOf(v));
    break;
  case kDouble:
    // Dividing by 3 mostly leaves a fraction that a float cannot hold, so passing the value
    // through a float on the way would change the stored bytes.
    w.Store(static_cast<double>(FloatOf(v)) / 3.0);
    break;
  case kLongLong:
    w.Store(static_cast<long long>(v));
    break;
  case kUnsignedLongLong:
    w.Store(static_cast<unsigned long long>(v));
    break;
  // Where long has 64 bits, about half of these do not fit 4 bytes and are reported.
  case kLong:
    // An odd v is first cut to 32 bits and sign-extended, so it fits; an even v keeps its upper
    // half where long has room for it.
    w.Store((v & 1) != 0 ? static_cast<long>(static_cast<int32_t>(v)) : static_cast<long>(v));
    break;
  case kUnsignedLong:
    w.Store((v & 1) != 0 ? static_cast<unsigned long>(static_cast<uint32_t>(v))
                         : static_cast<unsigned long>(v));
    break;
  case kVector2:
    w.Store(CVector2(FloatOf(v), 2.f));
    break;
  case kUV:
    w.Store(CUV(0.25f, FloatOf(v)));
    break;
  case kVector3:
    w.Store(CVector3(FloatOf(v), -1.f, 3.f));
    break;
  case kVector4:
    w.Store(CVector4(1.f, FloatOf(v), 2.f, 3.f));
    break;
  case kQuat:
    w.Store(CQuat(0.f, 0.5f, FloatOf(v), 1.f));
    break;
  case kUniqueID: {
    VornCore::UniqueID id;
    // The counter is taken from bit 13 upwards, so its low bytes differ from those of the first
    // argument and mixing up the two fields would show.
    id.Set(static_cast<int64_t>(v), static_cast<uint32_t>(v >> 13));
    w.Store(id);
    break;
  }
  case kText:
    w.Store(s.text.c_str());
    break;
  case kTextView:
    w.Store(std::string_view(s.text));
    break;
  case kString:
    w.Store(VornCore::String(s.text.c_str()));
    break;
  case kBlock:
    // RandomStep sets count to the length of the text, so the null pointer comes only with a count
    // of 0.
    w.Store(s.text.empty() ? nullptr : s.text.data(), s.count);
    break;
  case kOther:
    w.Store(&other);
    break;
  case kASCII:
    // One form each for a single number, a plain text and a format with arguments. A v of 8 leaves
    // remainder 2 and formats as "8--3".
    if (v % 3 == 0)
      w.StoreASCII(static_cast<int>(v));
    else if (v % 3 == 1)
      w.StoreASCII("a\nb");
    else
      w.StoreASCII("%u-%d", static_cast<unsigned>(v), -3);
    break;
  case kBit:
    w.StoreBit((v & 1) != 0);
    break;
  case kBits:
    // v usually has bits set above the count, so both sides must also treat those surplus bits
    // alike.
    w.StoreBits(static_cast<unsigned>(v), s.count);
    break;
  case kEndBits:
    w.EndBits();
    break;
  case kPush:
    // The one step with an answer of its own; the others return true on both sides.
    return w.PushAddress();
  case kPop:
    // Patches of 4, 8 and 1 bytes. The script does not pair pops with pushes or match the patch to
    // the size of the value before it, so both sides must agree in those cases too.
    if (v % 3 == 0)
      w.PopAddressAndStore(static_cast<int>(v));
    else if (v % 3 == 1)
      w.PopAddressAndStore(static_cast<double>(FloatOf(v)));
    else
      w.PopAddressAndStore(static_cast<unsigned char>(v));
    break;
  case kBytes:
    StoreMany(w, Values<unsigned char>(s),
              [](auto& x, const unsigned char* p, unsigned c) { x.StoreBytes(p, c); });
    break;
  case kWords:
    StoreMany(w, Values<unsigned short>(s),
              [](auto& x, const unsigned short* p, unsigned c) { x.StoreWords(p, c); });
    break;
  case kShorts:
    StoreMany(w, Values<short>(s),
              [](auto& x, const short* p, unsigned c) { x.StoreShorts(p, c); });
    break;
  case kInts:
    StoreMany(w, Values<int>(s), [](auto& x, const int* p, unsigned c) { x.StoreInts(p, c); });
    break;
  case kDwords:
    StoreMany(w, Values<unsigned>(s),
              [](auto& x, const unsigned* p, unsigned c) { x.StoreDwords(p, c); });
    break;
  case kFloats:
    StoreMany(w, Values<float>(s),
              [](auto& x, const float* p, unsigned c) { x.StoreFloats(p, c); });
    break;
  case kDoubles:
    StoreMany(w, Values<double>(s),
              [](auto& x, const double* p, unsigned c) { x.StoreDoubles(p, c); });
    break;
  case kLongLongs:
    StoreMany(w, Values<long long>(s),
              [](auto& x, const long long* p, unsigned c) { x.StoreLongLongs(p, c); });
    break;
  case kQwords:
    StoreMany(w, Values<unsigned long long>(s),
              [](auto& x, const unsigned long long* p, unsigned c) { x.StoreQwords(p, c); });
    break;
  case kVector2s:
    StoreMany(w, Values<CVector2>(s),
              [](auto& x, const CVector2* p, unsigned c) { x.StoreVector2s(p, c); });
    break;
  case kUVs:
    StoreMany(w, Values<CUV>(s), [](auto& x, const CUV* p, unsigned c) { x.StoreUVs(p, c); });
    break;
  case kVector3s:
    StoreMany(w, Values<CVector3>(s),
              [](auto& x, const CVector3* p, unsigned c) { x.StoreVector3s(p, c); });
    break;
  case kVector4s:
    StoreMany(w, Values<CVector4>(s),
              [](auto& x, const CVector4* p, unsigned c) { x.StoreVector4s(p, c); });
    break;
  case kQuats:
    StoreMany(w, Values<CQuat>(s), [](auto& x, const CQuat* p, unsigned c) { x.StoreQuats(p, c); });
    break;
  case kOpCount:
    break;
  }
  return true;
}

Step RandomStep(std::mt19937& rng) {
  // The generator gives 32 bits a call, so two calls fill the value. The first is widened before
  // the shift, which would otherwise lose it.
  Step s{static_cast<Op>(rng() % kOpCount), (uint64_t{rng()} << 32) | rng(), 0, {}};
  switch (s.op) {
  case kText:
  case kString:
  case kTextView:
  case kBlock: {
    // Up to 40 characters: longer than the small cells, so that texts run on.
    const unsigned length = rng() % 41;
    for (unsigned i = 0; i < length; ++i) s.text.push_back(static_cast<char>('a' + rng() % 26));
    // Only the view and the block may hold a zero byte, since the other two pass through c_str()
    // and would end there. The length test comes before rng() % length, which must not divide by
    // 0.
    if (s.op != kText && s.op != kString && length != 0 && rng() % 2 == 0)
      s.text[rng() % length] = '\0';
    s.count = length;
    break;
  }
  case kBits:
    // 0 to 32 bits, both ends included.
    s.count = rng() % 33;
    break;
  default:
    s.count = rng() % 9;
    break;
  }
  return s;
}

} // namespace

TEST(CStorageWriter, WritesTheBytesTheStorageWrites) {
  // The longs cut to 32 bits are logged; their boxes would only fill the test's output.
  const bool boxes = VornCore::IsEnabledMessageBoxOnCriticalLog();
  VornCore::DisableMessageBoxOnCriticalLog();
  // The fixed seed repeats the same scripts on each run, so the round and step in a failure
  // message can be found again.
  std::mt19937 rng(28);
  for (int round = 0; round < 300; ++round) {
    // First cells of 0 to 24 bytes: most values meet a cell boundary somewhere.
    const unsigned firstCell = rng() % 25;
    CIOStorage expected(firstCell), actual(firstCell);
    CIOStorage otherExpected, otherActual;
    // Four bytes and one bit without EndBits, so kOther also stores a storage whose last bits are
    // still pending. Each side has its own copy, filled alike.
    otherExpected.Store(0x01020304).StoreBit(true);
    otherActual.Store(0x01020304).StoreBit(true);
    auto writer = std::make_unique<CStorageWriter>(actual);
    const int steps = static_cast<int>(rng() % 60);
    for (int i = 0; i < steps; ++i) {
      const Step step = RandomStep(rng);
      const bool want = Do(expected, step, otherExpected);
      bool got;
      switch (rng() % 8) {
      case 0:
        // Back to the storage for a step, then a new writer.
        writer.reset();
        got = Do(actual, step, otherActual);
        writer = std::make_unique<CStorageWriter>(actual);
        break;
      case 1:
        got = Do(*writer, step, otherActual);
        // Brings the storage up to date while the writer lives on, so actual can be asked for its
        // size here and the same writer serves the next steps.
        writer->Commit();
        ASSERT_EQ(expected.GetSize(), actual.GetSize()) << "round " << round << " step " << i;
        break;
      default:
        got = Do(*writer, step, otherActual);
        // Nothing has been handed back at this point, so the sizes are asked of the writer and not
        // of actual.
        ASSERT_EQ(expected.GetSize(), writer->GetSize()) << "round " << round << " step " << i;
        ASSERT_EQ(expected.GetCellUsedSize(), writer->GetCellUsedSize());
        ASSERT_EQ(expected.GetCellRemainingSize(), writer->GetCellRemainingSize());
      }
      ASSERT_EQ(want, got);
    }
    writer.reset();
    // The position PushAddress remembers, and pending bits, are part of the state handed back.
    ASSERT_EQ(expected.PushAddress(), actual.PushAddress());
    // The marker lands at the remembered position, so a difference in that position shows up when
    // the contents are compared below.
    expected.PopAddressAndStore(static_cast<unsigned char>(0xEE));
    actual.PopAddressAndStore(static_cast<unsigned char>(0xEE));
    ASSERT_EQ(expected.GetCellMaxSize(), actual.GetCellMaxSize()) << "round " << round;
    ASSERT_EQ(VornTest::Content(expected), VornTest::Content(actual)) << "round " << round;
    ASSERT_EQ(expected.HasTruncatedLong(), actual.HasTruncatedLong()) << "round " << round;
  }
  // Turned back on only if it was on when the test began.
  if (boxes) VornCore::EnableMessageBoxOnCriticalLog();
}

TEST(CStorageWriter, PatchesPlaceholdersAcrossCells) {
  // A placeholder in the first cell patched after the writer has filled several more.
  CIOStorage s(8);
  {
    CStorageWriter w(s);
    w.Store(0);
    // Pushed right after the placeholder, so the int just stored is what the later pop overwrites.
    EXPECT_TRUE(w.PushAddress());
    const unsigned start = w.GetSize();
    for (int i = 0; i < 20; ++i) w.Store(static_cast<short>(i));
    // 20 shorts are 40 bytes, so the size has grown from 4 to 44 and the patch is 40. The
    // remembered position must still point into the first cell, although the writer has long moved
    // on.
    w.PopAddressAndStore(static_cast<int>(w.GetSize() - start));
  }
  CIOStorage in;
  // Read only after the block above has ended, when the writer has handed its state back to s.
  const Bytes bytes = VornTest::Content(s);
  in.LoadBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
  EXPECT_EQ(in.GetInt(), 40);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(in.GetWord(), i);
  // The int and the 20 shorts use up all 44 bytes, so the patch has added none and overwritten no
  // short.
  EXPECT_FALSE(in.HasOverrun());
}
