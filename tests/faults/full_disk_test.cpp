// Writing to a disk that is full for real: Linux's /dev/full refuses every write with ENOSPC.
#include <VornCore/VornCore.h>
#include <VornPCB/VornPCB.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <vector>

using namespace VornCore;

namespace {

constexpr char kFullDevice[] = "/dev/full";

class FullDisk : public testing::Test {
protected:
  void SetUp() override {
    if (access(kFullDevice, W_OK) != 0) GTEST_SKIP() << kFullDevice << " is not there to write";
    // More than one cell, so that the export stops at its first write.
    for (int i = 0; i < 5000; ++i) m_storage.Store(i);
  }
  CIOStorage m_storage;
};

TEST_F(FullDisk, ExportToDiskByNameFails) {
  EXPECT_FALSE(m_storage.ExportToDisk(kFullDevice, nullptr));
  EXPECT_FALSE(m_storage.ExportToDisk(kFullDevice, "ab"));
  EXPECT_EQ(m_storage.GetSize(), 20000u) << "a failed export leaves the content as it was";
}

TEST_F(FullDisk, PCBWriterSaveFails) {
  VornPCB::PCBWriter writer;
  ASSERT_TRUE(writer.IsWritable()) << "an empty model is a model";
  EXPECT_FALSE(writer.Save(kFullDevice));
}

TEST_F(FullDisk, RawHandleWriteFailsWithEnospc) {
  const uint32_t handle = VornCreateFile(kFullDevice, FILE_MODE_WRITE, FILE_OPEN_EXISTING);
  ASSERT_NE(handle, FILE_HANDLE_INVALID);
  const std::vector<unsigned char> data(4096, 7);
  uint32_t written = 12345;
  errno = 0;
  EXPECT_FALSE(WriteFile(handle, data.data(), static_cast<uint32_t>(data.size()), &written));
  EXPECT_EQ(errno, ENOSPC) << "the raw handles leave errno as the system set it";
  EXPECT_EQ(written, 0u) << "the count written is stored on failure too";
  EXPECT_TRUE(CloseFile(handle));
}

// The stream form writes through the stream's buffer: a write that passes the buffer fails at
// once, one that fits in it fails only when the caller flushes or closes the stream.
TEST_F(FullDisk, ExportToDiskToStreamFailsPastItsBuffer) {
  FILE* stream = std::fopen(kFullDevice, "wb");
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(std::setvbuf(stream, nullptr, _IOFBF, 1024), 0);
  EXPECT_FALSE(m_storage.ExportToDisk(stream));
  std::fclose(stream);

  stream = std::fopen(kFullDevice, "wb");
  ASSERT_NE(stream, nullptr);
  CIOStorage small;
  small.Store(1);
  EXPECT_TRUE(small.ExportToDisk(stream)) << "four bytes wait in the stream's buffer";
  EXPECT_NE(std::fflush(stream), 0) << "the flush meets the full disk";
  EXPECT_EQ(errno, ENOSPC);
  std::fclose(stream);
}

} // namespace
