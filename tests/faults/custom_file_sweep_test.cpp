// CCustomFile reading a file under every allocation and file fault: lines, little-endian values,
// zero-terminated strings, a block longer than the read-ahead, a seek and a whole-file Load. The
// reader cannot tell a failing read from the end of the file (neither can its caller), so every
// read gives what the file holds until the first one that does not, and that one gives what it
// gives at the end of the file: false, 0, a cut string, zeros in place of the missing bytes.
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

// How one read compared with the file.
enum class Read : uint8_t {
  kAsInFile,   // what the file holds there
  kAsAtTheEnd, // what the same read gives at the end of the file
  kOther       // anything else: wrong bytes
};

constexpr uint32_t kBlockSize = 70000; // more than the 64 KiB read-ahead

class CustomFileSweep : public testing::TestWithParam<SweepCase> {
protected:
  void SetUp() override {
    m_contents = "ab\r\ncd\r"; // a line feed after the last line would be read by GetWord
    m_contents += std::string("\x01\x02\x03\x04", 4);
    m_contents += std::string("abc\0de\0", 7);
    for (uint32_t i = 0; i < kBlockSize; ++i) m_contents += static_cast<char>(i % 251 + 1);
    m_contents += std::string("\x00\x00\xC0\x3F", 4); // 1.5f
    m_dir.Write("input.bin", m_contents);
    m_path = m_dir / "input.bin";
    m_block.resize(kBlockSize);
  }

  void Note(Read read) {
    if (m_count < m_reads.size()) m_reads[m_count++] = read;
  }
  void NoteLine(bool got, const char* line, const char* expected) {
    Note(!got                               ? Read::kAsAtTheEnd
         : std::strcmp(line, expected) == 0 ? Read::kAsInFile
                                            : Read::kOther);
  }
  template <class T> void NoteValue(T got, T expected) {
    Note(got == expected ? Read::kAsInFile : got == T(0) ? Read::kAsAtTheEnd : Read::kOther);
  }
  void NoteString(const char* got, const char* expected) {
    const std::size_t length = got != nullptr ? std::strlen(got) : 0;
    if (got != nullptr && std::strcmp(got, expected) == 0)
      Note(Read::kAsInFile);
    else if (got != nullptr && std::strncmp(got, expected, length) == 0)
      Note(Read::kAsAtTheEnd); // the string was cut where the file seemed to end
    else
      Note(Read::kOther);
  }
  // The bytes of the file from offset: all of them, or as many as could be read and zeros after.
  void NoteBytes(const unsigned char* got, std::size_t size, std::size_t offset) {
    std::size_t same = 0;
    while (same < size && got[same] == static_cast<unsigned char>(m_contents[offset + same]))
      ++same;
    std::size_t zeros = same;
    while (zeros < size && got[zeros] == 0) ++zeros;
    Note(same == size ? Read::kAsInFile : zeros == size ? Read::kAsAtTheEnd : Read::kOther);
  }

  void ReadFile() {
    {
      detail::FaultPause pause;
      m_count = 0;
      std::fill(m_block.begin(), m_block.end(), 0);
    }
    CCustomFile file(String(m_path.c_str()), nullptr);
    char line[16];
    bool got = file.GetLine(line, sizeof line);
    NoteLine(got, line, "ab");
    got = file.GetLine(line, sizeof line);
    NoteLine(got, line, "cd");
    NoteValue<uint16_t>(file.GetWord(), 0x0201);
    NoteValue<uint16_t>(file.GetWord(), 0x0403);
    NoteString(file.GetString(), "abc");
    NoteString(file.GetString(), "de");
    Note(file.GetBuffer(m_block.data(), kBlockSize) ? Read::kAsInFile : Read::kOther);
    NoteBytes(m_block.data(), kBlockSize, 7 + 4 + 7);
    NoteValue(file.GetFloat(), 1.5f);
    NoteValue<uint8_t>(file.GetByte(), 0); // at the end of the file
    Note(file.Seek(0) ? Read::kAsInFile : Read::kAsAtTheEnd);
    got = file.GetLine(line, sizeof line);
    NoteLine(got, line, "ab");
    Note(file.Seek(0) ? Read::kAsInFile : Read::kAsAtTheEnd);
    uint32_t size = 0;
    const unsigned char* whole = file.Load(size);
    if (whole == nullptr)
      Note(Read::kAsAtTheEnd);
    else if (size != m_contents.size())
      Note(Read::kOther);
    else
      NoteBytes(whole, size, 0);
    NoteValue<uint32_t>(file.GetDword(), 0); // Load closed the file
  }

  // Every read as the file holds it up to the first that is not, which reads as at the end.
  void Check(const FaultRun& run, bool mustComplete) {
    const std::size_t complete = 15;
    if (run.failAt == 0 || mustComplete) {
      ASSERT_EQ(m_count, complete);
      EXPECT_FALSE(run.threw);
    }
    for (std::size_t i = 0; i < m_count; ++i) {
      if (m_reads[i] == Read::kAsInFile) continue;
      EXPECT_FALSE(run.failAt == 0 || mustComplete) << "read " << i << " went wrong";
      EXPECT_EQ(m_reads[i], Read::kAsAtTheEnd) << "read " << i << " gave other bytes";
      break;
    }
  }

  uint64_t Sweep(const SweepPlan& plan, bool mustComplete = false) {
    return SweepFaults(
        plan, [this] { ReadFile(); }, [&](const FaultRun& run) { Check(run, mustComplete); });
  }

  Sandbox m_dir;
  std::string m_path;
  std::string m_contents;
  std::vector<unsigned char> m_block;
  std::array<Read, 32> m_reads{};
  std::size_t m_count = 0;
};

TEST_P(CustomFileSweep, Sweep) {
  const SweepCase& row = GetParam();
  ExpectPoints(row, Sweep(row.plan, row.mustComplete));
}

const SweepCase kCustomFileCases[] = {
    {"EveryAllocationFailing",
     {kAllocationPoints},
     false,
     3,
     "the path, the read-ahead and the loaded block"},
    {"EveryFileCallFailing",
     {kFilePoints},
     false,
     5,
     "the open, reads of the read-ahead, of the long block and of Load"},
    {"EveryInterruptedCallRetried", {kRetriedPoints, EINTR}, true},
};
INSTANTIATE_TEST_SUITE_P(, CustomFileSweep, testing::ValuesIn(kCustomFileCases), SweepCaseName());

} // namespace
} // namespace VornTest
