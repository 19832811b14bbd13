// An importer that hands every item of every list to Take, as a converter of the records would
// meet them; the model benchmarks differ only in what Take does with an item.
#pragma once

#include <VornImport/VornImport.h>
#include <VornPCB/VornPCB.h>

class ItemImporter : public VornImport::PCBReader {
protected:
  virtual bool Take(const VornPCB::PCBItem* item) = 0;

  bool NewHeader(VornPCB::PCBHeader*) override { return true; }
  bool NewItemA(VornPCB::PCBItem* item) override { return Take(item); }
  bool NewItemB(VornPCB::PCBItem* item) override { return Take(item); }
  bool NewItemC(VornPCB::PCBItem* item) override { return Take(item); }
  bool NewItemD(VornPCB::PCBItem* item) override { return Take(item); }
  bool NewItemE(VornPCB::PCBItem* item) override { return Take(item); }
  bool NewItemF(VornPCB::PCBItem* item) override { return Take(item); }
  bool NewItemG(VornPCB::PCBItem* item) override { return Take(item); }
  bool NewItemH(VornPCB::PCBItem* item) override { return Take(item); }
  bool NewItemI(VornPCB::PCBItem* item) override { return Take(item); }
  bool NewItemJ(VornPCB::PCBItem* item) override { return Take(item); }
  bool NewItemK(VornPCB::PCBItem* item) override { return Take(item); }
};
