// The golden corpus on this host: each file in tests/data/golden was written once on x86-64 by
// make_golden. Here the readers must give back every value the generator wrote, the writers must
// give the same bytes again, and the math must give the same bits. Any difference is a host on
// which stored data or results are not what another host makes of them.
#include "golden/golden_content.h"
#include "support/process.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using VornCore::CIOStorage;
using namespace VornGolden;

namespace {

std::string GoldenPath(const char* name) { return std::string(VORN_GOLDEN_DIR) + "/" + name; }

// A golden file's bytes; an empty text when it cannot be read, which every test reports.
std::string Golden(const char* name) { return VornTest::ReadFile(GoldenPath(name)); }

// The storage's content, pending bits completed.
std::string Content(CIOStorage& storage) {
  storage.EndBits();
  std::string bytes(storage.GetSize(), '\0');
  if (!bytes.empty()) storage.Collapse(&bytes[0]);
  return bytes;
}

std::string Hex(uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

// Where two byte strings first differ, for a failure message that points into the file.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& golden) {
  if (actual == golden) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < actual.size() && at < golden.size() && actual[at] == golden[at]) ++at;
  auto byteAt = [](const std::string& s, size_t i) {
    return i < s.size() ? std::to_string(static_cast<unsigned char>(s[i])) : std::string("end");
  };
  return ::testing::AssertionFailure()
         << actual.size() << " bytes against " << golden.size() << " golden; first difference at "
         << at << ": " << byteAt(actual, at) << " instead of " << byteAt(golden, at);
}

// "\n" as the text writers store it.
std::string WithCarriageReturns(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// What printf prints for the value of a text writer entry, in the "C" locale the tests run in.
// printf's "%f" of a double. MinGW's printf drops the sign of a NaN, which glibc's writes, and the
// storage's text form with it on every platform: there the sign is put back.
std::string PrintedFixed(double value) {
  char text[400];
  std::snprintf(text, sizeof text, "%f", value);
#ifdef _WIN32
  if (std::isnan(value) && std::signbit(value) && text[0] != '-') return std::string("-") + text;
#endif
  return text;
}

std::string PrintedText(const StorageEntry& e) {
  char text[400];
  const uint64_t v = e.value;
  switch (e.op) {
  case Op::AsciiBool:
    return v != 0 ? "true" : "false";
  case Op::AsciiChar: // the byte's signed value
    std::snprintf(text, sizeof text, "%d",
                  (v & 0xFF) >= 0x80 ? static_cast<int>(v & 0xFF) - 256
                                     : static_cast<int>(v & 0xFF));
    return text;
  case Op::AsciiSignedChar:
  case Op::AsciiShort:
  case Op::AsciiInt:
  case Op::AsciiLong:
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(SignedOf(v)));
    return text;
  case Op::AsciiUnsignedChar:
  case Op::AsciiUnsignedShort:
  case Op::AsciiUnsignedInt:
  case Op::AsciiUnsignedLong:
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(v));
    return text;
  case Op::AsciiFloat: {
    float f;
    SetBits(f, static_cast<uint32_t>(v));
    return PrintedFixed(static_cast<double>(f));
  }
  case Op::AsciiDouble: {
    double d;
    SetBits(d, v);
    return PrintedFixed(d);
  }
  case Op::AsciiText:
  case Op::AsciiString:
    return WithCarriageReturns(e.text);
  case Op::Formatted:
    std::snprintf(text, sizeof text, e.text.c_str(), TypedValue<int>(v),
                  static_cast<unsigned int>(e.extra), e.real, e.text2.c_str());
    return WithCarriageReturns(text);
  default:
    return "";
  }
}

// What a typed entry reads back as, in the form ReadTyped returns.
uint64_t StoredValue(Op type, uint64_t v) {
  switch (type) {
  case Op::Bool:
    return v != 0 ? 1 : 0;
  case Op::Char:
  case Op::SignedChar:
  case Op::UnsignedChar:
    return v & 0xFF;
  case Op::UnsignedShort:
    return v & 0xFFFF;
  case Op::UnsignedInt:
  case Op::UnsignedLong:
  case Op::Float:
    return v & 0xFFFFFFFFu;
  default:
    return v; // signed values and doubles as the entry holds them
  }
}

