// CIOStorage readers: values, in-place references, texts, identifiers, bits, reads past the end
// and the marker search.
#include "storage/storage_bytes.h"

#include <VornCore/storage.h>
#include <VornCore/unique_id.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>

using VornCore::CIOStorage;
using VornCore::CQuat;
using VornCore::CUV;
using VornCore::CVector2;
using VornCore::CVector3;
using VornCore::CVector4;
using VornTest::Bytes;
using VornTest::Concat;
using VornTest::Little;

namespace {

// A storage loaded with bytes, ready for reading from its start.
struct Loaded {
  // LoadBuffer takes a pointer and a byte count, so zero bytes inside the data are kept and an
  // empty vector gives a storage with nothing to read.
  explicit Loaded(const Bytes& bytes) {
    storage.LoadBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
  }
  CIOStorage storage;
};

// An address is a multiple of 4 exactly when its two low bits are clear, so 0x1004 passes and
// 0x1006 does not.
bool IsAligned4(const void* p) { return (reinterpret_cast<std::uintptr_t>(p) & 3u) == 0; }

// Whether the stored bytes are this host's own images of the values (they are little-endian).
constexpr bool kLittleEndianHost = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

} // namespace

TEST(CIOStorage, ValueReaders) {
  // The groups follow the order of the reads below. Bytes are lowest first: CD AB is 0xABCD and FE
  // FF FF FF is -2. The float group is 0xC0200000: sign set, exponent 1, fraction 1.25, hence
  // -2.5.
  Loaded in(Concat({{200},
                    {0xCD, 0xAB},
                    {254, 255, 255, 255},
                    {0x78, 0x56, 0x34, 0x12},
                    {254, 255, 255, 255},
                    {0, 0, 0x20, 0xC0},
                    {1, 0}}));
  CIOStorage& s = in.storage;
  EXPECT_EQ(s.GetByte(), 200);
  EXPECT_EQ(s.GetWord(), 0xABCD);
  EXPECT_EQ(s.GetInt(), -2);
  EXPECT_EQ(s.GetDword(), 0x12345678u);
  EXPECT_EQ(s.GetLong(), -2L) << "GetLong reads 4 bytes and sign-extends";
  EXPECT_EQ(s.GetFloat(), -2.5f);
  EXPECT_EQ(s.GetByte(), 1) << "a stored bool reads back as the byte 1";
  // GetSize counts up to the cursor, not to the end of what was loaded: 1+2+4+4+4+4+1 = 20, while
  // the buffer holds 21 bytes and the last zero is still unread.
  EXPECT_EQ(s.GetSize(), 20u);
}

TEST(CIOStorage, WrittenValuesReadBackFromACopy) {
  // The values below take 80 bytes, so writing runs well past this 16-byte first cell. The reads
  // then go through a copy, where they can run straight on from offset 0.
  CIOStorage s(16u);
  s.Store(true).Store('q').Store(static_cast<unsigned short>(65000)).Store(-123456).Store(7u);
  s.Store(-9L).Store(3.5f).Store(CVector2(1, 2)).Store(CUV(3, 4)).Store(CVector3(5, 6, 7));
  s.Store(CVector4(8, 9, 10, 11)).Store(CQuat(0, 0, 0, 1));
  CIOStorage copy(s);
  copy.Reset(0);
  EXPECT_EQ(copy.GetByte(), 1);
  EXPECT_EQ(copy.GetByte(), 'q');
  EXPECT_EQ(copy.GetWord(), 65000);
  EXPECT_EQ(copy.GetInt(), -123456);
  EXPECT_EQ(copy.GetDword(), 7u);
  // A long takes 4 bytes in the storage whatever its size on the host, so a negative value is
  // needed to show that the sign survives widening.
  EXPECT_EQ(copy.GetLong(), -9L);
  EXPECT_EQ(copy.GetFloat(), 3.5f);
  EXPECT_TRUE(copy.GetVector2() == CVector2(1, 2));
  const CUV& uv = copy.GetUV();
  EXPECT_EQ(uv.u, 3);
  EXPECT_EQ(uv.v, 4);
  EXPECT_TRUE(copy.GetVector3() == CVector3(5, 6, 7));
  EXPECT_TRUE(copy.GetVector4() == CVector4(8, 9, 10, 11));
  // Four different roles, two checks: w is the last constructor argument and x the first, so a
  // reader that put w in front would fail here.
  const CQuat& q = copy.GetQuat();
  EXPECT_EQ(q.w, 1);
  EXPECT_EQ(q.x, 0);
  // Nothing left over means that the readers consumed exactly what the writers produced, and that
  // the copy holds it in a single cell.
  EXPECT_EQ(copy.GetCellRemainingSize(), 0u);
}

