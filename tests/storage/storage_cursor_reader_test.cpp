// CStorageReader against the storage's own readers: random scripts of every reader, bulk reads,
// bits, Reset and GetChunk over short buffers (so that many reads run past the end), with the
// reader handing its state back and the storage read directly in between. Both must give the same
// values and leave the storages in the same state.
#include "storage/storage_bytes.h"

#include <VornCore/storage.h>
#include <VornCore/storage_reader.h>
#include <VornCore/unique_id.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <type_traits>

using VornCore::CIOStorage;
using VornCore::CQuat;
using VornCore::CStorageReader;
using VornCore::CUV;
using VornCore::CVector2;
using VornCore::CVector3;
using VornCore::CVector4;
using VornTest::Bytes;

namespace {

enum Op {
  kByte,
  kWord,
  kInt,
  kDword,
  kLong,
  kFloat,
  kDouble,
  kLongLong,
  kQword,
  kVector2,
  kUV,
  kVector3,
  kVector4,
  kQuat,
  kUniqueID,
  kString,
  kBlock,
  kBit,
  kBits,
  kBytes,
  kWords,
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
  kReset,
  kChunk,
  kOpCount
};

struct Step {
  Op op;
  unsigned count;   // bulk count, block size, bit count, reset offset
  std::string name; // GetChunk's name
};

template <class T> void Append(Bytes& out, const T& value) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(&value);
  out.insert(out.end(), p, p + sizeof(T));
}

// The bulk readers of CStorageReader; on a CIOStorage the same number of single reads.
template <class T, class Reader, class Single, class Bulk>
void ReadMany(Bytes& out, Reader& r, unsigned count, Single single, Bulk bulk) {
  std::unique_ptr<T[]> values(new T[count + 1]);
  unsigned fit = 0;
  if constexpr (std::is_same<Reader, CIOStorage>::value) {
    for (unsigned i = 0; i < count; ++i) {
      if (r.GetCellRemainingSize() >= sizeof(T)) ++fit;
      values[i] = single(r);
    }
    (void)bulk;
  } else {
    fit = bulk(r, values.get(), count);
  }
  Append(out, fit);
  for (unsigned i = 0; i < count; ++i) Append(out, values[i]);
}

// What the step gives on reader r, as bytes (float results bit for bit, texts as their offset
// from base, the cell's start). Reader is CIOStorage or CStorageReader.
template <class Reader> Bytes Do(Reader& r, const Step& s, const unsigned char* base) {
  Bytes out;
  const unsigned n = s.count;
  switch (s.op) {
  case kByte:
    Append(out, r.GetByte());
    break;
  case kWord:
    Append(out, r.GetWord());
    break;
  case kInt:
    Append(out, r.GetInt());
    break;
  case kDword:
    Append(out, r.GetDword());
    break;
  case kLong:
    Append(out, static_cast<int64_t>(r.GetLong()));
    break;
  case kFloat:
    Append(out, r.GetFloat());
    break;
  case kDouble:
    Append(out, r.GetDouble());
    break;
  case kLongLong:
    Append(out, r.GetLongLong());
    break;
  case kQword:
    Append(out, r.GetQword());
    break;
  case kVector2:
    Append(out, CVector2(r.GetVector2()));
    break;
  case kUV:
    Append(out, CUV(r.GetUV()));
    break;
  case kVector3:
    Append(out, CVector3(r.GetVector3()));
    break;
  case kVector4:
    Append(out, CVector4(r.GetVector4()));
    break;
  case kQuat:
    Append(out, CQuat(r.GetQuat()));
    break;
  case kUniqueID: {
    VornCore::UniqueID id(r.GetUniqueID());
    Append(out, id.GetCreationTime());
    Append(out, id.GetDifferentCounter());
    break;
  }
  case kString:
    Append(out, r.GetString() - base);
    break;
  case kBlock: {
    Bytes block(n + 1, 0xAA);
    Append(out, r.GetBlock(block.data(), n));
    out.insert(out.end(), block.begin(), block.end());
    break;
  }
  case kBit:
    Append(out, r.GetBit());
    break;
  case kBits:
    Append(out, r.GetBits(n));
    break;
  case kBytes:
    ReadMany<unsigned char>(
        out, r, n, [](auto& x) { return x.GetByte(); },
        [](auto& x, unsigned char* v, unsigned c) { return x.GetBytes(v, c); });
    break;
  case kWords:
    ReadMany<unsigned short>(
        out, r, n, [](auto& x) { return x.GetWord(); },
        [](auto& x, unsigned short* v, unsigned c) { return x.GetWords(v, c); });
    break;
  case kInts:
    ReadMany<int>(
        out, r, n, [](auto& x) { return x.GetInt(); },
        [](auto& x, int* v, unsigned c) { return x.GetInts(v, c); });
    break;
  case kDwords:
    ReadMany<unsigned>(
        out, r, n, [](auto& x) { return x.GetDword(); },
        [](auto& x, unsigned* v, unsigned c) { return x.GetDwords(v, c); });
    break;
  case kFloats:
    ReadMany<float>(
        out, r, n, [](auto& x) { return x.GetFloat(); },
        [](auto& x, float* v, unsigned c) { return x.GetFloats(v, c); });
    break;
  case kDoubles:
    ReadMany<double>(
        out, r, n, [](auto& x) { return x.GetDouble(); },
        [](auto& x, double* v, unsigned c) { return x.GetDoubles(v, c); });
    break;
  case kLongLongs:
    ReadMany<long long>(
        out, r, n, [](auto& x) { return x.GetLongLong(); },
        [](auto& x, long long* v, unsigned c) { return x.GetLongLongs(v, c); });
    break;
  case kQwords:
    ReadMany<unsigned long long>(
        out, r, n, [](auto& x) { return x.GetQword(); },
        [](auto& x, unsigned long long* v, unsigned c) { return x.GetQwords(v, c); });
    break;
  case kVector2s:
    ReadMany<CVector2>(
        out, r, n, [](auto& x) { return CVector2(x.GetVector2()); },
        [](auto& x, CVector2* v, unsigned c) { return x.GetVector2s(v, c); });
    break;
  case kUVs:
    ReadMany<CUV>(
        out, r, n, [](auto& x) { return CUV(x.GetUV()); },
        [](auto& x, CUV* v, unsigned c) { return x.GetUVs(v, c); });
    break;
  case kVector3s:
    ReadMany<CVector3>(
        out, r, n, [](auto& x) { return CVector3(x.GetVector3()); },
        [](auto& x, CVector3* v, unsigned c) { return x.GetVector3s(v, c); });
    break;
  case kVector4s:
    ReadMany<CVector4>(
        out, r, n, [](auto& x) { return CVector4(x.GetVector4()); },
        [](auto& x, CVector4* v, unsigned c) { return x.GetVector4s(v, c); });
    break;
  case kQuats:
    ReadMany<CQuat>(
        out, r, n, [](auto& x) { return CQuat(x.GetQuat()); },
        [](auto& x, CQuat* v, unsigned c) { return x.GetQuats(v, c); });
    break;
  case kReset:
    r.Reset(n);
    break;
  case kChunk: {
    void* found = r.GetChunk(s.name.c_str());
    Append(out, found == nullptr ? -1 : static_cast<unsigned char*>(found) - base);
    break;
  }
  case kOpCount:
    break;
  }
  // The bit count and overrun flag are part of every answer.
  Append(out, r.HasOverrun());
  Append(out, r.GetCellUsedSize());
  return out;
}

