// CIOStorage: cells and their growth, construction, loading, copying, size, padding, collapsing,
// export and cursor control.
#include "storage/storage_bytes.h"
#include "support/process.h"
#include "support/test_heap.h"

#include <VornCore/storage.h>
#include <VornCore/unique_id.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>

using VornCore::CIOStorage;
using VornTest::Bytes;
using VornTest::Content;

namespace {

Bytes Counting(unsigned n) {
  Bytes bytes(n);
  for (unsigned i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  return bytes;
}

} // namespace

TEST(CIOStorage, DefaultHasOneEmpty4096ByteCell) {
  CIOStorage s;
  EXPECT_EQ(s.GetCellMaxSize(), 4096u);
  EXPECT_EQ(s.GetCellUsedSize(), 0u);
  EXPECT_EQ(s.GetCellRemainingSize(), 4096u);
  EXPECT_EQ(s.GetSize(), 0u);
}

TEST(CIOStorage, FullCellChainsOneTwiceAsLarge) {
  CIOStorage s;
  for (int i = 0; i < 4096; ++i) s.Store(static_cast<unsigned char>(i));
  EXPECT_EQ(s.GetCellMaxSize(), 4096u);
  EXPECT_EQ(s.GetCellRemainingSize(), 0u) << "4096 single bytes fill the first cell exactly";
  s.Store(static_cast<unsigned char>(0xAB));
  EXPECT_EQ(s.GetCellMaxSize(), 8192u);
  EXPECT_EQ(s.GetCellUsedSize(), 1u);
  EXPECT_EQ(s.GetSize(), 4097u);
  // Chains go on doubling.
  for (int i = 0; i < 8191; ++i) s.Store('x');
  s.Store('y');
  EXPECT_EQ(s.GetCellMaxSize(), 16384u);
  Bytes content = Content(s);
  ASSERT_EQ(content.size(), 4096u + 8192u + 1u);
  EXPECT_EQ(content[4095], 255);
  EXPECT_EQ(content[4096], 0xAB);
  EXPECT_EQ(content.back(), 'y');
}

TEST(CIOStorage, TypedValueNeverSplitsAndLeavesNoGap) {
  CIOStorage s;
  Bytes head = Counting(4094);
  s.Store(head.data(), 4094);
  s.Store(0x04030201);
  EXPECT_EQ(s.GetCellMaxSize(), 8192u) << "the int goes wholly into a new cell";
  EXPECT_EQ(s.GetCellUsedSize(), 4u);
  Bytes content = Content(s);
  ASSERT_EQ(content.size(), 4098u) << "the 2 free bytes of the first cell are not content";
  EXPECT_EQ(Bytes(content.begin(), content.begin() + 4094), head);
  EXPECT_EQ(Bytes(content.begin() + 4094, content.end()), (Bytes{1, 2, 3, 4}));
}

TEST(CIOStorage, IdentifierRecordGoesWhollyIntoANewCell) {
  CIOStorage s(44u);
  Bytes head = Counting(24);
  s.Store(head.data(), 24);
  ASSERT_EQ(s.GetCellRemainingSize(), 20u);
  VornCore::UniqueID id;
  id.Set(5, 6);
  s.Store(id);
  EXPECT_EQ(s.GetCellMaxSize(), 88u);
  EXPECT_EQ(s.GetCellUsedSize(), 24u);
  EXPECT_EQ(s.GetSize(), 48u);
}

TEST(CIOStorage, RawBlocksRunOnIntoTheNextCell) {
  CIOStorage s(10u);
  Bytes block = Counting(100);
  s.Store(block.data(), 100);
  // 10 bytes fill the first cell, 20 the next, 40, then the last 30 bytes land in an 80-byte cell.
  EXPECT_EQ(s.GetCellMaxSize(), 80u);
  EXPECT_EQ(s.GetCellUsedSize(), 30u);
  EXPECT_EQ(Content(s), block);
}

TEST(CIOStorage, ConstructorOverABlockHoldsItWithTheCursorAtItsEnd) {
  Bytes block = Counting(10);
  CIOStorage s(10u, block.data());
  EXPECT_EQ(s.GetSize(), 10u);
  EXPECT_EQ(s.GetCellUsedSize(), 10u);
  EXPECT_EQ(s.GetCellMaxSize(), 10u);
  s.Store('z');
  EXPECT_EQ(s.GetCellMaxSize(), 20u) << "the next write chains a cell of twice 10 bytes";
  Bytes expected = block;
  expected.push_back('z');
  EXPECT_EQ(Content(s), expected);
}

// A cell that is empty, or smaller than half of a value, cannot make room by doubling: the new
// cell is sized for the value itself.
TEST(CIOStorage, CellsTooSmallForAValueGrowToHoldIt) {
  const Bytes minusTwo = VornTest::Little(0xFFFFFFFE, 4);
  const Bytes one{0, 0, 0, 0, 0, 0, 240, 63};
  const Bytes abc{'a', 'b', 'c'};
  const Bytes vector =
      VornTest::Concat({VornTest::Little(0x3F800000, 4), VornTest::Little(0x40000000, 4),
                        VornTest::Little(0x40400000, 4), VornTest::Little(0x40800000, 4)});
  struct Case {
    const char* name;
    unsigned first;
    std::function<void(CIOStorage&)> write;
    unsigned lastMax, lastUsed, size; // the current cell's sizes and the storage's size after
    Bytes content;
  } cases[] = {
      {"empty cell, int", 0, [](CIOStorage& s) { s.Store(-2); }, 4, 4, 4, minusTwo},
      {"empty cell, double", 0, [](CIOStorage& s) { s.Store(1.0); }, 8, 8, 8, one},
      // Doubling the 1-byte cell gives 2 bytes: the new cell is sized for the double instead.
      {"1 byte, double", 1, [](CIOStorage& s) { s.Store(1.0); }, 8, 8, 8, one},
      {"3 bytes, 16-byte vector", 3, [](CIOStorage& s) { s.Store(VornCore::CVector4(1, 2, 3, 4)); },
       16, 16, 16, vector},
      // Where doubling is enough, it is the rule.
      {"2 bytes, chars", 2, [](CIOStorage& s) { s.Store('a').Store('b').Store('c'); }, 4, 1, 3,
       abc},
      {"empty cell, int then double", 0, [](CIOStorage& s) { s.Store(-2).Store(1.0); }, 8, 8, 12,
       VornTest::Concat({minusTwo, one})},
      // A text is appended byte by byte: cells of 1 and then 2 bytes.
      {"empty cell, text", 0, [](CIOStorage& s) { s.Store("abc"); }, 2, 2, 3, abc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CIOStorage s(c.first);
    c.write(s);
    EXPECT_EQ(s.GetCellMaxSize(), c.lastMax);
    EXPECT_EQ(s.GetCellUsedSize(), c.lastUsed);
    EXPECT_EQ(s.GetSize(), c.size);
    EXPECT_EQ(Content(s), c.content);
  }
}

// The cells of a storage hold at most 4294967295 bytes in all, so GetSize never wraps: the last
// cell is made smaller to stay within that, and a value that no longer fits is not stored at all,
// not even in part. The big cells come from calloc and only a few of their pages are touched.
TEST(CIOStorage, ContentNeverPasses4294967295Bytes) {
  constexpr unsigned kMost = 0xFFFFFFFFu;
  std::unique_ptr<CIOStorage> full;
  try {
    full = std::make_unique<CIOStorage>(kMost);
  } catch (const std::bad_alloc&) {
    GTEST_SKIP() << "no address space for a 4 GiB cell";
  }
  full->Reset(kMost - 1); // 4294967294 bytes of content
  full->Store('a');
  ASSERT_EQ(full->GetSize(), kMost);
  VornCore::UniqueID id;
  id.Set(1, 2);
  full->Store('b').Store(7).Store(1.0).Store(id).Store("text").StoreASCII(12).StoreBits(255, 8);
  full->Padd();
  EXPECT_EQ(full->GetSize(), kMost) << "nothing more is stored";
  EXPECT_EQ(full->GetCellMaxSize(), kMost) << "and no cell is chained";
  full->Reset(kMost - 1);
  EXPECT_EQ(full->GetByte(), 'a');
  full.reset();

  CIOStorage s(0xC0000000u); // 3 GiB
  s.Reset(0xC0000000u - 2);
  s.Store(1); // 2 bytes left: a new cell, of the 1 GiB that is left
  EXPECT_EQ(s.GetCellMaxSize(), 0x3FFFFFFFu);
  EXPECT_EQ(s.GetSize(), 0xC0000002u);
  s.Reset(0x3FFFFFFFu - 7); // 7 bytes left in all
  EXPECT_EQ(s.GetSize(), 0xFFFFFFF6u);
  s.Store("abcd").Store("wxyz").Store(2).Store("xyz");
  // The 2 bytes the int left free in the first cell are held by it, though not content.
  EXPECT_EQ(s.GetSize(), kMost - 2) << "\"wxyz\" and the int did not fit the 3 bytes left";
  EXPECT_EQ(s.GetCellMaxSize(), 0x3FFFFFFFu);
  s.Reset(0x3FFFFFFFu - 7);
  std::string tail;
  for (int i = 0; i < 7; ++i) tail += static_cast<char>(s.GetByte());
  EXPECT_EQ(tail, "abcdxyz");
}

TEST(CIOStorage, CopyIsOneFullCellOfTheSourcesContent) {
  CIOStorage source(16u);
  Bytes block = Counting(100); // 16 + 32 + 52 of 64: three cells
  source.Store(block.data(), 100);
  ASSERT_EQ(source.GetCellMaxSize(), 64u);

  CIOStorage copy(source);
  EXPECT_EQ(copy.GetCellMaxSize(), 100u);
  EXPECT_EQ(copy.GetCellUsedSize(), 100u) << "the cursor stands at the end of the copy";
  EXPECT_EQ(source.GetSize(), 100u) << "the source keeps its content";
  EXPECT_EQ(source.GetCellMaxSize(), 64u) << "and its cells";
  copy.Reset(0);
  for (unsigned i = 0; i < 100; ++i) ASSERT_EQ(copy.GetByte(), block[i]) << "byte " << i;

  CIOStorage assigned;
  assigned.Store(12345);
  assigned = source;
  EXPECT_EQ(Content(assigned), block) << "assignment discards the own content first";
  assigned.Reset(100); // offset = size = max: nothing happens
  assigned.Store('q');
  EXPECT_EQ(assigned.GetCellMaxSize(), 200u)
      << "the first write after a copy chains twice its size";
}

TEST(CIOStorage, CopyOfAnEmptyStorageIsAZeroSizeCellThatStillGrows) {
  CIOStorage empty;
  CIOStorage copy(empty);
  EXPECT_EQ(copy.GetCellMaxSize(), 0u);
  EXPECT_EQ(copy.GetSize(), 0u);
  copy.Store(7);
  EXPECT_EQ(Content(copy), (Bytes{7, 0, 0, 0}));
}

TEST(CIOStorage, CopyKeepsBitsStillPendingInTheSource) {
  CIOStorage source;
  source.Store('a').StoreBit(true);
  CIOStorage copy(source);
  EXPECT_EQ(Content(copy), (Bytes{'a', 128}));
  EXPECT_EQ(Content(source), (Bytes{'a', 128}));
}

TEST(CIOStorage, SelfAssignmentKeepsEverything) {
  CIOStorage s(8u);
  s.Store(1).Store(2).Store(3);
  CIOStorage& alias = s;
  s = alias;
  EXPECT_EQ(Content(s), VornTest::Concat({VornTest::Little(1, 4), VornTest::Little(2, 4),
                                          VornTest::Little(3, 4)}));
}

TEST(CIOStorage, CopyingForgetsTheSourcesPushedAddresses) {
  CIOStorage source;
  source.Store(0);
  ASSERT_TRUE(source.PushAddress());
  CIOStorage copy(source);
  source.PopAddressAndStore(99);
  EXPECT_EQ(Content(source), (Bytes{0, 0, 0, 0})) << "copying collapsed the source";
}

TEST(CIOStorage, PaddAppendsTheSizeRoundedDownToAMultipleOfEight) {
  struct Case {
    unsigned size, appended;
  } cases[] = {{0, 0}, {7, 0}, {8, 8}, {13, 8}, {16, 16}, {23, 16}, {4097, 4096}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    CIOStorage s;
    Bytes block(c.size, 0xEE);
    s.Store(block.data(), c.size);
    s.Padd();
    Bytes content = Content(s);
    ASSERT_EQ(content.size(), c.size + c.appended);
    EXPECT_EQ(Bytes(content.begin() + c.size, content.end()), Bytes(c.appended, 0));
  }
}

TEST(CIOStorage, PaddCompletesPendingBitsFirst) {
  CIOStorage s;
  Bytes block(7, 1);
  s.Store(block.data(), 7).StoreBit(true);
  s.Padd(); // 7 bytes plus the bit byte make 8, which appends 8 zeros
  EXPECT_EQ(Content(s), VornTest::Concat({block, Bytes{128}, Bytes(8, 0)}));
}

TEST(CIOStorage, CollapseJoinsCellsAndOwnsItsBlock) {
  CIOStorage s(4u);
  s.Store(1).Store(2).Store('c');
  const Bytes expected = VornTest::Concat({VornTest::Little(1, 4), VornTest::Little(2, 4), {'c'}});
  auto* first = static_cast<unsigned char*>(s.Collapse());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Bytes(first, first + 9), expected);
  s.Store('d');
  auto* second = static_cast<unsigned char*>(s.Collapse());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second[9], 'd') << "the next Collapse makes a new block holding the new content";
  EXPECT_EQ(s.GetSize(), 10u) << "the cells are left as they were";