// Values are packed without alignment: every reader must work at every offset, and a reference
// must name a properly aligned object (UBSan checks the alignment of each access).
TEST(CIOStorage, InPlaceReadersAtEveryOffset) {
  // Every value here is a multiple of 4 bytes long, so one offset misaligns them all alike. With
  // offset 1 they start at 1, 9, 17, 29 and 45, and the float at 61. Eight offsets go through each
  // remainder modulo 4 twice.
  for (unsigned offset = 0; offset < 8; ++offset) {
    SCOPED_TRACE(offset);
    CIOStorage s;
    for (unsigned i = 0; i < offset; ++i) s.Store('-');
    s.Store(CVector2(1, 2)).Store(CUV(3, 4)).Store(CVector3(5, 6, 7)).Store(CVector4(8, 9, 10, 11));
    s.Store(CQuat(12, 13, 14, 15)).Store(-1.5f);
    CIOStorage copy(s);
    // Skips the filler characters, so the first read starts at exactly the offset under test.
    copy.Reset(offset);
    const CVector2& v2 = copy.GetVector2();
    const CUV& uv = copy.GetUV();
    const CVector3& v3 = copy.GetVector3();
    const CVector4& v4 = copy.GetVector4();
    const CQuat& q = copy.GetQuat();
    // Addresses are checked before any value is compared, since reading through a misaligned
    // reference would already be undefined behaviour.
    for (const void* p : {static_cast<const void*>(&v2), static_cast<const void*>(&uv),
                          static_cast<const void*>(&v3), static_cast<const void*>(&v4),
                          static_cast<const void*>(&q)})
      EXPECT_TRUE(IsAligned4(p));
    // All references are read only now: none of them was overwritten by a later read.
    EXPECT_TRUE(v2 == CVector2(1, 2));
    EXPECT_EQ(uv.u, 3);
    EXPECT_EQ(uv.v, 4);
    EXPECT_TRUE(v3 == CVector3(5, 6, 7));
    EXPECT_TRUE(v4 == CVector4(8, 9, 10, 11));
    EXPECT_EQ(q.x, 12);
    EXPECT_EQ(q.w, 15);
    // The float comes last to show that the five reads before it moved the cursor by the stored
    // sizes, whether or not a value was returned in place.
    EXPECT_EQ(copy.GetFloat(), -1.5f);
  }
}

TEST(CIOStorage, TwoReadsInOneExpressionAreDistinct) {
  CIOStorage s;
  // The leading character puts the vectors at offsets 1 and 13. Neither is 4-aligned, so neither
  // can be returned in place and each needs storage of its own.
  s.Store('x').Store(CVector3(1, 2, 3)).Store(CVector3(4, 5, 6));
  CIOStorage copy(s);
  copy.Reset(1);
  const CVector3& a = copy.GetVector3();
  const CVector3& b = copy.GetVector3();
  // With one shared scratch object both references would name it, and a would show 4, 5, 6 after
  // the second read.
  EXPECT_NE(&a, &b);
  EXPECT_TRUE(a == CVector3(1, 2, 3));
  EXPECT_TRUE(b == CVector3(4, 5, 6));
}