// Reads the entries back in order, each through the reader of its type, and checks them.
class EntryReader {
public:
  explicit EntryReader(CIOStorage& storage) : m_s(storage) {}

  void Check(const StorageEntry& e) {
    if (!IsBitOp(e.op)) FinishBits();
    switch (e.op) {
    case Op::Bool:
    case Op::Char:
    case Op::SignedChar:
    case Op::UnsignedChar:
    case Op::Short:
    case Op::UnsignedShort:
    case Op::Int:
    case Op::UnsignedInt:
    case Op::Long:
    case Op::UnsignedLong:
    case Op::Float:
    case Op::Double:
      EXPECT_EQ(Hex(ReadTyped(e.op)), Hex(StoredValue(e.op, e.value)));
      break;
    case Op::Placeholder: // holds the patched value
      EXPECT_EQ(Hex(ReadTyped(e.type)), Hex(StoredValue(e.type, e.value)));
      break;
    case Op::Patch:
      break;
    case Op::Text:
    case Op::StringText:
      EXPECT_EQ(ReadText(), e.text);
      break;
    case Op::Identity: {
      const VornCore::UniqueID& id = m_s.GetUniqueID();
      EXPECT_EQ(id.GetCreationTime(), SignedOf(e.value));
      EXPECT_EQ(id.GetDifferentCounter(), static_cast<uint32_t>(e.extra));
      break;
    }
    case Op::Vector2:
      ExpectFloats(m_s.GetVector2(), e);
      break;
    case Op::UV:
      ExpectFloats(m_s.GetUV(), e);
      break;
    case Op::Vector3:
      ExpectFloats(m_s.GetVector3(), e);
      break;
    case Op::Vector4:
      ExpectFloats(m_s.GetVector4(), e);
      break;
    case Op::Quat:
      ExpectFloats(m_s.GetQuat(), e);
      break;
    case Op::Block: {
      std::string bytes;
      for (size_t i = 0; i < e.text.size(); ++i) bytes.push_back(static_cast<char>(m_s.GetByte()));
      EXPECT_EQ(bytes, e.text);
      break;
    }
    case Op::Bit:
      EXPECT_EQ(m_s.GetBit(), e.value != 0);
      ++m_bitsRead;
      break;
    case Op::Bits: {
      // Only the low 32 bits of a wider field remain; the zeros above them were read first.
      const unsigned int count = static_cast<unsigned int>(e.extra);
      const uint64_t mask = count >= 32 ? 0xFFFFFFFFull : (1ull << count) - 1;
      EXPECT_EQ(m_s.GetBits(count), static_cast<unsigned int>(e.value & mask)) << count << " bits";
      m_bitsRead += count;
      break;
    }
    case Op::EndBits:
      FinishBits();
      break;
    case Op::Padd: {
      const unsigned int size = m_s.GetCellUsedSize();
      const unsigned int zeros = size >= 8 ? size - size % 8 : 0;
      unsigned int nonzero = 0;
      for (unsigned int i = 0; i < zeros; ++i) nonzero += m_s.GetByte() != 0 ? 1 : 0;
      EXPECT_EQ(nonzero, 0u) << "in " << zeros << " padding bytes after " << size;
      break;
    }
    case Op::Embedded:
      EXPECT_EQ(m_s.GetInt(), TypedValue<int>(e.value));
      EXPECT_EQ(Hex(FloatBits()), Hex(e.floats[0]));
      EXPECT_EQ(ReadText(), e.text);
      EXPECT_EQ(m_s.GetBits(3), static_cast<unsigned int>(e.extra));
      m_bitsRead = 3;
      break;
    case Op::Marker: {
      m_markerEnd = m_s.GetCellUsedSize() + static_cast<unsigned int>(e.text.size());
      std::string bytes;
      for (size_t i = 0; i < e.text.size(); ++i) bytes.push_back(static_cast<char>(m_s.GetByte()));
      EXPECT_EQ(bytes, e.text);
      break;
    }
    default:
      EXPECT_EQ(ReadText(), PrintedText(e));
      break; // the text writers
    }
  }

  // Reads the zero bits that complete a byte begun by bit reads.
  void FinishBits() {
    const unsigned int rest = (8 - m_bitsRead % 8) % 8;
    m_bitsRead = 0;
    if (rest != 0) {
      EXPECT_EQ(m_s.GetBits(rest), 0u) << "the " << rest << " completing bits";
    }
  }

