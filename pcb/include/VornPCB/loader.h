// PCBLoaderBasic: parses a model file into one header record and twelve record lists.
//
// LoadPCB reads the whole file through a CIOStorage and checks every count and length against the
// bytes that are left before it trusts it: a file of another kind or version, a truncated or
// damaged file, or one whose sizes break the format's limits is rejected as a whole. On success the
// header and lists A to L hold the file's records until ReleaseAll (or the next LoadPCB, or the
// destructor) frees them; on failure, std::bad_alloc part way included, the loader is left empty.
// The loader owns every record in its lists.
//
// The loader is meant to be derived from: its lists are protected so that an heir walks them, and
// an heir may Append records of its own, which the loader then owns like the loaded ones.
//
// Copies are deep: a copy holds its own copies of the source's header and records, so the two
// loaders are released independently. Copying takes the source by non-const reference, as the
// loader's users expect; the source is not changed.
#pragma once

#include <VornPCB/export.h>
#include <VornPCB/records.h>

namespace VornCore {
class CIOStorage;
} // namespace VornCore

namespace VornPCB {

class VORN_PCB_API PCBLoaderBasic {
public:
  PCBLoaderBasic(); // empty: no records, an empty header
  PCBLoaderBasic(PCBLoaderBasic& other);
  virtual ~PCBLoaderBasic();
  PCBLoaderBasic& operator=(PCBLoaderBasic& other);

  // Releases what the loader held, then parses the file. True when the whole file was valid and
  // the header and lists are filled; false (the loader empty) for a missing, unreadable or
  // invalid file, for a name that is not a regular file (a FIFO is refused at once, without
  // waiting for a writer) and for a name without text.
  bool LoadPCB(const VornCore::String& fileName);

protected:
  // Frees every record and list array and empties the header. Safe to call any number of times.
  void ReleaseAll();

  // Adds a record at the end of a list, which takes ownership of it. False, with the record still
  // the caller's, for a null record or a list that already holds kPCBMaxRecords records.
  bool Append(PCBList<PCBItem>& list, PCBItem* record);
  bool Append(PCBList<PCBAnimMAT>& list, PCBAnimMAT* record);

  // The list of PCBItem records for a list from PCB_LIST_A to PCB_LIST_K; null for any other.
  PCBList<PCBItem>* GetItemList(PCB_LIST list);

  PCBHeader header;
  PCBList<PCBItem> listA;
  PCBList<PCBItem> listB;
  PCBList<PCBItem> listC;
  PCBList<PCBItem> listD;
  PCBList<PCBItem> listE;
  PCBList<PCBItem> listF;
  PCBList<PCBItem> listG;
  PCBList<PCBItem> listH;
  PCBList<PCBItem> listI;
  PCBList<PCBItem> listJ;
  PCBList<PCBItem> listK;
  PCBList<PCBAnimMAT> listL;

private:
  void CopyFrom(PCBLoaderBasic& other);
  bool Parse(VornCore::CIOStorage& storage);
};

} // namespace VornPCB