TEST(CIOStorage, AlignedReferencesLieInTheCellAndSeePatches) {
  CIOStorage s;
  s.Store(CVector3(1, 2, 3)).Store(7);
  CIOStorage copy(s);
  copy.Reset(0);
  // Taken before the read, because GetVector3 moves the cursor past the 12 bytes it returns.
  const void* cursor = copy.GetAddress();
  const CVector3& v = copy.GetVector3();
  EXPECT_TRUE(v == CVector3(1, 2, 3));
  // The address pushed is the start of the value just read, here offset 0, not the cursor at 12.
  // The float stored next therefore replaces x and leaves y and z as they were.
  ASSERT_TRUE(copy.PushAddress());
  copy.PopAddressAndStore(9.0f);
  if (kLittleEndianHost) {
    EXPECT_EQ(static_cast<const void*>(&v), cursor) << "a 4-aligned value is returned in place";
    EXPECT_EQ(v.x, 9.0f) << "an in-place reference shows a patch over its bytes";
  } else {
    // The stored little-endian bytes are not this host's floats: even an aligned value is read
    // into the side copy, which does not follow the patch.
    EXPECT_NE(static_cast<const void*>(&v), cursor) << "a big-endian host reads into a copy";
    EXPECT_EQ(v.x, 1.0f) << "the copy keeps the value as it was read";
  }
  copy.Reset(0);
  EXPECT_EQ(copy.GetFloat(), 9.0f) << "the patch is in the cell";
}

TEST(CIOStorage, ReferencesStayValidWhileTheStorageGrows) {
  CIOStorage s;
  // The vector starts at offset 1, so the reference taken below names a side copy, which has to
  // survive the growth as well as the cell does.
  s.Store('x').Store(CVector4(1, 2, 3, 4));
  CIOStorage copy(s);
  copy.Reset(1);
  const CVector4& v = copy.GetVector4();
  // The vector was the last value, so the cursor is at the end and these 20000 bytes are appended
  // behind it instead of overwriting it.
  for (int i = 0; i < 5000; ++i) copy.Store(i); // chains new cells
  EXPECT_TRUE(v == CVector4(1, 2, 3, 4));
}

TEST(CIOStorage, GetStringReturnsTheTextInPlace) {
  Loaded in({97, 98, 0, 99});
  CIOStorage& s = in.storage;
  const void* start = s.GetAddress();
  unsigned char* text = s.GetString();
  // The text is not copied out: its own zero byte in the buffer ends the C string, and the pointer
  // is the address the cursor had before the call.
  EXPECT_EQ(static_cast<const void*>(text), start);
  EXPECT_STREQ(reinterpret_cast<char*>(text), "ab");
  EXPECT_EQ(s.GetCellUsedSize(), 3u) << "the cursor moved past the zero byte";
  EXPECT_EQ(s.GetByte(), 99);
}

TEST(CIOStorage, GetStringWithoutAZeroByteStopsAtTheEnd) {
  Loaded in({'x', 0, 'a', 'b', 'c'});
  CIOStorage& s = in.storage;
  EXPECT_STREQ(reinterpret_cast<char*>(s.GetString()), "x");
  unsigned char* rest = s.GetString();
  EXPECT_STREQ(reinterpret_cast<char*>(rest), "abc") << "ended by the zero byte after the buffer";
  // The cursor stops at 5, not 6: the zero that ends the text lies behind the buffer and is not
  // part of the content.
  EXPECT_EQ(s.GetCellUsedSize(), 5u);
  EXPECT_STREQ(reinterpret_cast<char*>(s.GetString()), "") << "at the end: an empty text";
  EXPECT_EQ(s.GetCellUsedSize(), 5u);
}

TEST(CIOStorage, TextWithItsZeroReadsBackFromAWrittenStorage) {
  CIOStorage s;
  // Storing a C string writes its characters without a terminator, so the zero is stored
  // separately. Without it GetString would run on into the integer and take its first byte, 5, as
  // part of the text.
  s.Store("name").Store('\0').Store(5);
  CIOStorage copy(s);
  copy.Reset(0);
  EXPECT_STREQ(reinterpret_cast<char*>(copy.GetString()), "name");
  EXPECT_EQ(copy.GetInt(), 5);
}