  unsigned int MarkerEnd() const { return m_markerEnd; }

private:
  static bool IsBitOp(Op op) { return op == Op::Bit || op == Op::Bits || op == Op::EndBits; }

  // GetFloat returns a float; its bits are taken at once.
  uint32_t FloatBits() {
    const float f = m_s.GetFloat();
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
  }

  uint64_t ReadTyped(Op type) {
    switch (type) {
    case Op::Bool:
    case Op::Char:
    case Op::SignedChar:
    case Op::UnsignedChar:
      return m_s.GetByte();
    case Op::Short: {
      const unsigned int w = m_s.GetWord();
      return Twos(w >= 0x8000 ? static_cast<int64_t>(w) - 0x10000 : static_cast<int64_t>(w));
    }
    case Op::UnsignedShort:
      return m_s.GetWord();
    case Op::Int:
      return Twos(m_s.GetInt());
    case Op::UnsignedInt:
    case Op::UnsignedLong:
      return m_s.GetDword();
    case Op::Long:
      return Twos(m_s.GetLong());
    case Op::Float:
      return FloatBits();
    case Op::Double: {
      // No double reader: the 8-byte image is two little-endian words, the low one first.
      const uint64_t low = m_s.GetDword();
      return low | uint64_t{m_s.GetDword()} << 32;
    }
    default:
      return 0;
    }
  }

  std::string ReadText() { return reinterpret_cast<const char*>(m_s.GetString()); }

  template <class T> void ExpectFloats(const T& value, const StorageEntry& e) {
    std::array<uint32_t, 4> read{}, written{};
    std::memcpy(read.data(), &value, sizeof(T));
    std::memcpy(written.data(), e.floats, sizeof(T));
    EXPECT_EQ(read, written);
  }

  CIOStorage& m_s;
  unsigned int m_bitsRead = 0;
  unsigned int m_markerEnd = 0;
};

const char* OpName(Op op) {
  static const char* const kNames[] = {"Bool",
                                       "Char",
                                       "SignedChar",
                                       "UnsignedChar",
                                       "Short",
                                       "UnsignedShort",
                                       "Int",
                                       "UnsignedInt",
                                       "Long",
                                       "UnsignedLong",
                                       "Float",
                                       "Double",
                                       "Text",
                                       "StringText",
                                       "Identity",
                                       "Vector2",
                                       "UV",
                                       "Vector3",
                                       "Vector4",
                                       "Quat",
                                       "Block",
                                       "Bit",
                                       "Bits",
                                       "EndBits",
                                       "AsciiBool",
                                       "AsciiChar",
                                       "AsciiSignedChar",
                                       "AsciiShort",
                                       "AsciiInt",
                                       "AsciiLong",
                                       "AsciiUnsignedChar",
                                       "AsciiUnsignedShort",
                                       "AsciiUnsignedInt",
                                       "AsciiUnsignedLong",
                                       "AsciiFloat",
                                       "AsciiDouble",
                                       "AsciiText",
                                       "AsciiString",
                                       "Formatted",
                                       "Placeholder",
                                       "Patch",
                                       "Padd",
                                       "Embedded",
                                       "Marker"};
  static_assert(sizeof kNames / sizeof kNames[0] == static_cast<size_t>(Op::Marker) + 1,
                "a name for every operation");
  return kNames[static_cast<size_t>(op)];
}

} // namespace

TEST(GoldenStorage, ReadersGiveBackEveryValueWritten) {
  const std::string golden = Golden(kStorageFile);
  ASSERT_FALSE(golden.empty()) << GoldenPath(kStorageFile);
  CIOStorage loaded(GoldenPath(kStorageFile).c_str());
  ASSERT_EQ(loaded.GetCellMaxSize(), golden.size()) << "the file in one cell";

  const std::vector<StorageEntry> entries = StorageEntries();
  EntryReader reader(loaded);
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i) + " (" + OpName(entries[i].op) + ") at byte " +
                 std::to_string(loaded.GetCellUsedSize()));
    reader.Check(entries[i]);
  }
  reader.FinishBits();
  EXPECT_EQ(loaded.GetCellUsedSize(), golden.size()) << "every byte is read, and no more";

  // The marker is found again from the start of the cell, the cursor just past it.
  loaded.Reset(0);
  const unsigned char* start = static_cast<const unsigned char*>(loaded.GetAddress());
  std::string marker;
  for (const StorageEntry& e : entries)
    if (e.op == Op::Marker) marker = e.text;
  ASSERT_FALSE(marker.empty());
  EXPECT_EQ(loaded.GetChunk(marker.c_str()), start + reader.MarkerEnd());
  EXPECT_EQ(loaded.GetCellUsedSize(), reader.MarkerEnd());
}

