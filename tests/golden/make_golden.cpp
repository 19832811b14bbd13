// make_golden: writes the golden corpus that test_golden checks on every host.
//
// The files are made once, on x86-64 Linux, and committed; they change only when the content in
// golden_content.h changes (an entry, a record or a math group added), never to make a failing
// golden test pass, since a failure means that some host reads or computes differently. To make
// them again:
//
//   cmake --build <build directory> --target make_golden
//   <build directory>/tests/golden/make_golden            # or: make_golden <directory>
//
// then run test_golden and commit the four files of tests/data/golden with the change. The
// program is built with the tests but is no CTest test.
#include "golden_content.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool WriteBytes(const std::string& path, const void* data, std::size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

bool Report(const std::string& path, bool written) {
  if (!written) {
    std::fprintf(stderr, "make_golden: cannot write %s\n", path.c_str());
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  long size = -1;
  if (file != nullptr && std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  if (file != nullptr) std::fclose(file);
  std::printf("%s: %ld bytes\n", path.c_str(), size);
  return true;
}

} // namespace

int main(int argc, char** argv) {
  using namespace VornGolden;
  const std::string dir = argc > 1 ? argv[1] : VORN_GOLDEN_DIR;
  bool ok = true;

  // The storage, written through a chain of small cells.
  VornCore::CIOStorage storage(kStorageCellSize);
  const std::string storagePath = dir + "/" + kStorageFile;
  ok &= Report(storagePath, WriteStorage(storage, StorageEntries()) &&
                                storage.ExportToDisk(storagePath.c_str()));

  const std::vector<unsigned char> source = CompressionSource();
  std::vector<unsigned char> packed(source.size() + source.size() / 1000 + 64);
  int packedLength = static_cast<int>(packed.size());
  const std::string compressedPath = dir + "/" + kCompressedFile;
  ok &=
      Report(compressedPath,
             VornCore::CCompressor::CompressZIP(packed.data(), &packedLength, source.data(),
                                                static_cast<int>(source.size())) &&
                 WriteBytes(compressedPath, packed.data(), static_cast<std::size_t>(packedLength)));

  VornPCB::PCBWriter writer;
  FillWriter(writer, GoldenModel());
  const std::string modelPath = dir + "/" + kModelFile;
  ok &= Report(modelPath, writer.Save(modelPath.c_str()));

  const std::string math = MathFileText(MathHashes());
  const std::string mathPath = dir + "/" + kMathFile;
  ok &= Report(mathPath, WriteBytes(mathPath, math.data(), math.size()));
  return ok ? 0 : 1;
}