TEST(CIOStorage, IdentifierRecordsReadBack) {
  VornCore::UniqueID first;
  first.Set(1700000000, 3);
  VornCore::UniqueID second;
  // A negative time and the largest counter show that the sign and the top bit both come through
  // the record.
  second.Set(-5, 0xFFFFFFFFu);
  CIOStorage s;
  s.Store('x').Store(first).Store(second);
  EXPECT_EQ(s.GetSize(), 49u) << "each identifier is 24 bytes";
  CIOStorage copy(s);
  // Past the leading character the records start at offsets 1 and 25, so neither is aligned.
  copy.Reset(1);
  const VornCore::UniqueID& a = copy.GetUniqueID();
  const VornCore::UniqueID& b = copy.GetUniqueID();
  EXPECT_TRUE(a == first);
  EXPECT_TRUE(b == second);
  EXPECT_EQ(a.GetCreationTime(), 1700000000);
  EXPECT_EQ(b.GetDifferentCounter(), 0xFFFFFFFFu);
  // Going back to the same offset must give the same object, not a further copy, so references
  // from an earlier pass and a later one agree.
  copy.Reset(1);
  EXPECT_EQ(&copy.GetUniqueID(), &a) << "one object per record";
  VornCore::UniqueID kept = a;
  EXPECT_TRUE(kept == first);
}

TEST(CIOStorage, IdentifierReaderIgnoresTheReservedBytes) {
  // The 24-byte record is 8 ignored bytes, the time in 8, the counter in 4 and 4 more ignored
  // bytes. The 0xEE filler would show up in the results if a field were read from the wrong
  // offset.
  Bytes record = Concat({Bytes(8, 0xEE), Little(42, 8), Little(9, 4), Bytes(4, 0xEE)});
  Loaded in(record);
  const VornCore::UniqueID& id = in.storage.GetUniqueID();
  EXPECT_EQ(id.GetCreationTime(), 42);
  EXPECT_EQ(id.GetDifferentCounter(), 9u);
}

TEST(CIOStorage, BitReaders) {
  // Bits come from the top of the byte down. 176 is 1011 0000: the first three give 101 = 5, the
  // next is 1, and the last four are 0.
  Loaded in({176});
  EXPECT_EQ(in.storage.GetBits(3), 5u);
  EXPECT_TRUE(in.storage.GetBit());
  EXPECT_EQ(in.storage.GetBits(0), 0u) << "count 0 reads nothing";
  EXPECT_EQ(in.storage.GetBits(4), 0u);
  // The byte counts as used once, when its first bit is fetched, however many calls share it.
  EXPECT_EQ(in.storage.GetCellUsedSize(), 1u);

  Loaded skip({0xF0, 7, 0x80});
  EXPECT_TRUE(skip.storage.GetBit());
  EXPECT_EQ(skip.storage.GetByte(), 7) << "a byte reader skips the rest of a partly read byte";
  EXPECT_TRUE(skip.storage.GetBit()) << "and the next bit starts a new byte";

  // The first 8 of the 40 bits are the 0xFF byte, which is shifted out at the top. The 32 that
  // remain are 00 00 00 01.
  Loaded wide({0xFF, 0, 0, 0, 1});
  EXPECT_EQ(wide.storage.GetBits(40), 1u) << "above 32 bits only the last 32 are kept";
}

