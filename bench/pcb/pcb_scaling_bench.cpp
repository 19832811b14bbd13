// How the cost of reading a model grows with its file: LoadPCB and ImportPCB over files from
// 1 KiB up, written once per size by PCBWriter into the temporary folder and removed at exit.
// A file holds records of 1 MiB (one smaller record below 1 MiB), as an engine's parts would be;
// the size the order is fitted over is the file's own size in bytes. The 1 GiB file with a mesh
// record of 64 MiB is measured by scale.sh, a process per step.
#include "../scaling.h"

#include "item_importer.h"

#include <VornCore/VornCore.h>
#include <VornImport/VornImport.h>
#include <VornPCB/VornPCB.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace {

constexpr int64_t kMiB = int64_t{1} << 20;
// What a file spends around the payloads of its records, kept below the file's nominal size.
constexpr int64_t kRecordRoom = 256;

struct ModelFile {
  std::string name;
  int64_t bytes = 0;
};

class ModelFiles {
public:
  ~ModelFiles() {
    for (const auto& file : m_files) std::remove(file.second.name.c_str());
  }
  const ModelFile& Get(int64_t size) {
    ModelFile& file = m_files[size];
    if (!file.name.empty()) return file;
    const char* folder = std::getenv("TMPDIR");
    file.name = std::string(folder != nullptr ? folder : "/tmp") + "/vorn-pcb-scaling-" +
                std::to_string(getpid()) + "-" + std::to_string(size) + ".pcb";
    const int64_t record = size < kMiB ? size : kMiB;
    const int64_t count = size / record;
    VornPCB::PCBWriter writer;
    VornPCB::PCBHeader header;
    header.name = "scaling model";
    writer.SetHeader(header);
    uint32_t x = 1;
    for (int64_t i = 0; i < count; ++i) {
      VornPCB::PCBItem item;
      item.name = "part";
      item.payload.resize(static_cast<size_t>(record - kRecordRoom));
      for (uint8_t& b : item.payload)
        b = static_cast<uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
      writer.AddItem(i == 0 ? VornPCB::PCB_LIST_A : VornPCB::PCB_LIST_B, item);
    }
    if (writer.Save(file.name.c_str()))
      file.bytes = static_cast<int64_t>(std::filesystem::file_size(file.name));
    return file;
  }

private:
  std::map<int64_t, ModelFile> m_files;
};

const ModelFile& GetModelFile(int64_t size) {
  static ModelFiles files;
  return files.Get(size);
}

// Takes each record's size, as an importer that keeps the payloads would.
class Importer : public ItemImporter {
public:
  uint64_t bytes = 0;

protected:
  bool Take(const VornPCB::PCBItem* item) override {
    bytes += item->payload.size();
    return true;
  }
};

void BM_Scaling_LoadPCB(benchmark::State& state) {
  const ModelFile& file = GetModelFile(state.range(0));
  if (file.bytes == 0) {
    state.SkipWithError("the model could not be written");
    return;
  }
  const VornCore::String name(file.name.c_str());
  bool loaded = true;
  VornBench::ResetPeakMemory(state);
  for (auto _ : state) {
    VornPCB::PCBLoaderBasic loader;
    loaded = loaded && loader.LoadPCB(name);
    benchmark::ClobberMemory();
  }
  if (!loaded) state.SkipWithError("the model did not load");
  VornBench::CountWork(state, file.bytes, true);
}
BENCHMARK(BM_Scaling_LoadPCB)->Apply(VornBench::SweepFull);

void BM_Scaling_ImportPCB(benchmark::State& state) {
  const ModelFile& file = GetModelFile(state.range(0));
  if (file.bytes == 0) {
    state.SkipWithError("the model could not be written");
    return;
  }
  bool imported = true;
  uint64_t bytes = 0;
  VornBench::ResetPeakMemory(state);
  for (auto _ : state) {
    Importer importer;
    imported = imported && importer.ImportPCB(file.name.c_str());
    bytes = importer.bytes;
    benchmark::DoNotOptimize(bytes);
  }
  if (!imported || bytes == 0 || bytes > static_cast<uint64_t>(file.bytes))
    state.SkipWithError("the model did not import whole");
  VornBench::CountWork(state, file.bytes, true);
}
BENCHMARK(BM_Scaling_ImportPCB)->Apply(VornBench::SweepFull);

} // namespace
