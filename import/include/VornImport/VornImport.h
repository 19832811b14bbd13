// PCBReader: the plug-in base of model importers.
//
// An importer derives from PCBReader, implements the hooks and calls ImportPCB with a file name.
// ImportPCB lets the VornPCB loader parse the file, then hands the header record and every record
// of the twelve lists to the hooks, one call per record, in this fixed order:
//
//   NewHeader, then lists A, B, C, G, H, D, E, F, I, J, K, L
//   (NewItemA ... NewItemK for lists A to K, NewAnimMAT for list L)
//
// each list from index 0 upwards. The count is read again before every step, so a hook that
// appends to the list being walked (with the loader's Append) extends the walk; appending to a list
// already walked is not seen. The hooks' results are not looked at: a hook cannot stop the walk.
// After the last hook every record is released, before ImportPCB returns, so a hook copies what
// it wants to keep. When the file cannot be loaded no hook is called at all.
//
// NewAnimMAT has a body that ignores list L; every other hook must be implemented. The same reader
// can import any number of files one after another; it adds no data of its own to the loader.
#pragma once

#include <VornImport/export.h>

#include <VornPCB/loader.h>

namespace VornImport {

class VORN_IMPORT_API PCBReader : public VornPCB::PCBLoaderBasic {
public:
  PCBReader();
  PCBReader(PCBReader& other);
  // Declared first among the virtual members, so the hooks follow it in their order below.
  virtual ~PCBReader();
  PCBReader& operator=(PCBReader& other);

  // True when the file was loaded and walked; false, with no hook called, when it could not be
  // loaded (a null name included).
  bool ImportPCB(const char* fileName);

protected:
  // The hooks, in the order of their table slots (not the order of the walk). Each receives one
  // record of the loader, valid until ImportPCB returns. Results are ignored.
  virtual bool NewHeader(VornPCB::PCBHeader* header) = 0;
  virtual bool NewItemE(VornPCB::PCBItem* item) = 0;
  virtual bool NewItemF(VornPCB::PCBItem* item) = 0;
  virtual bool NewItemB(VornPCB::PCBItem* item) = 0;
  virtual bool NewItemA(VornPCB::PCBItem* item) = 0;
  virtual bool NewItemC(VornPCB::PCBItem* item) = 0;
  virtual bool NewItemD(VornPCB::PCBItem* item) = 0;
  virtual bool NewItemG(VornPCB::PCBItem* item) = 0;
  virtual bool NewItemH(VornPCB::PCBItem* item) = 0;
  virtual bool NewItemI(VornPCB::PCBItem* item) = 0;
  virtual bool NewItemJ(VornPCB::PCBItem* item) = 0;
  virtual bool NewItemK(VornPCB::PCBItem* item) = 0;
  // Returns true and does nothing: a reader that has no use for material tracks ignores list L.
  virtual bool NewAnimMAT(VornPCB::PCBAnimMAT* anim);
};

} // namespace VornImport