// Every reader that does not fit before the end reads zero, leaves the cursor at the end and
// never touches a byte past the buffer (ASan watches).
TEST(CIOStorage, ReadersPastTheEndReadZero) {
  struct Case {
    const char* name;
    // Bytes the reader needs for one full value. A bit reader needs 1, because it fetches a whole
    // byte.
    unsigned size;
    // Calls the reader once and tells whether it gave zero. For the vector, quaternion and
    // identifier types zero means equal to a default-constructed object.
    std::function<bool(CIOStorage&)> readsZero;
  } cases[] = {
      {"GetByte", 1, [](CIOStorage& s) { return s.GetByte() == 0; }},
      {"GetWord", 2, [](CIOStorage& s) { return s.GetWord() == 0; }},
      {"GetInt", 4, [](CIOStorage& s) { return s.GetInt() == 0; }},
      {"GetDword", 4, [](CIOStorage& s) { return s.GetDword() == 0; }},
      {"GetLong", 4, [](CIOStorage& s) { return s.GetLong() == 0; }},
      {"GetFloat", 4, [](CIOStorage& s) { return s.GetFloat() == 0.0f; }},
      {"GetVector2", 8, [](CIOStorage& s) { return s.GetVector2() == CVector2(); }},
      {"GetUV", 8,
       [](CIOStorage& s) {
         const CUV& uv = s.GetUV();
         return uv.u == 0 && uv.v == 0;
       }},
      {"GetVector3", 12, [](CIOStorage& s) { return s.GetVector3() == CVector3(); }},
      {"GetVector4", 16, [](CIOStorage& s) { return s.GetVector4() == CVector4(); }},
      {"GetQuat", 16, [](CIOStorage& s) { return s.GetQuat() == CQuat(); }},
      {"GetUniqueID", 24, [](CIOStorage& s) { return s.GetUniqueID() == VornCore::UniqueID(); }},
      {"GetBit", 1, [](CIOStorage& s) { return !s.GetBit(); }},
  };
  for (const Case& c : cases) {
    // Runs from one byte too few down to an empty buffer: GetInt is tried with 3, 2, 1 and 0
    // bytes.
    for (unsigned short_by = 1; short_by <= c.size; ++short_by) {
      SCOPED_TRACE(std::string(c.name) + " short by " + std::to_string(short_by));
      // Filled with 0xFF so that a reader which used the bytes it could get would be caught: three
      // of them would make a nonzero integer.
      Bytes bytes(c.size, 0xFF);
      CIOStorage s;
      s.LoadBuffer(bytes.data(), c.size - short_by);
      EXPECT_TRUE(c.readsZero(s));
      EXPECT_EQ(s.GetCellUsedSize(), s.GetCellMaxSize()) << "the cursor stops at the end";
      EXPECT_TRUE(c.readsZero(s)) << "and stays there";
    }
  }
}

TEST(CIOStorage, ReadingAfterTheEndOfAWrittenCellStaysInside) {
  CIOStorage s(6u);
  s.Store(1);
  // Puts the cursor behind the integer, inside a cell of 6 bytes of which 4 were written.
  s.Reset(4);
  EXPECT_EQ(s.GetInt(), 0) << "2 bytes left: the int does not fit";
  // The end that stops a reader is the capacity of the cell, 6, not the 4 bytes written to it.
  EXPECT_EQ(s.GetCellUsedSize(), 6u);
}

TEST(CIOStorage, GetChunkFindsANameAnywhereInTheCell) {
  Loaded in({'x', 'y', 'N', 'A', 'M', 'E', 42, 'z'});
  CIOStorage& s = in.storage;
  auto* start = static_cast<unsigned char*>(s.GetAddress());
  // The result points just past the name, which occupies offsets 2 to 5, and the cursor moves to
  // the same place.
  EXPECT_EQ(s.GetChunk("NAME"), start + 6);
  EXPECT_EQ(s.GetCellUsedSize(), 6u);
  EXPECT_EQ(s.GetByte(), 42) << "reading continues right after the name";

  EXPECT_EQ(s.GetChunk("xy"), start + 2) << "the search starts at the buffer, not the cursor";
  EXPECT_EQ(s.GetChunk(""), start) << "an empty name matches at offset 0";
  EXPECT_EQ(s.GetCellUsedSize(), 0u);
  // Moves the cursor to 1, so that the failed searches below can be told apart from ones that
  // reset it to the start.
  s.GetByte();
  EXPECT_EQ(s.GetChunk("absent"), nullptr);
  // AME matches at offsets 3 to 5, then 42 stands where X is wanted.
  EXPECT_EQ(s.GetChunk("AMEX"), nullptr) << "a partial match is no match";
  EXPECT_EQ(s.GetCellUsedSize(), 1u) << "a failed search leaves the cursor";
  EXPECT_EQ(s.GetChunk(nullptr), nullptr);
  // 42 is the character *, so all eight bytes of the cell match and the ninth character has
  // nothing to compare with. The length must be checked before comparing.
  EXPECT_EQ(s.GetChunk("xyNAME*zq"), nullptr) << "longer than the cell";
}

