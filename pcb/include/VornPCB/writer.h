// PCBWriter: builds a model in memory and writes it as a model file.
//
// The writer keeps its own copies of the header and of every record, in the order in which they
// were added, and writes them in the layout that PCBLoaderBasic reads (docs/pcb-format.md). It
// checks the whole model against the format's limits before it writes a byte, so a model that
// breaks one (a name or payload too long, too many records or keys) is refused instead of giving a
// file that would not load again.
#pragma once

#include <VornPCB/export.h>
#include <VornPCB/records.h>

#include <vector>

namespace VornCore {
class CIOStorage;
} // namespace VornCore

namespace VornPCB {

class VORN_PCB_API PCBWriter {
public:
  void SetHeader(const PCBHeader& header);
  // Adds a copy of item at the end of a list from PCB_LIST_A to PCB_LIST_K; false for another list.
  bool AddItem(PCB_LIST list, const PCBItem& item);
  // Adds a copy of anim at the end of list L.
  void AddAnimMAT(const PCBAnimMAT& anim);
  // Forgets the header and every record.
  void Clear();

  // True when the model keeps within the format's limits.
  bool IsWritable() const;
  // Appends the model's file image to storage; false, with nothing appended, when not writable.
  bool Write(VornCore::CIOStorage& storage) const;
  // Writes the model to a file, replacing it; false when not writable or the file cannot be
  // written. The old file is replaced only by the complete new one, as CIOStorage::ExportToDisk
  // replaces it: a failed or interrupted save leaves the old file whole.
  bool Save(const char* fileName) const;

private:
  PCBHeader m_header;
  std::vector<PCBItem> m_items[kPCBItemListCount];
  std::vector<PCBAnimMAT> m_anims;
};

} // namespace VornPCB
