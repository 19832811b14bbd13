// The readers that pair the writers without one (GetDouble, the 64-bit integers, GetBlock), the
// overrun flag that tells a truncated input from one that holds zeros, TryLoadFile, and the
// constructors taking an int size and a String file name.
#include "support/process.h"

#include <VornCore/storage.h>
#include <VornCore/string.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace VornCore;

namespace {

// The content of a storage as bytes.
std::vector<unsigned char> Bytes(CIOStorage& storage) {
  std::vector<unsigned char> bytes(storage.GetSize());
  if (!bytes.empty()) storage.Collapse(bytes.data());
  return bytes;
}

} // namespace

TEST(CIOStorage, EightByteValuesRoundTripAsLittleEndianImages) {
  const double values[] = {0.1, -0.0, std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::denorm_min(), 1e300};
  const long long big = -0x123456789abcdefLL;
  const unsigned long long top = 0xfedcba9876543210ULL;
  CIOStorage storage;
  for (double v : values) storage.Store(v);
  storage.Store(big).Store(top);

  std::vector<unsigned char> bytes = Bytes(storage);
  ASSERT_EQ(bytes.size(), 7u * 8u);
  // The 64-bit integers are their little-endian images, the same bytes as two GetDword halves.
  uint64_t expected = static_cast<uint64_t>(big);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(bytes[40 + i], static_cast<unsigned char>(expected >> (8 * i))) << "byte " << i;
  }

  storage.LoadBuffer(bytes.data(), static_cast<unsigned int>(bytes.size()));
  for (double v : values) {
    const double read = storage.GetDouble();
    EXPECT_EQ(std::memcmp(&read, &v, sizeof v), 0) << v;
  }
  EXPECT_EQ(storage.GetLongLong(), big);
  EXPECT_EQ(storage.GetQword(), top);
  EXPECT_FALSE(storage.HasOverrun());

  storage.Reset(40);
  const unsigned int low = storage.GetDword();
  const unsigned int high = storage.GetDword();
  EXPECT_EQ((uint64_t{high} << 32) | low, static_cast<uint64_t>(big));
  // Store(long) keeps its 4 bytes: the new overloads take only the 64-bit types.
  CIOStorage narrow;
  narrow.Store(static_cast<long>(-1));
  EXPECT_EQ(narrow.GetSize(), 4u);
}

TEST(CIOStorage, OverrunIsStickyAndClearedWhereTheContentIsReplaced) {
  // Each reader past the end of a 4-byte buffer sets the flag; the values still read as zero.
  struct Case {
    const char* what;
    std::function<void(CIOStorage&)> read;
  };
  const Case cases[] = {
      {"GetDouble", [](CIOStorage& s) { EXPECT_EQ(s.GetDouble(), 0.0); }},
      {"GetLongLong", [](CIOStorage& s) { EXPECT_EQ(s.GetLongLong(), 0); }},
      {"GetInt one byte short",
       [](CIOStorage& s) {
         s.GetByte();
         EXPECT_EQ(s.GetInt(), 0);
       }},
      {"GetVector3", [](CIOStorage& s) { EXPECT_TRUE(s.GetVector3() == CVector3()); }},
      {"GetUniqueID", [](CIOStorage& s) { s.GetUniqueID(); }},
      {"GetString without its zero",
       [](CIOStorage& s) { EXPECT_STREQ(reinterpret_cast<char*>(s.GetString()), "abcd"); }},
      {"GetBits past the end", [](CIOStorage& s) { s.GetBits(33); }},
      {"a short GetBlock",
       [](CIOStorage& s) {
         char out[8] = {};
         EXPECT_EQ(s.GetBlock(out, 8), 4u);
       }},
  };
  for (const Case& c : cases) {
    CIOStorage storage;
    storage.LoadBuffer("abcd", 4);
    c.read(storage);
    EXPECT_TRUE(storage.HasOverrun()) << c.what;
    storage.Reset(0);
    EXPECT_FALSE(storage.HasOverrun()) << c.what << ", then Reset";
  }

  // Reads that fit leave it alone, to the last byte; one more sets it and later good reads keep it.
  CIOStorage storage;
  storage.LoadBuffer("ab\0cdefgh", 9);
  EXPECT_STREQ(reinterpret_cast<char*>(storage.GetString()), "ab");
  EXPECT_EQ(storage.GetDword(), 0x66656463u);
  EXPECT_EQ(storage.GetWord(), 0x6867u);
  EXPECT_FALSE(storage.HasOverrun()) << "the buffer read exactly to its end";
  EXPECT_EQ(storage.GetByte(), 0);
  EXPECT_TRUE(storage.HasOverrun());
  storage.Reset(0);
  storage.GetByte();
  storage.Reset(99); // beyond the cell: the cursor stays, the flag still clears
  EXPECT_FALSE(storage.HasOverrun());

  // GetChunk searches: a name it does not find is no overrun.
  EXPECT_EQ(storage.GetChunk("zz"), nullptr);
  EXPECT_FALSE(storage.HasOverrun());

  // Every way of replacing the content clears it.
  const std::function<void(CIOStorage&)> replacements[] = {
      [](CIOStorage& s) { s.Clean(); },
      [](CIOStorage& s) { s.LoadBuffer("x", 1); },
      [](CIOStorage& s) { s.LoadFile("no such file.bin"); },
      [](CIOStorage& s) {
        CIOStorage other;
        s = other;
      },
  };
  for (const auto& replace : replacements) {
    CIOStorage s;
    s.LoadBuffer("x", 1);
    s.GetInt();
    ASSERT_TRUE(s.HasOverrun());
    replace(s);
    EXPECT_FALSE(s.HasOverrun());
  }
}

