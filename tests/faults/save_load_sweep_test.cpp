// The typical save and load of a host under every allocation and file fault: values through every
// writer with a back-patched size, Collapse, CompressZIP, ExportToDisk over an old save, the file
// found again with FindFile through a registered path, LoadFile, UncompressZIP, LoadBuffer,
// GetChunk and the readers. Each run either reads back exactly what was stored or stops at a step
// that reported its failure (false, null, a loaded size that does not match, std::bad_alloc), and
// the file on disk holds the old save until ExportToDisk has written the whole new one.
#include "faults/fault_sweep.h"
#include "files/sandbox.h"

#include <VornCore/VornCore.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

using namespace VornCore;

namespace VornTest {
namespace {

constexpr char kMarker[] = "SCN1";
constexpr char kOldSave[] = "the previous save";
// Enough bytes to run the content over three cells (4096, 8192, then 16384 bytes).
constexpr unsigned int kFillerSize = 9000;
constexpr std::size_t kMostContent = 32768;

// How far a run came: each step after the first is reached only if the one before succeeded.
enum class Step {
  kNone,
  kStored,
  kCompressed,
  kExported,
  kRegistered,
  kFound,
  kLoaded,
  kUnpacked,
  kChunk,
  kRead
};

// What the readers gave back.
struct Values {
  unsigned char flag, letter, small, big;
  unsigned short negative, word;
  int blockSize, number;
  unsigned int dword;
  long negativeLong;
  unsigned int unsignedLong;
  float single;
  uint64_t doubleBits;
  char name[16];
  int64_t time;
  uint32_t counter;
  CVector2 v2;
  CUV uv;
  CVector3 v3;
  CVector4 v4;
  CQuat q;
  unsigned int bits;
  bool bit;
  unsigned int blockRead;
};

bool SameValues(const Values& a, const Values& b) {
  auto same2 = [](const CVector2& p, const CVector2& q) { return p.x == q.x && p.y == q.y; };
  auto same3 = [](const CVector3& p, const CVector3& q) {
    return p.x == q.x && p.y == q.y && p.z == q.z;
  };
  auto same4 = [](const CVector4& p, const CVector4& q) {
    return p.x == q.x && p.y == q.y && p.z == q.z && p.w == q.w;
  };
  return a.flag == b.flag && a.letter == b.letter && a.small == b.small && a.big == b.big &&
         a.negative == b.negative && a.word == b.word && a.blockSize == b.blockSize &&
         a.number == b.number && a.dword == b.dword && a.negativeLong == b.negativeLong &&
         a.unsignedLong == b.unsignedLong && a.single == b.single && a.doubleBits == b.doubleBits &&
         std::strcmp(a.name, b.name) == 0 && a.time == b.time && a.counter == b.counter &&
         same2(a.v2, b.v2) && a.uv.u == b.uv.u && a.uv.v == b.uv.v && same3(a.v3, b.v3) &&
         same4(a.v4, b.v4) && a.q.x == b.q.x && a.q.y == b.q.y && a.q.z == b.q.z &&
         a.q.w == b.q.w && a.bits == b.bits && a.bit == b.bit && a.blockRead == b.blockRead;
}

// Everything one run got, in plain memory: the sweep holds a run to the blocks it gives back.
struct Outcome {
  Step reached = Step::kNone;
  bool copyMatches = false;
  bool exported = false;
  unsigned int rawSize = 0;
  std::array<unsigned char, kMostContent> raw{};
  Values values{};
};

class SaveLoadSweep : public testing::TestWithParam<SweepCase> {
protected:
  void SetUp() override {
    DisableMessageBoxOnCriticalLog();
    for (unsigned int i = 0; i < kFillerSize; ++i) m_filler[i] = static_cast<unsigned char>(i * 7);
    m_packed.resize(kMostContent + kMostContent / 1000 + 64);
    m_unpacked.resize(kMostContent);
    m_id.Set(1700000000, 42);
    m_path = m_dir / ChangeExtension("Scene.Layout", "vsc");
  }