Step RandomStep(std::mt19937& rng, const Bytes& content) {
  Step s{static_cast<Op>(rng() % kOpCount), 0, {}};
  switch (s.op) {
  case kBits:
    s.count = rng() % 33;
    break;
  case kReset:
    s.count = static_cast<unsigned>(rng() % (content.size() + 3));
    break;
  case kChunk:
    // A piece of the content, so that most names are found; now and then one that is not.
    if (!content.empty() && rng() % 4 != 0) {
      std::size_t at = rng() % content.size();
      std::size_t length = rng() % 4;
      for (std::size_t i = at; i < at + length && i < content.size() && content[i] != 0; ++i)
        s.name.push_back(static_cast<char>(content[i]));
    } else {
      s.name = "\x7f\x7e";
    }
    break;
  default:
    s.count = rng() % 7;
    break;
  }
  return s;
}

// The state only the storage shows, read the same way on both: the position PushAddress
// remembers (patched with a marker byte), the half-read bit byte, pending bits and the bytes.
void ExpectSameEnd(CIOStorage& a, CIOStorage& b) {
  ASSERT_EQ(a.GetCellUsedSize(), b.GetCellUsedSize());
  ASSERT_EQ(a.HasOverrun(), b.HasOverrun());
  ASSERT_EQ(a.PushAddress(), b.PushAddress());
  a.PopAddressAndStore(static_cast<unsigned char>(0xEE));
  b.PopAddressAndStore(static_cast<unsigned char>(0xEE));
  ASSERT_EQ(a.GetBits(5), b.GetBits(5)) << "the bit-reading state";
  a.EndBits();
  b.EndBits();
  ASSERT_EQ(a.GetCellUsedSize(), b.GetCellUsedSize()) << "bits pending from StoreBit";
  a.Reset(0);
  b.Reset(0);
  ASSERT_EQ(a.GetCellMaxSize(), b.GetCellMaxSize());
  EXPECT_EQ(0, std::memcmp(a.GetAddress(), b.GetAddress(), a.GetCellMaxSize()));
}

} // namespace