TEST(CIOStorage, GetBlockReadsWhatStoreOfABlockWrote) {
  // A block running over several cells, written in pieces, comes back whole from the collapse.
  std::string block(10000, '\0');
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7 + 3);
  CIOStorage writer(16);
  writer.Store(5).Store(block.data(), static_cast<unsigned int>(block.size())).Store(true);
  std::vector<unsigned char> bytes = Bytes(writer);

  CIOStorage reader;
  reader.LoadBuffer(bytes.data(), static_cast<unsigned int>(bytes.size()));
  EXPECT_EQ(reader.GetInt(), 5);
  std::string read(block.size(), '\0');
  EXPECT_EQ(reader.GetBlock(&read[0], static_cast<unsigned int>(read.size())), block.size());
  EXPECT_EQ(read, block);
  EXPECT_EQ(reader.GetByte(), 1) << "the cursor stands after the block";
  EXPECT_FALSE(reader.HasOverrun());

  // The address of the block's last byte is what PushAddress remembers, as after the writer.
  reader.Reset(4);
  reader.GetBlock(&read[0], 2);
  ASSERT_TRUE(reader.PushAddress());
  reader.PopAddressAndStore(static_cast<unsigned char>(0xee));
  reader.Reset(5);
  EXPECT_EQ(reader.GetByte(), 0xee);

  EXPECT_EQ(reader.GetBlock(nullptr, 4), 0u) << "no destination: nothing read";
  EXPECT_EQ(reader.GetCellUsedSize(), 6u);
  EXPECT_EQ(reader.GetBlock(&read[0], 0), 0u);
  EXPECT_FALSE(reader.HasOverrun());
}

TEST(CIOStorage, TryLoadFileSaysWhetherTheFileWasRead) {
  VornTest::TempDir dir;
  const std::string full = dir.File("full.bin");
  const std::string empty = dir.File("empty.bin");
  VornTest::WriteFile(full, "content");
  VornTest::WriteFile(empty, "");

  CIOStorage storage;
  EXPECT_TRUE(storage.TryLoadFile(full.c_str()));
  EXPECT_EQ(storage.GetCellMaxSize(), 7u);
  EXPECT_STREQ(reinterpret_cast<char*>(storage.GetString()), "content");

  struct Case {
    const char* what;
    std::string name;
    bool read;
  };
  const Case cases[] = {
      {"an empty file", empty, true},
      {"a missing file", dir.File("missing.bin"), false},
      {"a directory", dir.Path(), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(storage.TryLoadFile(c.name.c_str()), c.read) << c.what;
    // The content is LoadFile's either way: one 4096-byte cell of zeros.
    EXPECT_EQ(storage.GetCellMaxSize(), 4096u) << c.what;
    EXPECT_EQ(storage.GetCellUsedSize(), 0u) << c.what;
  }
  EXPECT_FALSE(storage.TryLoadFile(nullptr));

  // The name may lie in the storage itself, as for LoadFile.
  CIOStorage named;
  named.Store(full.c_str()).Store('\0');
  named.Reset(0);
  EXPECT_TRUE(named.TryLoadFile(reinterpret_cast<char*>(named.GetString())));
  EXPECT_EQ(named.GetCellMaxSize(), 7u);
}

TEST(CIOStorage, IntSizeAndStringNameConstructors) {
  // An int argument is the size, as an unsigned one is; 0 is no longer ambiguous.
  CIOStorage zero(0);
  EXPECT_EQ(zero.GetCellMaxSize(), 0u);
  const int size = 24;
  CIOStorage sized(size, "0123456789abcdefghijklmn");
  EXPECT_EQ(sized.GetCellMaxSize(), 24u);
  EXPECT_EQ(sized.GetCellUsedSize(), 24u);
  CIOStorage fromLong(static_cast<long>(32));
  EXPECT_EQ(fromLong.GetCellMaxSize(), 32u) << "other integer types convert as before";

  VornTest::TempDir dir;
  const std::string path = dir.File("named.bin");
  VornTest::WriteFile(path, "xyz");
  const String name(path.c_str());
  CIOStorage in(name);
  EXPECT_EQ(in.GetCellMaxSize(), 3u);
  EXPECT_EQ(in.GetByte(), 'x');
  CIOStorage none{String()};
  EXPECT_EQ(none.GetCellMaxSize(), 4096u) << "no text: as a null name";
}