TEST(GoldenStorage, WritersGiveTheGoldenBytes) {
  const std::string golden = Golden(kStorageFile);
  ASSERT_FALSE(golden.empty()) << GoldenPath(kStorageFile);
  const std::vector<StorageEntry> entries = StorageEntries();

  // Written as the generator wrote it, through a chain of small cells, and exported.
  CIOStorage chained(kStorageCellSize);
  ASSERT_TRUE(WriteStorage(chained, entries));
  ASSERT_GT(chained.GetCellMaxSize(), 8 * kStorageCellSize) << "the content spans many cells";
  VornTest::TempDir dir;
  const std::string path = dir.File("storage.bin");
  ASSERT_TRUE(chained.ExportToDisk(path.c_str()));
  EXPECT_TRUE(SameBytes(VornTest::ReadFile(path), golden));

  // The cells a content happens to lie in change no byte of it.
  CIOStorage single;
  ASSERT_TRUE(WriteStorage(single, entries));
  EXPECT_TRUE(SameBytes(Content(single), golden));
}

TEST(GoldenCompressed, DecompressesToTheSourceAndCompressesToTheGoldenBytes) {
  const std::string golden = Golden(kCompressedFile);
  ASSERT_FALSE(golden.empty()) << GoldenPath(kCompressedFile);
  const std::vector<unsigned char> source = CompressionSource();

  // One byte more than the source: a longer result would show.
  std::vector<unsigned char> plain(source.size() + 1);
  int length = static_cast<int>(plain.size());
  ASSERT_TRUE(VornCore::CCompressor::UncompressZIP(
      plain.data(), &length, reinterpret_cast<const unsigned char*>(golden.data()),
      static_cast<int>(golden.size())));
  plain.resize(static_cast<size_t>(length));
  EXPECT_EQ(plain, source);

  // zlib's deflate is deterministic for one version and level; another zlib may choose other
  // matches and still be right, which the decompression above shows.
  std::vector<unsigned char> packed(source.size() + source.size() / 1000 + 64);
  int packedLength = static_cast<int>(packed.size());
  ASSERT_TRUE(VornCore::CCompressor::CompressZIP(packed.data(), &packedLength, source.data(),
                                                 static_cast<int>(source.size())));
  EXPECT_TRUE(SameBytes(std::string(packed.begin(), packed.begin() + packedLength), golden))
      << "zlib " << zlibVersion();
}

namespace {

// Shows a loader's protected records.
class GoldenLoader : public VornPCB::PCBLoaderBasic {
public:
  const VornPCB::PCBHeader& Header() const { return header; }
  const VornPCB::PCBList<VornPCB::PCBItem>& Items(int list) {
    return *GetItemList(static_cast<VornPCB::PCB_LIST>(list));
  }
  const VornPCB::PCBList<VornPCB::PCBAnimMAT>& Anims() const { return listL; }
};

std::string NameOf(const VornCore::String& name) { return name.Get() != nullptr ? name.Get() : ""; }

// A key's 36 bytes as nine words: the time and the bits of every float, NaNs included.
std::array<uint32_t, 9> KeyWords(const VornCore::KeyFloat& key) {
  std::array<uint32_t, 9> words{};
  std::memcpy(words.data(), &key, sizeof key);
  return words;
}

} // namespace