  Bytes mine(10);
  EXPECT_EQ(s.Collapse(mine.data()), mine.data());
  EXPECT_EQ(mine[9], 'd');
}

TEST(CIOStorage, CollapseOfAnEmptyStorageIsNullAndKeepsPushedAddresses) {
  CIOStorage s;
  ASSERT_TRUE(s.PushAddress()); // the start of the empty cell
  EXPECT_EQ(s.Collapse(), nullptr);
  s.PopAddressAndStore(0x11223344);
  // The patch went to the start of the buffer, which is not content until something is written.
  EXPECT_EQ(s.GetSize(), 0u);
  s.Reset(0);
  EXPECT_EQ(s.GetDword(), 0x11223344u) << "the address survived the Collapse";
}

TEST(CIOStorage, CollapseForgetsPushedAddressesOfANonEmptyStorage) {
  CIOStorage s;
  s.Store(0);
  ASSERT_TRUE(s.PushAddress());
  s.Store(7);
  ASSERT_NE(s.Collapse(), nullptr);
  s.PopAddressAndStore(99);
  EXPECT_EQ(Content(s), VornTest::Concat({VornTest::Little(0, 4), VornTest::Little(7, 4)}));
}

TEST(CIOStorage, ResetMovesTheCursorInsideTheCurrentCellOnly) {
  CIOStorage s;
  s.Store(1).Store(2);
  s.Reset(4096); // the cell's maximum size: ignored
  EXPECT_EQ(s.GetCellUsedSize(), 8u);
  s.Reset(4);
  EXPECT_EQ(s.GetCellUsedSize(), 4u);
  EXPECT_EQ(s.GetInt(), 2);
  s.Reset(0);
  EXPECT_EQ(s.GetInt(), 1) << "Reset(0) rewinds a single-cell storage";
}