TEST(CStorageReader, ReadsWhatTheStorageReadsAndHandsTheStateBack) {
  std::mt19937 rng(27);
  for (int round = 0; round < 400; ++round) {
    // Short contents, many zero bytes among them (texts end there) and every offset parity.
    Bytes content(rng() % 90);
    for (uint8_t& byte : content) byte = rng() % 3 == 0 ? 0 : static_cast<uint8_t>(rng());
    CIOStorage expected, actual;
    for (CIOStorage* s : {&expected, &actual}) {
      s->LoadBuffer(content.data(), static_cast<unsigned>(content.size()));
      // Pending write bits, which the first byte read drops.
      if (round % 5 == 0) s->StoreBits(5, 3);
    }
    const unsigned char* expectedBase = static_cast<const unsigned char*>(expected.GetAddress());
    const unsigned char* actualBase = static_cast<const unsigned char*>(actual.GetAddress());
    auto reader = std::make_unique<CStorageReader>(actual);
    const int steps = static_cast<int>(rng() % 40);
    for (int i = 0; i < steps; ++i) {
      const Step step = RandomStep(rng, content);
      const Bytes want = Do(expected, step, expectedBase);
      switch (rng() % 8) {
      case 0:
        // Back to the storage for a step, then a new reader.
        reader.reset();
        ASSERT_EQ(want, Do(actual, step, actualBase)) << "round " << round << " step " << i;
        reader = std::make_unique<CStorageReader>(actual);
        break;
      case 1:
        ASSERT_EQ(want, Do(*reader, step, actualBase)) << "round " << round << " step " << i;
        reader->Commit();
        ASSERT_EQ(expected.GetCellUsedSize(), actual.GetCellUsedSize());
        ASSERT_EQ(expected.HasOverrun(), actual.HasOverrun());
        break;
      default:
        ASSERT_EQ(want, Do(*reader, step, actualBase)) << "round " << round << " step " << i;
      }
    }
    reader.reset();
    ExpectSameEnd(expected, actual);
  }
}

TEST(CStorageReader, BulkReadsAtTheEndReadZerosAndSayHowManyFit) {
  // 10 bytes hold two ints and a half: GetInts of 1 to 4 values against the bytes left.
  const Bytes content =
      VornTest::Concat({VornTest::Little(7, 4), VornTest::Little(0xFFFFFFFE, 4), {1, 2}});
  struct Case {
    unsigned count;
    unsigned fit;
    bool overrun;
  };
  for (const Case& c : {Case{1, 1, false}, Case{2, 2, false}, Case{3, 2, true}, Case{4, 2, true}}) {
    CIOStorage s;
    s.LoadBuffer(content.data(), static_cast<unsigned>(content.size()));
    int values[4] = {9, 9, 9, 9};
    {
      CStorageReader r(s);
      EXPECT_EQ(r.GetInts(values, c.count), c.fit) << c.count;
    }
    EXPECT_EQ(values[0], 7);
    for (unsigned i = 1; i < c.count; ++i) EXPECT_EQ(values[i], i == 1 ? -2 : 0) << i;
    EXPECT_EQ(s.HasOverrun(), c.overrun) << c.count;
    EXPECT_EQ(s.GetCellUsedSize(), c.overrun ? 10u : 4u * c.count) << c.count;
  }
}

TEST(CStorageReader, FindsTextsAsTheStorageDoesAtEveryLengthAndEnd) {
  // The reader's GetString has its own copy of the storage's scan (in place for the 32 bytes a
  // cell has room for, by memchr for the rest): texts of every length up to past those 32 bytes,
  // at every distance from the cell's end and at three alignments, made of bytes that look like
  // zeros to a careless bit trick (0x01 borrows, 0x80 and 0xFF carry the flag bits), then zeros
  // and other bytes. The random scripts above seldom reach these lengths.
  const uint8_t fill[] = {'a', 0x01, 0x7F, 0x80, 0xFF, 0x01, 0x01};
  for (unsigned lead = 0; lead < 3; ++lead) {
    for (unsigned length = 0; length <= 40; ++length) {
      // after: the bytes from the text's zero byte on; none leaves the cell's end to stop it.
      for (unsigned after = 0; after <= 36; ++after) {
        Bytes content(lead, 'L');
        for (unsigned i = 0; i < length; ++i) content.push_back(fill[(i + length) % 7]);
        for (unsigned i = 0; i < after; ++i) content.push_back(i % 5 == 0 ? 0 : fill[i % 7]);
        if (content.empty()) continue; // no block: LoadBuffer makes a fresh storage
        CIOStorage expected, actual;
        for (CIOStorage* s : {&expected, &actual}) {
          s->LoadBuffer(content.data(), static_cast<unsigned>(content.size()));
          for (unsigned i = 0; i < lead; ++i) s->GetByte();
        }
        const unsigned char* base = static_cast<const unsigned char*>(expected.GetAddress());
        const std::ptrdiff_t want = expected.GetString() - base;
        const unsigned char* start = static_cast<const unsigned char*>(actual.GetAddress());
        std::ptrdiff_t got;
        {
          CStorageReader r(actual);
          got = r.GetString() - start;
        }
        SCOPED_TRACE("lead " + std::to_string(lead) + " length " + std::to_string(length) +
                     " after " + std::to_string(after));
        ASSERT_EQ(got, want);
        ExpectSameEnd(expected, actual);
      }
    }
  }
}
