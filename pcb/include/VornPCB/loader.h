// PCBLoaderBasic: parses a model file into one header record and twelve record lists.
//
// LoadPCB reads the file in pieces and checks every count and length against the bytes that are
// left in it before it trusts it: a file of another kind or version, a truncated or damaged file,
// or one whose sizes break the format's limits is rejected as a whole. On success the
// header and lists A to L hold the file's records until ReleaseAll (or the next LoadPCB, or the
// destructor) frees them; on failure, std::bad_alloc part way included, the loader is left empty.
// The loader owns every record in its lists. A load holds the records and one 64 KiB piece of the
// file, never a copy of the whole file.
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

#include <cstdint>

namespace VornPCB {

// Why a load failed, in the order the loader finds out: the name, the file itself, then its
// bytes. A file of another kind or version that is also too large is named by its first bytes.
enum PCB_LOAD_ERROR {
  PCB_LOAD_OK,            // the last load succeeded, or there was none
  PCB_LOAD_NO_NAME,       // a name without text
  PCB_LOAD_CANNOT_OPEN,   // missing, or not readable by this process
  PCB_LOAD_NOT_REGULAR,   // a directory, a FIFO, a device
  PCB_LOAD_READ_FAILED,   // a read error, or the file changed while it was read
  PCB_LOAD_TOO_SHORT,     // fewer bytes than the magic and the version
  PCB_LOAD_WRONG_MAGIC,   // another kind of file
  PCB_LOAD_WRONG_VERSION, // another format version than kPCBVersion
  PCB_LOAD_TOO_LARGE,     // more than kPCBMaxFileSize bytes
  PCB_LOAD_DAMAGED        // a count, length or limit broken, cut short or followed by more bytes
};

// One line saying what an error means, e.g. "not a model file (wrong magic)"; for a value outside
// the enumeration, "unknown error". These are the texts vorn-pcb-dump prints.
VORN_PCB_API const char* PCBLoadErrorText(PCB_LOAD_ERROR error);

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

  // Why the last LoadPCB (or the ImportPCB of a reader) failed: PCB_LOAD_OK after a success and
  // before any load. A copy takes its source's. The text is PCBLoadErrorText of the error, with
  // the version found for PCB_LOAD_WRONG_VERSION ("unsupported format version 7 (the loader reads
  // 1)"); it stays valid until the next load.
  PCB_LOAD_ERROR GetLoadError() const { return m_loadError; }
  const char* GetLoadErrorText() const;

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
  class BoundedReader;

  void CopyFrom(PCBLoaderBasic& other);
  // PCB_LOAD_OK, or why the bytes are no model file; version receives the one the file gives.
  PCB_LOAD_ERROR Parse(BoundedReader& in, uint32_t& version);
  // Records why the load failed; version is the one the file gave, for PCB_LOAD_WRONG_VERSION.
  bool Fail(PCB_LOAD_ERROR error, uint32_t version = 0);

  PCB_LOAD_ERROR m_loadError = PCB_LOAD_OK;
  // The text of PCB_LOAD_WRONG_VERSION, which names the version found.
  char m_versionText[80] = {};
};

} // namespace VornPCB