TEST(CIOStorage, GetAddressIsTheCursor) {
  CIOStorage s;
  auto* start = static_cast<unsigned char*>(s.GetAddress());
  s.Store(1).Store('x');
  EXPECT_EQ(static_cast<unsigned char*>(s.GetAddress()), start + 5);
}

TEST(CIOStorage, LoadBufferCopiesTheBlockWithTheCursorAtTheStart) {
  Bytes block = Counting(300);
  CIOStorage s;
  s.Store(42);
  s.LoadBuffer(block.data(), 300);
  block[0] = 0; // the storage keeps its own copy
  EXPECT_EQ(s.GetCellMaxSize(), 300u);
  EXPECT_EQ(s.GetSize(), 0u) << "the size of a loaded storage is its cursor";
  EXPECT_EQ(s.GetByte(), 1);
  EXPECT_EQ(s.GetSize(), 1u);

  s.LoadBuffer(nullptr, 50);
  EXPECT_EQ(s.GetCellMaxSize(), 4096u) << "null data loads nothing: one empty default cell";
  EXPECT_EQ(s.GetSize(), 0u);

  s.LoadBuffer(block.data(), 0);
  EXPECT_EQ(s.GetCellMaxSize(), 0u);
  EXPECT_EQ(s.GetByte(), 0) << "nothing to read in a zero-size cell";
  s.Store(5);
  EXPECT_EQ(Content(s), (Bytes{5, 0, 0, 0}));
}