// GetChunk moves the cursor only. The position, which PushAddress takes, stays the start of the
// value read before the search, and a byte half read by GetBit goes on being read.
TEST(CIOStorage, GetChunkLeavesPositionAndBitsAlone) {
  Loaded in({0xA0, 'x', 'N', 'A', 'M', 'E', 7, 8});
  CIOStorage& s = in.storage;
  EXPECT_TRUE(s.GetBit()); // fetches 0xA0, bits 1010 0000
  ASSERT_NE(s.GetChunk("NAME"), nullptr);
  // The first bit of 1010 0000 was read before the search, so the next two are 0 and 1.
  EXPECT_FALSE(s.GetBit());
  EXPECT_TRUE(s.GetBit()) << "the bits are still those of 0xA0";
  EXPECT_EQ(s.GetCellUsedSize(), 6u) << "no byte was fetched after the name";
  ASSERT_TRUE(s.PushAddress());
  // The pushed address is offset 0, so Z replaces 0xA0. If the search had moved the position, the
  // patch would land elsewhere and the reads below would show it.
  s.PopAddressAndStore('Z');
  s.Reset(0);
  EXPECT_EQ(s.GetByte(), 'Z') << "the address pushed is that of the byte read before the search";
  EXPECT_EQ(s.GetByte(), 'x');
  EXPECT_EQ(s.GetByte(), 'N');
}

TEST(CIOStorage, GetChunkTriesTheLastOffsetToo) {
  // The name fits at offset 4 = 7 - 3 and no later, so a search loop that stops one offset early
  // would miss it.
  Loaded in(VornTest::TextBytes("....END"));
  auto* start = static_cast<unsigned char*>(in.storage.GetAddress());
  EXPECT_EQ(in.storage.GetChunk("END"), start + 7) << "a name ending with the buffer is found";
  EXPECT_EQ(in.storage.GetCellUsedSize(), 7u);
  Loaded whole(VornTest::TextBytes("ALL"));
  EXPECT_NE(whole.storage.GetChunk("ALL"), nullptr) << "a name as long as the cell";
}

TEST(CIOStorage, GetChunkFindsTheFirstOfRepeatedNames) {
  // At offsets 0 and 1 an a is followed by another a, so the search has to start again one byte
  // later. The first match is at 2 and ends at 4.
  Loaded in(VornTest::TextBytes("aaab-ab-ab"));
  auto* start = static_cast<unsigned char*>(in.storage.GetAddress());
  EXPECT_EQ(in.storage.GetChunk("ab"), start + 4);
}

TEST(CIOStorage, GetChunkRefusesNamesOfMoreThan1023Characters) {
  std::string name(1024, 'k');
  // The buffer holds a run of 1024 k's many times over, so the null result comes from the length
  // limit and not from a failed search.
  Bytes bytes(2000, 'k');
  Loaded in(bytes);
  EXPECT_EQ(in.storage.GetChunk(name.c_str()), nullptr);
  name.pop_back();
  EXPECT_NE(in.storage.GetChunk(name.c_str()), nullptr) << "1023 characters are allowed";
}

TEST(CIOStorage, GetChunkOnAWrittenStorageSearchesItsCurrentCell) {
  CIOStorage s;
  s.Store(1).Store("MARK").Store(2.5f);
  // After the writes the cursor is behind the float. The search still starts at the beginning of
  // the cell and brings the cursor back to offset 8, right after the marker, so no Reset is
  // needed.
  EXPECT_NE(s.GetChunk("MARK"), nullptr);
  EXPECT_EQ(s.GetFloat(), 2.5f);
}

