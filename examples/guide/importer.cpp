// An importer: a PCBReader whose hooks receive the records of a model file. The model is written
// first with PCBWriter, as an exporter would.
#include <VornCore/VornCore.h>
#include <VornImport/VornImport.h>
#include <VornPCB/VornPCB.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Lists B and D hold this application's meshes and lights; the other lists are not used.
class SceneImporter : public VornImport::PCBReader {
public:
  std::vector<std::string> meshes, lights, calls;
  size_t fadeKeys = 0;

protected:
  bool NewHeader(VornPCB::PCBHeader* header) override {
    calls.push_back(std::string("header ") + header->name.Get());
    return true;
  }
  // Each record is valid until ImportPCB returns: copy what is kept.
  bool NewItemB(VornPCB::PCBItem* item) override {
    meshes.push_back(item->name.Get());
    calls.push_back("B");
    return true;
  }
  bool NewItemD(VornPCB::PCBItem* item) override {
    lights.push_back(item->name.Get());
    calls.push_back("D");
    return true;
  }
  // Every list has its hook; the results are not looked at.
  bool NewItemA(VornPCB::PCBItem*) override { return Other("A"); }
  bool NewItemC(VornPCB::PCBItem*) override { return Other("C"); }
  bool NewItemE(VornPCB::PCBItem*) override { return Other("E"); }
  bool NewItemF(VornPCB::PCBItem*) override { return Other("F"); }
  bool NewItemG(VornPCB::PCBItem*) override { return Other("G"); }
  bool NewItemH(VornPCB::PCBItem*) override { return Other("H"); }
  bool NewItemI(VornPCB::PCBItem*) override { return Other("I"); }
  bool NewItemJ(VornPCB::PCBItem*) override { return Other("J"); }
  bool NewItemK(VornPCB::PCBItem*) override { return Other("K"); }
  // Optional: the base class ignores list L.
  bool NewAnimMAT(VornPCB::PCBAnimMAT* anim) override {
    fadeKeys += anim->keys.size();
    calls.push_back("L");
    return true;
  }

private:
  bool Other(const char* list) {
    calls.push_back(list);
    return true;
  }
};

VornPCB::PCBItem Item(const char* name) {
  VornPCB::PCBItem item;
  item.name = name;
  item.payload = {1, 2, 3};
  return item;
}

} // namespace

int main() {
  VornCore::DisableMessageBoxOnCriticalLog();
  VornPCB::PCBWriter writer;
  VornPCB::PCBHeader header;
  header.name = "Yard";
  writer.SetHeader(header);
  writer.AddItem(VornPCB::PCB_LIST_D, Item("sun"));
  writer.AddItem(VornPCB::PCB_LIST_B, Item("crate"));
  writer.AddItem(VornPCB::PCB_LIST_B, Item("barrel"));
  writer.AddItem(VornPCB::PCB_LIST_G, Item("wood"));
  VornPCB::PCBAnimMAT fade;
  fade.name = "glass";
  fade.keys.resize(2);
  fade.keys[1].time = 500;
  fade.keys[1].value = 0.25f;
  writer.AddAnimMAT(fade);
  if (!writer.Save("yard.pcb")) {
    std::printf("writing yard.pcb FAILED\n");
    return 1;
  }

  SceneImporter importer;
  if (!importer.ImportPCB("yard.pcb")) {
    std::printf("import FAILED: %s\n", importer.GetLoadErrorText()); // why, as vorn-pcb-dump says
    return 1;
  }
  std::string order;
  for (const std::string& call : importer.calls) order += (order.empty() ? "" : ", ") + call;
  std::printf("hook calls: %s\n", order.c_str());
  std::printf("meshes %s and %s, light %s, %zu material keys\n", importer.meshes[0].c_str(),
              importer.meshes[1].c_str(), importer.lights[0].c_str(), importer.fadeKeys);

  // A file that does not load calls no hook at all.
  SceneImporter missing;
  bool refused = !missing.ImportPCB("missing.pcb") && missing.calls.empty();
  std::printf("missing.pcb refused without a hook call: %s\n", refused ? "yes" : "FAILED");
  return refused ? 0 : 1;
}
