#include <VornImport/VornImport.h>

namespace VornImport {

PCBReader::PCBReader() = default;

PCBReader::PCBReader(PCBReader& other) : VornPCB::PCBLoaderBasic(other) {}

PCBReader::~PCBReader() = default;

PCBReader& PCBReader::operator=(PCBReader& other) {
  VornPCB::PCBLoaderBasic::operator=(other);
  return *this;
}

bool PCBReader::NewAnimMAT(VornPCB::PCBAnimMAT*) { return true; }

bool PCBReader::ImportPCB(const char* fileName) {
  bool loaded = false;
  {
    // The name lives only as long as the load: its text is VornCore's, made and freed there,
    // and the scope frees it on the way out of an exception too.
    VornCore::String name(fileName);
    loaded = LoadPCB(name);
  }
  if (!loaded) return false;

  NewHeader(&header);

  // Count and array are read again at every step: a hook may append to the list being walked,
  // which can also move the array.
  auto walk = [this](auto& list, auto hook) {
    for (int32_t i = 0; i < list.count; ++i) (this->*hook)(list.records[i]);
  };
  walk(listA, &PCBReader::NewItemA);
  walk(listB, &PCBReader::NewItemB);
  walk(listC, &PCBReader::NewItemC);
  walk(listG, &PCBReader::NewItemG);
  walk(listH, &PCBReader::NewItemH);
  walk(listD, &PCBReader::NewItemD);
  walk(listE, &PCBReader::NewItemE);
  walk(listF, &PCBReader::NewItemF);
  walk(listI, &PCBReader::NewItemI);
  walk(listJ, &PCBReader::NewItemJ);
  walk(listK, &PCBReader::NewItemK);
  walk(listL, &PCBReader::NewAnimMAT);

  ReleaseAll();
  return true;
}

} // namespace VornImport
