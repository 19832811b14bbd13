// CIOStorage moves (content taken whole, the source left empty and usable, storages in standard
// containers) and Store(std::string_view).
#include "storage/storage_bytes.h"

#include <VornCore/storage.h>
#include <VornCore/storage_reader.h>
#include <VornCore/storage_writer.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

using VornCore::CIOStorage;
using VornTest::Bytes;
using VornTest::Content;
using VornTest::TextBytes;

static_assert(std::is_nothrow_move_constructible<CIOStorage>::value, "noexcept move");
static_assert(std::is_nothrow_move_assignable<CIOStorage>::value, "noexcept move assignment");

namespace {

// Every operation on a storage whose content was moved away behaves as on an empty storage that
// holds no bytes: readers overrun, nothing is found, and writing starts a fresh content.
void ExpectEmptyAndUsable(CIOStorage& s) {
  EXPECT_EQ(s.GetSize(), 0u);
  EXPECT_EQ(s.GetCellMaxSize(), 0u);
  EXPECT_EQ(s.Collapse(), nullptr);
  EXPECT_EQ(s.GetInt(), 0);
  EXPECT_EQ(s.GetVector3(), VornCore::CVector3());
  EXPECT_EQ(*s.GetString(), 0);
  EXPECT_EQ(s.GetChunk("x"), nullptr);
  EXPECT_TRUE(s.HasOverrun());
  EXPECT_TRUE(s.PushAddress());
  s.PopAddressAndStore(1.0); // lands nowhere: the pushed place holds no byte
  CIOStorage copy(s);
  EXPECT_EQ(copy.GetSize(), 0u);

  s.Store(7).StoreBit(true).Store("ab");
  {
    VornCore::CStorageWriter w(s);
    w.Store(static_cast<short>(-2));
  }
  EXPECT_EQ(Content(s),
            VornTest::Concat(
                {VornTest::Little(7, 4), {128}, TextBytes("ab"), VornTest::Little(0xFFFE, 2)}));
}

} // namespace

TEST(CIOStorage, MoveTakesTheContentAndLeavesTheSourceEmpty) {
  // A storage of several cells, a collapse block, an address pushed and bits pending.
  CIOStorage source(4);
  source.Store(0).Store("cells never move");
  void* block = source.Collapse();
  ASSERT_NE(block, nullptr);
  source.Store(0);
  ASSERT_TRUE(source.PushAddress());
  source.StoreBits(5, 3);
  const Bytes head = VornTest::Concat({VornTest::Little(0, 4), TextBytes("cells never move")});

  CIOStorage moved(std::move(source));
  EXPECT_EQ(std::memcmp(block, head.data(), head.size()), 0) << "the collapse block moved along";
  moved.PopAddressAndStore(99); // the address pushed in source
  const Bytes before = VornTest::Concat({head, VornTest::Little(99, 4), {160}});
  EXPECT_EQ(Content(moved), before);
  ExpectEmptyAndUsable(source);

  // Assignment discards the old content; a storage moved onto itself keeps its own.
  CIOStorage target(8);
  target.Store(1.5);
  target = std::move(moved);
  EXPECT_EQ(Content(target), before);
  ExpectEmptyAndUsable(moved);
  CIOStorage& alias = target;
  target = std::move(alias);
  EXPECT_EQ(Content(target), before);

  // Pushed addresses move with the cells they point into.
  CIOStorage patched;
  patched.Store(0);
  ASSERT_TRUE(patched.PushAddress());
  patched.Store(5);
  CIOStorage taken(std::move(patched));
  taken.PopAddressAndStore(3);
  EXPECT_EQ(Content(taken), VornTest::Concat({VornTest::Little(3, 4), VornTest::Little(5, 4)}));
}

TEST(CIOStorage, StoragesInAVectorSurviveItsGrowth) {
  std::vector<CIOStorage> storages;
  storages.reserve(2);
  std::vector<const unsigned char*> texts;
  for (int i = 0; i < 40; ++i) {
    std::string text = "storage " + std::to_string(i);
    CIOStorage s;
    s.Store(text.c_str()).Store('\0');
    s.Reset(0);
    texts.push_back(s.GetString()); // points into the cell, which moves with the content
    storages.push_back(std::move(s));
  }
  EXPECT_GT(storages.capacity(), 2u) << "the vector moved its storages as it grew";
  for (int i = 0; i < 40; ++i) {
    const std::string text = "storage " + std::to_string(i);
    EXPECT_EQ(reinterpret_cast<const char*>(texts[static_cast<std::size_t>(i)]), text);
    EXPECT_EQ(Content(storages[static_cast<std::size_t>(i)]), TextBytes(text + '\0'));
  }
  storages.erase(storages.begin()); // move assignment down the vector
  EXPECT_EQ(Content(storages.front()), TextBytes(std::string("storage 1") + '\0'));
}

TEST(CIOStorage, StoreStringViewWritesTheCharactersAlone) {
  struct Case {
    std::string_view text;
    Bytes bytes;
  };
  const Case cases[] = {
      {"", {}},
      {"abc", TextBytes("abc")},
      {std::string_view("a\0b", 3), {'a', 0, 'b'}},
      {"line\n", TextBytes("line\n")}, // not a text form: no line-end translation
  };
  for (const Case& c : cases) {
    // After pending bits, which are completed first as by every byte writer.
    CIOStorage s, viaWriter;
    s.StoreBit(true).Store(c.text);
    viaWriter.StoreBit(true);
    {
      VornCore::CStorageWriter w(viaWriter);
      w.Store(c.text);
    }
    const Bytes want = VornTest::Concat({{128}, c.bytes});
    EXPECT_EQ(Content(s), want) << c.text;
    EXPECT_EQ(Content(viaWriter), want) << c.text;
  }
  // A std::string goes through the view; a literal still takes Store(const char*).
  CIOStorage s;
  s.Store(std::string("xy")).Store("z");
  EXPECT_EQ(Content(s), TextBytes("xyz"));
}