// The block to load may be memory of the storage itself: its collapse block or its own cell.
TEST(CIOStorage, LoadBufferOfTheStoragesOwnMemory) {
  CIOStorage s(4u);
  s.Store(1).Store('x').Store(2); // three cells
  const Bytes content = Content(s);
  s.LoadBuffer(s.Collapse(), s.GetSize());
  ASSERT_EQ(s.GetCellMaxSize(), 9u);
  for (unsigned i = 0; i < 9; ++i) EXPECT_EQ(s.GetByte(), content[i]) << "byte " << i;

  CIOStorage t;
  t.Store("abcdef");
  t.Reset(2);
  t.LoadBuffer(t.GetAddress(), 3);
  ASSERT_EQ(t.GetCellMaxSize(), 3u);
  EXPECT_EQ(t.GetByte(), 'c');
  EXPECT_EQ(t.GetByte(), 'd');
  EXPECT_EQ(t.GetByte(), 'e');
}

// Bits still pending, or half read, belong to the content being discarded.
TEST(CIOStorage, DiscardingTheContentDropsPendingBits) {
  CIOStorage s;
  s.StoreBit(true);
  s.Clean();
  s.Store('a');
  EXPECT_EQ(Content(s), (Bytes{'a'})) << "a bit stored before Clean must not reappear after it";

  const Bytes ones{0xFF};
  const Bytes zeros{0x00};
  s.LoadBuffer(ones.data(), 1);
  EXPECT_TRUE(s.GetBit());
  s.LoadBuffer(zeros.data(), 1);
  EXPECT_FALSE(s.GetBit()) << "a bit read after loading comes from the new bytes";
}