// Seeded random sequences of typed values, written into chained cells and read back from a copy,
// beside a plain little-endian image built by hand.
TEST(CIOStorage, RandomValueSequencesRoundTrip) {
  std::mt19937 random(77);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    // A first cell of 1 to 40 bytes is soon full with 300 values, so values meet cell ends at many
    // different places.
    CIOStorage s(1 + random() % 40);
    Bytes reference;
    // Each entry reads one value and compares it with the one it captured by copy. They must run
    // in the order they were added, since each relies on the cursor left by the one before.
    std::vector<std::function<void(CIOStorage&)>> checks;
    for (int i = 0; i < 300; ++i) {
      uint32_t v = static_cast<uint32_t>(random());
      switch (random() % 6) {
      case 0:
        s.Store(static_cast<unsigned char>(v));
        reference.push_back(static_cast<uint8_t>(v));
        checks.push_back([v](CIOStorage& r) { EXPECT_EQ(r.GetByte(), v & 0xFF); });
        break;
      case 1:
        s.Store(static_cast<unsigned short>(v));
        for (uint8_t b : Little(v & 0xFFFF, 2)) reference.push_back(b);
        checks.push_back([v](CIOStorage& r) { EXPECT_EQ(r.GetWord(), v & 0xFFFF); });
        break;
      case 2:
        s.Store(v);
        for (uint8_t b : Little(v, 4)) reference.push_back(b);
        checks.push_back([v](CIOStorage& r) { EXPECT_EQ(r.GetDword(), v); });
        break;
      case 3: {
        // Dividing an integer keeps the float finite. Random bit patterns could be NaN, which is
        // unequal to itself and would fail the comparison.
        float f = static_cast<float>(static_cast<int32_t>(v)) / 7.0f;
        s.Store(f);
        uint32_t bits;
        // Copies the bit pattern into an integer, so that the image is built low byte first on a
        // host of either byte order.
        std::memcpy(&bits, &f, 4);
        for (uint8_t b : Little(bits, 4)) reference.push_back(b);
        checks.push_back([f](CIOStorage& r) { EXPECT_EQ(r.GetFloat(), f); });
        break;
      }
      case 4: {
        // Both varying components are below 4096, so they convert to float exactly.
        CVector3 p(static_cast<float>(v % 1000), -1.25f, static_cast<float>(v >> 20));
        s.Store(p);
        for (float f : {p.x, p.y, p.z}) {
          uint32_t bits;
          std::memcpy(&bits, &f, 4);
          for (uint8_t b : Little(bits, 4)) reference.push_back(b);
        }
        checks.push_back([p](CIOStorage& r) { EXPECT_TRUE(r.GetVector3() == p); });
        break;
      }
      default: {
        // Length 0 to 8 of one repeated letter: v = 30 gives 30 % 9 = 3 times the letter at 30 %
        // 26 = 4, so "eee". Length 0 leaves just the zero byte. Odd lengths also shift the
        // alignment of the values that follow.
        std::string text(v % 9, static_cast<char>('a' + v % 26));
        s.Store(text.c_str()).Store('\0');
        for (char c : text) reference.push_back(static_cast<uint8_t>(c));
        reference.push_back(0);
        checks.push_back([text](CIOStorage& r) {
          EXPECT_EQ(std::string(reinterpret_cast<char*>(r.GetString())), text);
        });
      }
      }
    }
    // The written bytes are compared before any are read back, so a writer and a reader that are
    // wrong in the same way cannot hide each other.
    ASSERT_EQ(VornTest::Content(s), reference);
    CIOStorage copy(s);
    copy.Reset(0);
    for (auto& check : checks) check(copy);
    EXPECT_EQ(copy.GetCellRemainingSize(), 0u);
  }
}

// GetString scans short texts in place and hands long ones on: every text length, start and cell
// size around that boundary gives memchr's answer, the cursor after the zero byte (or at the end)
// and the address PushAddress takes (the zero byte, or the last byte when there is none).
TEST(CIOStorage, GetStringAgreesWithMemchrAtEveryLengthAndEnd) {
  for (unsigned size = 1; size <= 48; ++size) {
    // start stays below size, so at least one byte is left and the patch at size - 1 is never in
    // front of the text.
    for (unsigned start = 0; start < size; ++start) {
      for (unsigned zeroAt = start; zeroAt <= size; ++zeroAt) { // size: no zero byte
        Bytes bytes(size);
        for (unsigned i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>('a' + i % 26);
        if (zeroAt < size) bytes[zeroAt] = 0;
        SCOPED_TRACE("size " + std::to_string(size) + " start " + std::to_string(start) + " zero " +
                     std::to_string(zeroAt));
        Loaded in(bytes);
        CIOStorage& s = in.storage;
        s.Reset(start);
        const unsigned char* text = s.GetString();
        // The expected answer is computed from the test's own bytes, not from the storage. For
        // size 5, start 1 and a zero at 3, the length is 2, the text is "bc", the cursor ends at 4
        // and byte 3 is patched. With no zero the text is "bcde", the cursor ends at 5 and byte 4
        // is patched.
        const void* zero = std::memchr(bytes.data() + start, 0, size - start);
        const std::size_t length =
            zero != nullptr ? static_cast<std::size_t>(static_cast<const uint8_t*>(zero) -
                                                       (bytes.data() + start))
                            : size - start;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(text)),
                  std::string(bytes.begin() + start, bytes.begin() + start + length));
        EXPECT_EQ(s.GetCellUsedSize(), zero != nullptr ? start + length + 1 : size);
        ASSERT_TRUE(s.PushAddress());
        s.PopAddressAndStore('#');
        Bytes patched = bytes;
        patched[zero != nullptr ? start + length : size - 1] = '#';
        s.Reset(0);
        // Comparing the entire cell shows that the patch changed the one intended byte and nothing
        // beside it.
        for (unsigned i = 0; i < size; ++i) ASSERT_EQ(s.GetByte(), patched[i]) << "byte " << i;
      }
    }
  }
}

