// The model import: a small model file written with PCBWriter, then imported with a reader
// that prints every hook call and checks that the records arrive in the walk's order.
#include "demo.h"

#include <VornCore/VornCore.h>
#include <VornImport/VornImport.h>
#include <VornPCB/VornPCB.h>

#include <cstdio>
#include <string>
#include <vector>

using VornPCB::PCBAnimMAT;
using VornPCB::PCBHeader;
using VornPCB::PCBItem;

namespace VornDemo {
namespace {

// A bare name, so the file lands in the current directory, which main sets to the demo's directory
// before the import step runs.
constexpr char kModelFile[] = "model.pcb";

// Takes the payload by value and moves it on, so a temporary from the caller is handed over
// without copying its bytes.
PCBItem Item(const char* name, std::vector<uint8_t> payload) {
  PCBItem item;
  item.name = name;
  item.payload = std::move(payload);
  return item;
}

// A material track fading from fully opaque to a quarter in one second, with a pause.
PCBAnimMAT Fade(const char* material) {
  PCBAnimMAT anim;
  anim.name = material;
  const float values[] = {1.0f, 0.6f, 0.25f};
  for (int k = 0; k < 3; ++k) {
    VornCore::KeyFloat key;
    // Keys fall at 0, 500 and 1000 ms. The tangents on the track's outer sides, into the first key
    // and out of the last, are 0; those between keys are -0.8.
    key.time = k * 500;
    key.value = values[k];
    key.inTangent = k == 0 ? 0.0f : -0.8f;
    key.outTangent = k == 2 ? 0.0f : -0.8f;
    anim.keys.push_back(key);
  }
  return anim;
}

// The records as the walk must deliver them: "<list>:<name>", in the walk's list order.
struct Model {
  VornPCB::PCBWriter writer;
  // Compared string for string with PrintingReader::calls, so both sides must build their entries
  // in the same form.
  std::vector<std::string> expectedCalls;

  // The expected list takes the order of these calls and is not sorted afterwards, so they must
  // follow the walk's list order, in which G comes before D.
  Model() {
    PCBHeader header;
    header.name = "Demo model";
    header.payload = {1, 0};
    writer.SetHeader(header);
    expectedCalls.push_back("header:Demo model");
    Add(VornPCB::PCB_LIST_A, "root", {});
    Add(VornPCB::PCB_LIST_A, "arm", {0x10, 0x20});
    Add(VornPCB::PCB_LIST_B, "crate mesh", {3, 0, 0, 0});
    Add(VornPCB::PCB_LIST_G, "wood", {0xff});
    Add(VornPCB::PCB_LIST_D, "sun", {});
    Add(VornPCB::PCB_LIST_K, "notes", {'h', 'i'});
    // The track has keys instead of a payload and so bypasses Add; its "L:" entry is written by
    // hand and must match the one NewAnimMAT records.
    writer.AddAnimMAT(Fade("glass"));
    expectedCalls.push_back("L:glass");
  }

  // Feeds the writer and the expectation together, so that neither can gain a record without the
  // other: "arm" in list A is expected as "A:arm".
  void Add(VornPCB::PCB_LIST list, const char* name, std::vector<uint8_t> payload) {
    writer.AddItem(list, Item(name, std::move(payload)));
    expectedCalls.push_back(std::string(1, VornPCB::PCBListLetter(list)) + ":" + name);
  }
};

// Prints each hook call and records it for the order check.
class PrintingReader : public VornImport::PCBReader {
public:
  std::vector<std::string> calls;

protected:
  bool NewHeader(PCBHeader* header) override {
    std::printf("  NewHeader   \"%s\", payload %zu bytes\n", header->name.Get(),
                header->payload.size());
    calls.push_back(std::string("header:") + header->name.Get());
    return true;
  }
  bool NewItemA(PCBItem* item) override { return Item('A', item); }
  bool NewItemB(PCBItem* item) override { return Item('B', item); }
  bool NewItemC(PCBItem* item) override { return Item('C', item); }
  bool NewItemD(PCBItem* item) override { return Item('D', item); }
  bool NewItemE(PCBItem* item) override { return Item('E', item); }
  bool NewItemF(PCBItem* item) override { return Item('F', item); }
  bool NewItemG(PCBItem* item) override { return Item('G', item); }
  bool NewItemH(PCBItem* item) override { return Item('H', item); }
  bool NewItemI(PCBItem* item) override { return Item('I', item); }
  bool NewItemJ(PCBItem* item) override { return Item('J', item); }
  bool NewItemK(PCBItem* item) override { return Item('K', item); }
  bool NewAnimMAT(PCBAnimMAT* anim) override {
    std::printf("  NewAnimMAT  \"%s\", %zu keys:", anim->name.Get(), anim->keys.size());
    for (const VornCore::KeyFloat& key : anim->keys) {
      std::printf(" %d ms %.2f;", static_cast<int>(key.time), key.value);
    }
    std::printf("\n");
    calls.push_back(std::string("L:") + anim->name.Get());
    return true;
  }

private:
  // Inside this class the name Item means this member, which hides the free function that builds
  // items.
  bool Item(char list, PCBItem* item) {
    std::printf("  NewItem%c    \"%s\", payload %zu bytes\n", list, item->name.Get(),
                item->payload.size());
    calls.push_back(std::string(1, list) + ":" + item->name.Get());
    return true;
  }
};

} // namespace

std::string RunModelImport(Report& report) {
  report.Section("Model import");
  Model model;
  // Saved in a statement of its own because the arguments of Check may be evaluated in any order,
  // and the size must be read after the file is written.
  bool saved = model.writer.Save(kModelFile);
  if (!report.Check(saved, "wrote %s (%u bytes)", kModelFile, VornCore::GetFileSize(kModelFile))) {
    return kModelFile;
  }

  PrintingReader reader;
  bool imported = reader.ImportPCB(kModelFile);
  report.Check(imported, "ImportPCB(\"%s\")", kModelFile);
  // Equal only if number, order and names all agree: one header, six items and one track make 8
  // calls. Payloads and key values are printed but not compared.
  report.Check(reader.calls == model.expectedCalls, "%zu hook calls, in the walk's order",
               reader.calls.size());

  // A fresh reader, since the first one still holds its recorded calls and its list would not be
  // empty.
  PrintingReader refused;
  report.Check(!refused.ImportPCB("missing.pcb") && refused.calls.empty(),
               "ImportPCB(\"missing.pcb\") fails without calling a hook");
  return kModelFile;
}

} // namespace VornDemo