TEST(GoldenModel, LoaderReadsEveryRecord) {
  ASSERT_FALSE(Golden(kModelFile).empty()) << GoldenPath(kModelFile);
  GoldenLoader loader;
  ASSERT_TRUE(loader.LoadPCB(VornCore::String(GoldenPath(kModelFile).c_str())));
  const ModelContent model = GoldenModel();

  EXPECT_EQ(NameOf(loader.Header().name), NameOf(model.header.name));
  EXPECT_EQ(loader.Header().payload, model.header.payload);
  for (int l = 0; l < VornPCB::kPCBItemListCount; ++l) {
    SCOPED_TRACE(std::string("list ") + VornPCB::PCBListLetter(static_cast<VornPCB::PCB_LIST>(l)));
    const VornPCB::PCBList<VornPCB::PCBItem>& list = loader.Items(l);
    ASSERT_EQ(list.count, static_cast<int32_t>(model.items[l].size()));
    for (int32_t i = 0; i < list.count; ++i) {
      EXPECT_EQ(NameOf(list.records[i]->name), NameOf(model.items[l][static_cast<size_t>(i)].name));
      EXPECT_EQ(list.records[i]->payload, model.items[l][static_cast<size_t>(i)].payload);
    }
  }
  const VornPCB::PCBList<VornPCB::PCBAnimMAT>& anims = loader.Anims();
  ASSERT_EQ(anims.count, static_cast<int32_t>(model.anims.size()));
  for (int32_t a = 0; a < anims.count; ++a) {
    const VornPCB::PCBAnimMAT& expected = model.anims[static_cast<size_t>(a)];
    SCOPED_TRACE("track " + NameOf(expected.name));
    EXPECT_EQ(NameOf(anims.records[a]->name), NameOf(expected.name));
    ASSERT_EQ(anims.records[a]->keys.size(), expected.keys.size());
    for (size_t k = 0; k < expected.keys.size(); ++k)
      EXPECT_EQ(KeyWords(anims.records[a]->keys[k]), KeyWords(expected.keys[k])) << "key " << k;
  }
}

TEST(GoldenModel, WriterGivesTheGoldenBytes) {
  const std::string golden = Golden(kModelFile);
  ASSERT_FALSE(golden.empty()) << GoldenPath(kModelFile);
  VornPCB::PCBWriter writer;
  FillWriter(writer, GoldenModel());
  VornTest::TempDir dir;
  const std::string path = dir.File("model.pcb");
  ASSERT_TRUE(writer.Save(path.c_str()));
  EXPECT_TRUE(SameBytes(VornTest::ReadFile(path), golden));

  // What the loader made of the file writes the file again.
  GoldenLoader loader;
  ASSERT_TRUE(loader.LoadPCB(VornCore::String(GoldenPath(kModelFile).c_str())));
  VornPCB::PCBWriter again;
  again.SetHeader(loader.Header());
  for (int l = 0; l < VornPCB::kPCBItemListCount; ++l) {
    const VornPCB::PCBList<VornPCB::PCBItem>& list = loader.Items(l);
    for (int32_t i = 0; i < list.count; ++i)
      ASSERT_TRUE(again.AddItem(static_cast<VornPCB::PCB_LIST>(l), *list.records[i]));
  }
  for (int32_t a = 0; a < loader.Anims().count; ++a) again.AddAnimMAT(*loader.Anims().records[a]);
  CIOStorage image;
  ASSERT_TRUE(again.Write(image));
  EXPECT_TRUE(SameBytes(Content(image), golden));
}

TEST(GoldenMath, EveryGroupGivesTheGoldenBits) {
  const std::string golden = Golden(kMathFile);
  ASSERT_FALSE(golden.empty()) << GoldenPath(kMathFile);
  std::vector<MathGroup> stored;
  std::istringstream lines(golden);
  std::string name, hash;
  unsigned long long count = 0;
  while (lines >> name >> count >> hash)
    stored.push_back({name, count, std::stoull(hash, nullptr, 16)});

  const std::vector<MathGroup> computed = MathHashes();
  ASSERT_EQ(stored.size(), computed.size());
  for (size_t g = 0; g < computed.size(); ++g) {
    SCOPED_TRACE("group " + computed[g].name);
    EXPECT_EQ(stored[g].name, computed[g].name);
    EXPECT_EQ(stored[g].count, computed[g].count);
    EXPECT_EQ(Hex(stored[g].hash), Hex(computed[g].hash));
  }
  // The file is exactly what the generator writes: nothing else in it goes unchecked.
  EXPECT_EQ(MathFileText(computed), golden);
}