// The new cell's record is refused after its buffer was allocated: the buffer is given back
// (LeakSanitizer reports it otherwise) and the storage is left as it was.
TEST(CIOStorage, CellThatCannotBeMadeLeavesTheStorageAsItWas) {
  CIOStorage s(4u);
  s.Store(1);
  bool threw = false;
  {
    VornTest::FailingNew failing(0);
    try {
      s.Store('x'); // the cell is full: a new one must be chained
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    ASSERT_TRUE(failing.Failed());
  }
  ASSERT_TRUE(threw);
  EXPECT_EQ(s.GetCellMaxSize(), 4u) << "no cell was chained";
  EXPECT_EQ(Content(s), (Bytes{1, 0, 0, 0}));
  s.Store('x');
  EXPECT_EQ(Content(s), (Bytes{1, 0, 0, 0, 'x'})) << "the storage still grows afterwards";
}

class CIOStorageFiles : public ::testing::Test {
protected:
  VornTest::TempDir dir;
};

TEST_F(CIOStorageFiles, ExportWritesTheBareContentAndLoadFileReadsItBack) {
  CIOStorage s(16u);
  Bytes block = Counting(1000);
  s.Store(block.data(), 1000).Store(-1).StoreBit(true);
  const std::string path = dir.File("out.bin");
  ASSERT_TRUE(s.ExportToDisk(path.c_str(), nullptr));
  const Bytes expected = Content(s);
  ASSERT_EQ(expected.size(), 1005u) << "the pending bit was completed into a byte";
  EXPECT_EQ(VornTest::TextBytes(VornTest::ReadFile(path)), expected);

  CIOStorage loaded(path.c_str());
  EXPECT_EQ(loaded.GetCellMaxSize(), 1005u);
  EXPECT_EQ(loaded.GetCellUsedSize(), 0u);
  for (unsigned i = 0; i < 1000; ++i) ASSERT_EQ(loaded.GetByte(), block[i]) << "byte " << i;
  EXPECT_EQ(loaded.GetInt(), -1);
  EXPECT_EQ(loaded.GetByte(), 128);

  CIOStorage again;
  again.LoadFile(path.c_str());
  EXPECT_EQ(again.GetSize(), 0u);
  again.GetInt();
  EXPECT_EQ(again.GetSize(), 4u);
}

// The file name may lie in the storage that loads the file: a text read in place, or the
// collapse block.
TEST_F(CIOStorageFiles, LoadFileOfANameHeldByTheStorage) {
  const std::string path = dir.File("named.bin");
  VornTest::WriteFile(path, "payload");
  for (bool fromCollapse : {false, true}) {
    SCOPED_TRACE(fromCollapse ? "name in the collapse block" : "name read in place");
    CIOStorage s;
    s.Store(path.c_str()).Store('\0');
    const char* name = nullptr;
    if (fromCollapse) {
      name = static_cast<const char*>(s.Collapse());
    } else {
      s.Reset(0);
      name = reinterpret_cast<const char*>(s.GetString());
    }
    s.LoadFile(name);
    ASSERT_EQ(s.GetCellMaxSize(), 7u);
    std::string loaded;
    for (int i = 0; i < 7; ++i) loaded += static_cast<char>(s.GetByte());
    EXPECT_EQ(loaded, "payload");
  }
}

// Each allocation of an operation that replaces the content is refused in turn: the operation
// throws std::bad_alloc and the storage keeps its old content, pending bit included, and stays
// usable.
TEST_F(CIOStorageFiles, ReplacingTheContentKeepsTheOldOneWhenMemoryRunsOut) {
  const std::string path = dir.File("load.bin");
  VornTest::WriteFile(path, "file content");
  const Bytes block = Counting(50);
  CIOStorage source(2u);
  source.Store("abc");
  struct Case {
    const char* name;
    std::function<void(CIOStorage&)> replace;
  } cases[] = {
      {"Clean", [](CIOStorage& s) { s.Clean(); }},
      {"LoadBuffer", [&](CIOStorage& s) { s.LoadBuffer(block.data(), 50); }},
      {"LoadBuffer of null", [](CIOStorage& s) { s.LoadBuffer(nullptr, 50); }},
      {"LoadFile", [&](CIOStorage& s) { s.LoadFile(path.c_str()); }},
      {"LoadFile of a missing file",
       [&](CIOStorage& s) { s.LoadFile(dir.File("missing.bin").c_str()); }},
      {"assignment", [&](CIOStorage& s) { s = source; }},
  };
  const Bytes old{1, 0, 0, 0, 'x', 128};
  for (const Case& c : cases) {
    for (int refused = 0;; ++refused) {
      SCOPED_TRACE(std::string(c.name) + ", allocation " + std::to_string(refused) + " refused");
      CIOStorage s(4u);
      s.Store(1).Store('x').StoreBit(true); // two cells and a pending bit
      bool threw = false;
      bool failed = false;
      {
        VornTest::FailingNew failing(refused);
        try {
          c.replace(s);
        } catch (const std::bad_alloc&) {
          threw = true;
        }
        failed = failing.Failed();
      }
      ASSERT_EQ(threw, failed);
      if (!threw) {
        EXPECT_GT(refused, 0) << "the operation allocates";
        break;
      }
      EXPECT_EQ(s.GetCellMaxSize(), 8u);
      EXPECT_EQ(Content(s), old);
      s.Store('y');
      EXPECT_EQ(Content(s), VornTest::Concat({old, {'y'}}));
    }
  }
}

TEST_F(CIOStorageFiles, ExportModes) {
  const std::string path = dir.File("modes.bin");
  VornTest::WriteFile(path, "old content that is longer");
  CIOStorage s;
  s.Store("abc");
  ASSERT_TRUE(s.ExportToDisk(path.c_str()));
  EXPECT_EQ(VornTest::ReadFile(path), "abc") << "the default mode truncates";
  ASSERT_TRUE(s.ExportToDisk(path.c_str(), "ab"));
  EXPECT_EQ(VornTest::ReadFile(path), "abcabc");

  CIOStorage empty;
  ASSERT_TRUE(empty.ExportToDisk(path.c_str()));
  EXPECT_EQ(VornTest::ReadFile(path), "");

  EXPECT_FALSE(s.ExportToDisk(dir.File("missing/dir/x.bin").c_str()));
  EXPECT_FALSE(s.ExportToDisk(static_cast<const char*>(nullptr)));
  EXPECT_FALSE(s.ExportToDisk(static_cast<FILE*>(nullptr)));
}

TEST_F(CIOStorageFiles, ExportToAStreamAppendsAtItsPlaceAndReportsShortWrites) {
  const std::string path = dir.File("stream.bin");
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("head:", file);
  CIOStorage s(2u);
  s.Store("xyz");
  EXPECT_TRUE(s.ExportToDisk(file));
  std::fclose(file);
  EXPECT_EQ(VornTest::ReadFile(path), "head:xyz");

  FILE* readOnly = std::fopen(path.c_str(), "rb");
  ASSERT_NE(readOnly, nullptr);
  EXPECT_FALSE(s.ExportToDisk(readOnly)) << "nothing can be written to a stream opened for reading";
  std::fclose(readOnly);
}

// Loading name, into a storage holding a value or through the constructor, leaves one empty
// 4096-byte cell whose bytes are zeros: nothing read, never stale memory.
static void ExpectOneEmptyDefaultCell(const std::string& name) {
  SCOPED_TRACE(name);
  CIOStorage s;
  s.Store(1);
  s.LoadFile(name.c_str());
  EXPECT_EQ(s.GetCellMaxSize(), 4096u);
  EXPECT_EQ(s.GetCellUsedSize(), 0u);
  EXPECT_EQ(s.GetInt(), 0) << "the cell's bytes are zeros";
  CIOStorage constructed(name.c_str());
  EXPECT_EQ(constructed.GetCellMaxSize(), 4096u);
  EXPECT_EQ(constructed.GetSize(), 0u);
}

TEST_F(CIOStorageFiles, LoadingAnEmptyOrMissingFileGivesOneEmptyDefaultCell) {
  const std::string empty = dir.File("empty.bin");
  VornTest::WriteFile(empty, "");
  for (const std::string& name : {empty, dir.File("missing.bin")}) ExpectOneEmptyDefaultCell(name);
  CIOStorage none(static_cast<const char*>(nullptr));
  EXPECT_EQ(none.GetCellMaxSize(), 4096u);
}

// Only regular files are loaded. A directory (whose end offset ext4 reports as LLONG_MAX) and a
// pipe holding bytes both load as a file that cannot be opened.
TEST_F(CIOStorageFiles, LoadingANonRegularFileGivesOneEmptyDefaultCell) {
  const std::string directory = dir.File("folder");
  ASSERT_TRUE(VornTest::MakeDirectory(directory));
#ifdef _WIN32
  // Windows has no FIFOs in its file system: only the directory is tried.
  ExpectOneEmptyDefaultCell(directory);
#else
  const std::string pipe = dir.File("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // A writer that keeps the pipe open lets it be opened for reading without waiting.
  const int writer = open(pipe.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  const Bytes filler(8192, 0xAB);
  ASSERT_EQ(write(writer, filler.data(), filler.size()), 8192);
  for (const std::string& name : {directory, pipe}) ExpectOneEmptyDefaultCell(name);
  close(writer);
#endif
}

// A file of more than 4294967295 bytes does not fit one cell: it is not loaded at all (not cut).
// The file is sparse, so it takes no room on the disk.
TEST_F(CIOStorageFiles, FileTooLargeForOneCellIsNotLoaded) {
  const std::string path = dir.File("huge.bin");
  VornTest::WriteFile(path, "head");
  if (!VornTest::ResizeFile(path, (1ull << 32) + 1)) GTEST_SKIP() << "no sparse file here";
  CIOStorage s;
  s.Store(1);
  s.LoadFile(path.c_str());
  EXPECT_EQ(s.GetCellMaxSize(), 4096u);
  EXPECT_EQ(s.GetCellUsedSize(), 0u);
  EXPECT_EQ(s.GetInt(), 0);
}

// A byte half read by GetBit holds no pending bits. Copying, collapsing, exporting or storing the
// storage after it completes nothing and writes over no unread byte; a byte writer writes at the
// cursor, right after the half-read byte.
TEST_F(CIOStorageFiles, HalfReadBitByteIsNeverWrittenBack) {
  const Bytes loaded{0xAA, 0x11, 0x22, 0x33};
  const std::string path = dir.File("bits.bin");
  struct Case {
    const char* name;
    std::function<Bytes(CIOStorage&)> act; // returns the bytes the operation produced
    Bytes produced;
    Bytes afterwards; // the storage's four bytes afterwards
  } cases[] = {
      {"copy",
       [](CIOStorage& s) {
         CIOStorage copy(s);
         return Content(copy);
       },
       {0xAA},
       loaded},
      {"assignment",
       [](CIOStorage& s) {
         CIOStorage assigned;
         assigned = s;
         return Content(assigned);
       },
       {0xAA},
       loaded},
      {"Collapse",
       [](CIOStorage& s) {
         auto* block = static_cast<unsigned char*>(s.Collapse());
         return Bytes(block, block + s.GetSize());
       },
       {0xAA},
       loaded},
      {"ExportToDisk",
       [&](CIOStorage& s) {
         EXPECT_TRUE(s.ExportToDisk(path.c_str()));
         return VornTest::TextBytes(VornTest::ReadFile(path));
       },
       {0xAA},
       loaded},
      {"stored into another",
       [](CIOStorage& s) {
         CIOStorage holder;
         holder.Store(&s);
         return Content(holder);
       },
       {0xAA},
       loaded},
      {"EndBits and Padd",
       [](CIOStorage& s) {
         s.EndBits().Padd();
         return Content(s);
       },
       {0xAA},
       loaded},
      {"a byte writer",
       [](CIOStorage& s) {
         s.Store('x');
         return Content(s);
       },
       {0xAA, 'x'},
       {0xAA, 'x', 0x22, 0x33}},
  };
  for (unsigned count = 1; count < 8; ++count) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(count) + " bits");
      CIOStorage s;
      s.LoadBuffer(loaded.data(), 4);
      ASSERT_EQ(s.GetBits(count), 0xAAu >> (8 - count));
      EXPECT_EQ(c.act(s), c.produced);
      s.Reset(0);
      Bytes now;
      for (int i = 0; i < 4; ++i) now.push_back(s.GetByte());
      EXPECT_EQ(now, c.afterwards);
    }
  }
  // Nothing disturbs the half-read byte itself: its other bits still read.
  CIOStorage s;
  s.LoadBuffer(loaded.data(), 4);
  ASSERT_EQ(s.GetBits(5), 0x15u);
  CIOStorage copy(s);
  EXPECT_EQ(s.GetBits(3), 2u);
  EXPECT_EQ(s.GetByte(), 0x11);
}