  // Every writer, with the block's size patched in once the block is written. False when the
  // address could not be pushed.
  bool StoreScene(CIOStorage& out) {
    out.StoreASCII("Vorn fault scene\n").StoreASCII(true).StoreASCII(-5).StoreASCII(7u);
    out.StoreASCII(0.25f).StoreASCII(2.5).StoreASCII("%s %d\n", "objects", 3);
    out.Store(kMarker);
    out.Store(true).Store('c').Store(static_cast<signed char>(-2));
    out.Store(static_cast<unsigned char>(200)).Store(static_cast<short>(-300));
    out.Store(static_cast<unsigned short>(60000));
    out.Store(0);
    if (!out.PushAddress()) return false;
    const unsigned int blockStart = out.GetSize();
    out.Store(123456).Store(4000000000u).Store(-7L).Store(9UL).Store(1.5f).Store(0.125);
    out.Store(String("Crate.001")).Store('\0');
    out.Store(m_id);
    out.Store(CVector2(1.0f, 2.0f)).Store(CUV(0.5f, 0.25f)).Store(CVector3(-1.0f, 0.0f, 1e-3f));
    out.Store(CVector4(1.0f, 2.0f, 3.0f, 4.0f)).Store(CQuat(0.0f, 0.0f, 0.0f, 1.0f));
    out.StoreBits(5, 3).StoreBit(true).EndBits();
    out.Store(m_filler, kFillerSize);
    CIOStorage inner;
    inner.Store(77).Store("inner");
    out.Store(&inner);
    out.Padd();
    out.PopAddressAndStore(static_cast<int>(out.GetSize() - blockStart));
    return true;
  }

  void ReadScene(CIOStorage& back, Values& v) {
    v.flag = back.GetByte();
    v.letter = back.GetByte();
    v.small = back.GetByte();
    v.big = back.GetByte();
    v.negative = back.GetWord();
    v.word = back.GetWord();
    v.blockSize = back.GetInt();
    const unsigned int readStart = back.GetCellUsedSize();
    v.number = back.GetInt();
    v.dword = back.GetDword();
    v.negativeLong = back.GetLong();
    v.unsignedLong = back.GetDword();
    v.single = back.GetFloat();
    const uint64_t low = back.GetDword();
    v.doubleBits = low | uint64_t{back.GetDword()} << 32;
    std::strncpy(v.name, reinterpret_cast<const char*>(back.GetString()), sizeof v.name - 1);
    const UniqueID& id = back.GetUniqueID();
    v.time = id.GetCreationTime();
    v.counter = id.GetDifferentCounter();
    v.v2 = back.GetVector2();
    v.uv = back.GetUV();
    v.v3 = back.GetVector3();
    v.v4 = back.GetVector4();
    v.q = back.GetQuat();
    v.bits = back.GetBits(3);
    v.bit = back.GetBit();
    v.blockRead = back.GetCellMaxSize() - readStart; // the block runs to the end
  }

  // The host's save and load, stopping at the first step that reports a failure.
  void SaveAndLoad(Outcome& result) {
    // A registered path must not outlive the run, whichever way it ends.
    struct PathsReleased {
      ~PathsReleased() {
        detail::FaultPause pause;
        ReleasePaths();
      }
    } released;

    CIOStorage out;
    if (!StoreScene(out)) return;
    result.reached = Step::kStored;
    const unsigned int rawSize = out.GetSize();
    // A copy is the other way to read a grown storage: one cell holding the whole content. It
    // collapses out too, so it comes before the block is taken.
    CIOStorage copy(out);
    const void* block = out.Collapse(nullptr);
    result.copyMatches = block != nullptr && copy.GetCellMaxSize() == rawSize &&
                         std::memcmp(copy.Reset(0).GetAddress(), block, rawSize) == 0;
    int packedSize = static_cast<int>(m_packed.size());
    if (block == nullptr || !CCompressor::CompressZIP(m_packed.data(), &packedSize,
                                                      static_cast<const unsigned char*>(block),
                                                      static_cast<int>(rawSize)))
      return;
    result.reached = Step::kCompressed;

    CIOStorage file;
    file.Store(rawSize).Store(m_packed.data(), static_cast<unsigned int>(packedSize));
    result.exported = file.ExportToDisk(m_path.c_str(), nullptr);
    if (!result.exported) return;
    result.reached = Step::kExported;

    if (!RegisterPath(m_dir.Path().c_str())) return;
    result.reached = Step::kRegistered;
    bool found = false;
    String where = FindFile(ChangeExtension("Scene.Layout", "vsc"), &found);
    if (!found || std::strcmp(where.Get(), m_path.c_str()) != 0) return;
    result.reached = Step::kFound;

    const unsigned int fileSize = GetFileSize(where.Get());
    CIOStorage in;
    in.LoadFile(where.Get());
    if (fileSize <= 4 || in.GetCellMaxSize() != fileSize) return;
    const unsigned int storedRawSize = in.GetDword();
    if (storedRawSize != rawSize || storedRawSize > m_unpacked.size()) return;
    result.reached = Step::kLoaded;

    int rawLength = static_cast<int>(storedRawSize);
    if (!CCompressor::UncompressZIP(m_unpacked.data(), &rawLength,
                                    static_cast<const unsigned char*>(in.GetAddress()),
                                    static_cast<int>(fileSize - 4)))
      return;
    result.reached = Step::kUnpacked;
    result.rawSize = static_cast<unsigned int>(rawLength);
    std::memcpy(result.raw.data(), m_unpacked.data(), result.rawSize);

    CIOStorage back;
    back.LoadBuffer(m_unpacked.data(), static_cast<unsigned int>(rawLength));
    if (back.GetChunk(kMarker) == nullptr) return;
    result.reached = Step::kChunk;
    ReadScene(back, result.values);
    result.reached = Step::kRead;
  }

