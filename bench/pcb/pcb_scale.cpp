// vorn-pcb-scale: writes, loads and imports one large model file, one step per run, so that the
// time and the peak memory of each step can be measured on its own (scale.sh runs every step
// under /usr/bin/time -v).
//
//   vorn-pcb-scale write FILE TOTAL_MIB MESH_MIB   a mesh record of MESH_MIB in list A, records of
//                                                   1 MiB in list B up to TOTAL_MIB, one track
//   vorn-pcb-scale load FILE                        PCBLoaderBasic::LoadPCB
//   vorn-pcb-scale import FILE                      PCBReader::ImportPCB, every payload looked at
#include "item_importer.h"

#include <VornCore/VornCore.h>
#include <VornImport/VornImport.h>
#include <VornPCB/VornPCB.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint64_t kMiB = 1024 * 1024;

std::vector<uint8_t> Pattern(uint64_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  uint32_t x = seed * 2654435761u + 1;
  for (uint8_t& b : bytes) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(x >> 24);
  }
  return bytes;
}

bool Write(const char* file, uint64_t totalMiB, uint64_t meshMiB) {
  VornPCB::PCBWriter writer;
  VornPCB::PCBHeader header;
  header.name = "scale model";
  writer.SetHeader(header);
  {
    VornPCB::PCBItem mesh;
    mesh.name = "mesh";
    mesh.payload = Pattern(meshMiB * kMiB, 1);
    writer.AddItem(VornPCB::PCB_LIST_A, mesh);
  }
  for (uint64_t i = meshMiB; i < totalMiB; ++i) {
    VornPCB::PCBItem item;
    item.name = "part";
    item.payload = Pattern(kMiB - 64, static_cast<uint32_t>(i));
    writer.AddItem(VornPCB::PCB_LIST_B, item);
  }
  VornPCB::PCBAnimMAT track;
  track.name = "material";
  track.keys.resize(1000);
  for (size_t k = 0; k < track.keys.size(); ++k) track.keys[k].time = static_cast<int>(k);
  writer.AddAnimMAT(track);
  return writer.Save(file);
}

class Loader : public VornPCB::PCBLoaderBasic {
public:
  uint64_t Bytes() const {
    uint64_t sum = listA.count > 0 ? listA.records[0]->payload.size() : 0;
    for (int32_t i = 0; i < listB.count; ++i) sum += listB.records[i]->payload.size();
    return sum;
  }
};

// Adds up every payload's bytes, as an importer that converts them would read them.
class Importer : public ItemImporter {
public:
  uint64_t sum = 0;

protected:
  bool Take(const VornPCB::PCBItem* item) override {
    for (uint8_t b : item->payload) sum += b;
    return true;
  }
};

} // namespace

int main(int argc, char** argv) {
  const bool write = argc == 5 && std::strcmp(argv[1], "write") == 0;
  const bool load = argc == 3 && std::strcmp(argv[1], "load") == 0;
  const bool import = argc == 3 && std::strcmp(argv[1], "import") == 0;
  if (!write && !load && !import) {
    std::fprintf(stderr, "usage: vorn-pcb-scale write FILE TOTAL_MIB MESH_MIB | load FILE | "
                         "import FILE\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  bool done = false;
  uint64_t measure = 0;
  if (write) {
    done = Write(argv[2], std::strtoull(argv[3], nullptr, 10), std::strtoull(argv[4], nullptr, 10));
  } else if (load) {
    Loader loader;
    done = loader.LoadPCB(VornCore::String(argv[2]));
    if (!done) std::fprintf(stderr, "%s\n", loader.GetLoadErrorText());
    measure = loader.Bytes();
  } else {
    Importer importer;
    done = importer.ImportPCB(argv[2]);
    measure = importer.sum;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%s %s: %s in %.3f s (%llu)\n", argv[1], argv[2], done ? "done" : "FAILED", seconds,
              static_cast<unsigned long long>(measure));
  return done ? 0 : 1;
}
