// An importer that names Vorn::Import alone: it reads the model file the consumer wrote.
#include <VornImport/VornImport.h>

#include <cstdio>

namespace {

// The handlers share one counter, so the total says how many records came, not which lists they
// came from. The material track that main.cpp also saves has no handler here and is not counted.
class CountingReader : public VornImport::PCBReader {
public:
  int records = 0;

protected:
  bool NewHeader(VornPCB::PCBHeader*) override { return Count(); }
  bool NewItemA(VornPCB::PCBItem*) override { return Count(); }
  bool NewItemB(VornPCB::PCBItem*) override { return Count(); }
  bool NewItemC(VornPCB::PCBItem*) override { return Count(); }
  bool NewItemD(VornPCB::PCBItem*) override { return Count(); }
  bool NewItemE(VornPCB::PCBItem*) override { return Count(); }
  bool NewItemF(VornPCB::PCBItem*) override { return Count(); }
  bool NewItemG(VornPCB::PCBItem*) override { return Count(); }
  bool NewItemH(VornPCB::PCBItem*) override { return Count(); }
  bool NewItemI(VornPCB::PCBItem*) override { return Count(); }
  bool NewItemJ(VornPCB::PCBItem*) override { return Count(); }
  bool NewItemK(VornPCB::PCBItem*) override { return Count(); }

private:
  bool Count() {
    ++records;
    return true;
  }
};

} // namespace

// Expects the model's path as its one argument and must run after the consumer has saved the file.
// The argument count is tested first, so argv[1] is not used when it is absent.
int main(int argc, char** argv) {
  CountingReader reader;
  // The header and the two items of consumer.pcb.
  bool ok = argc == 2 && reader.ImportPCB(argv[1]) && reader.records == 3;
  std::printf("%s\n", ok ? "importer ok" : "importer FAILED");
  return ok ? 0 : 1;
}