  // Runs the sweep over plan; every run starts from the old save on disk.
  uint64_t Sweep(const SweepPlan& plan, bool mustComplete) {
    Outcome clean;
    std::string cleanFile;
    return SweepFaults(
        plan,
        [&] {
          {
            detail::FaultPause pause;
            m_result = Outcome();
            m_dir.Write("scene.vsc", kOldSave);
          }
          SaveAndLoad(m_result);
        },
        [&](const FaultRun& run) {
          const std::string onDisk = m_dir.Read("scene.vsc");
          if (run.failAt == 0) {
            ASSERT_EQ(m_result.reached, Step::kRead) << "the fault-free run stopped early";
            EXPECT_TRUE(m_result.copyMatches);
            clean = m_result;
            cleanFile = onDisk;
            CheckKnownValues(clean.values);
            return;
          }
          if (mustComplete) {
            EXPECT_FALSE(run.threw);
            EXPECT_EQ(m_result.reached, Step::kRead) << "a retried call did not complete the run";
          }
          if (m_result.reached >= Step::kStored && !run.threw) {
            EXPECT_TRUE(m_result.copyMatches) << "a copy of the storage holds other bytes";
          }
          if (m_result.exported) {
            EXPECT_EQ(onDisk, cleanFile) << "ExportToDisk said true for a file it did not write";
          } else {
            // The new save replaces the old one only once it is complete and on the disk.
            EXPECT_TRUE(onDisk == kOldSave) << "after a failed export the file holds "
                                            << onDisk.size() << " bytes, not the old save";
          }
          if (m_result.reached >= Step::kUnpacked) {
            ASSERT_EQ(m_result.rawSize, clean.rawSize);
            EXPECT_EQ(std::memcmp(m_result.raw.data(), clean.raw.data(), clean.rawSize), 0)
                << "UncompressZIP said true for other bytes";
          }
          if (m_result.reached == Step::kRead) {
            EXPECT_TRUE(SameValues(m_result.values, clean.values)) << "other values read back";
          }
        });
  }

  void CheckKnownValues(const Values& v) {
    EXPECT_EQ(v.flag, 1);
    EXPECT_EQ(v.letter, 'c');
    EXPECT_EQ(v.small, 254);
    EXPECT_EQ(v.big, 200);
    EXPECT_EQ(v.negative, static_cast<unsigned short>(-300));
    EXPECT_EQ(v.word, 60000);
    EXPECT_EQ(v.number, 123456);
    EXPECT_EQ(v.dword, 4000000000u);
    EXPECT_EQ(v.negativeLong, -7L);
    EXPECT_EQ(v.unsignedLong, 9u);
    EXPECT_EQ(v.single, 1.5f);
    double d = 0;
    std::memcpy(&d, &v.doubleBits, sizeof d);
    EXPECT_EQ(d, 0.125);
    EXPECT_STREQ(v.name, "Crate.001");
    EXPECT_EQ(v.time, 1700000000);
    EXPECT_EQ(v.counter, 42u);
    EXPECT_EQ(v.v3.z, 1e-3f);
    EXPECT_EQ(v.q.w, 1.0f);
    EXPECT_EQ(v.bits, 5u);
    EXPECT_TRUE(v.bit);
    EXPECT_EQ(static_cast<unsigned int>(v.blockSize), v.blockRead)
        << "the patched size spans the block";
    EXPECT_GT(v.blockRead, kFillerSize);
  }

  Sandbox m_dir;
  std::string m_path;
  unsigned char m_filler[kFillerSize];
  std::vector<unsigned char> m_packed;
  std::vector<unsigned char> m_unpacked;
  UniqueID m_id;
  Outcome m_result;
};

TEST_P(SaveLoadSweep, Sweep) {
  const SweepCase& row = GetParam();
  ExpectPoints(row, Sweep(row.plan, row.mustComplete));
}

// The platform layer makes an interrupted open, read or write again: no run may notice.
const SweepCase kSaveLoadCases[] = {
    {"EveryAllocationFailing",
     {kAllocationPoints},
     false,
     21,
     "cells, strings, paths and the loaded storages allocate"},
    {"EveryFileCallFailing",
     {kFilePoints},
     false,
     8,
     "opens, writes, reads and closes of the export and the load"},
    {"EveryInterruptedCallRetried", {kRetriedPoints, EINTR}, true, 6},
};
INSTANTIATE_TEST_SUITE_P(, SaveLoadSweep, testing::ValuesIn(kSaveLoadCases), SweepCaseName());

} // namespace
} // namespace VornTest