// The in-place scan flags zero bytes a word at a time, and bytes above a zero can be flagged
// falsely (a 1 after a 0 borrows); it must still stop at the first zero. Texts of several zero
// bytes among bytes that are near zero or have their top bit set, read one after another.
TEST(CIOStorage, GetStringStopsAtTheFirstOfSeveralZeroBytes) {
  // The 1 matters most: taking 1 from each byte of 00 01, low byte first, gives FF FF, because the
  // borrow makes the second byte look like a zero too.
  const uint8_t alphabet[] = {0x00, 0x01, 0x02, 0x7F, 0x80, 0x81, 0xFE, 0xFF, 'a'};
  std::mt19937 random(14);
  for (int round = 0; round < 200; ++round) {
    Bytes bytes(1 + random() % 80);
    for (uint8_t& b : bytes) b = alphabet[random() % sizeof alphabet];
    SCOPED_TRACE("round " + std::to_string(round));
    Loaded in(bytes);
    CIOStorage& s = in.storage;
    // Follows where the cursor should be. Each pass moves it by at least one byte, so the loop
    // ends.
    std::size_t at = 0;
    while (at < bytes.size()) {
      const void* cursor = s.GetAddress();
      const unsigned char* text = s.GetString();
      ASSERT_EQ(static_cast<const void*>(text), cursor) << "the text lies where the cursor stood";
      const void* zero = std::memchr(bytes.data() + at, 0, bytes.size() - at);
      // One past the zero byte, or the size when there is none. For 'a' 00 01 the first text ends
      // at 2 and the second, the single byte 01, at 3.
      const std::size_t end =
          zero != nullptr
              ? static_cast<std::size_t>(static_cast<const uint8_t*>(zero) - bytes.data()) + 1
              : bytes.size();
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(text)),
                std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                            bytes.begin() +
                                static_cast<std::ptrdiff_t>(zero != nullptr ? end - 1 : end)));
      ASSERT_EQ(s.GetCellUsedSize(), end) << "from " << at;
      // Running out of bytes before a zero counts as an overrun. That can happen only to the last
      // text, so the flag is still clear for those before it.
      EXPECT_EQ(s.HasOverrun(), zero == nullptr);
      at = end;
    }
  }
}

// A half-read byte is dropped by GetString whichever way it finds the zero byte.
TEST(CIOStorage, GetStringAfterGetBitStartsAtTheNextByte) {
  for (std::size_t length : {0u, 3u, 7u, 8u, 31u, 32u, 40u}) {
    // The byte for bits comes first, then the text, its zero, and a byte whose top bit is set.
    // Length 0 puts the zero right after the byte for bits.
    Bytes bytes = Concat({{0xA0}, Bytes(length, 'x'), {0, 0x80}});
    Loaded in(bytes);
    CIOStorage& s = in.storage;
    EXPECT_TRUE(s.GetBit());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s.GetString())), std::string(length, 'x'));
    // The 1 can come only from 0x80: had the rest of 0xA0 (1010 0000) been kept, the next bit
    // would be 0.
    EXPECT_TRUE(s.GetBit()) << "a new byte is fetched after the text, length " << length;
  }
}
