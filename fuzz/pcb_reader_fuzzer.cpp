// VornImport::PCBReader::ImportPCB of the input as a model file. A reader that records its hook
// calls checks the walk: the header first, then every record of lists A, B, C, G, H, D, E, F, I,
// J, K and L in index order, records appended by a hook to the list being walked or to a later
// one included, those appended to a list already walked not; no hook at all for a rejected file;
// every record released when ImportPCB returns.
//
// The first byte of the header's payload, when there is one, chooses what the hooks append:
// bit 0 a record to list A from NewItemA (extends the walk of A), bit 1 one to list L from
// NewItemA (seen at the end), bit 2 one to list A from NewItemK (already walked: not seen).
#include "fuzz_support.h"

#include <VornImport/VornImport.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using VornPCB::PCBAnimMAT;
using VornPCB::PCBItem;
using VornPCB::PCBList;

struct Call {
  char list;   // the list's letter; '-' for the header
  bool header; // the call of NewHeader
  const void* record;
  bool operator==(const Call& other) const {
    return list == other.list && header == other.header && record == other.record;
  }
};

class Reader : public VornImport::PCBReader {
public:
  std::vector<Call> calls;
  std::vector<Call> expected;
  uint8_t mode = 0;
  bool appendedA = false, appendedL = false, appendedLate = false;

  bool Empty() const {
    const PCBList<PCBItem>* lists[] = {&listA, &listB, &listC, &listD, &listE, &listF,
                                       &listG, &listH, &listI, &listJ, &listK};
    for (const PCBList<PCBItem>* list : lists) {
      if (list->count != 0 || list->records != nullptr) return false;
    }
    return listL.count == 0 && listL.records == nullptr && header == VornPCB::PCBHeader();
  }

protected:
  bool NewHeader(VornPCB::PCBHeader* h) override {
    VORN_FUZZ_CHECK(calls.empty() && h == &header);
    calls.push_back({'-', true, h});
    expected = {{'-', true, h}};
    mode = header.payload.empty() ? 0 : header.payload[0];
    // The walk the lists ask for, as they stand before any hook has appended.
    Expect('A', listA);
    Expect('B', listB);
    Expect('C', listC);
    Expect('G', listG);
    Expect('H', listH);
    Expect('D', listD);
    Expect('E', listE);
    Expect('F', listF);
    Expect('I', listI);
    Expect('J', listJ);
    Expect('K', listK);
    Expect('L', listL);
    return true;
  }
  bool NewItemA(PCBItem* item) override {
    Record('A', item);
    if ((mode & 1) != 0 && !appendedA) {
      appendedA = true;
      PCBItem* extra = new PCBItem;
      extra->name = "appended";
      if (Append(listA, extra)) {
        InsertAfterLast('A', extra);
      } else {
        delete extra; // the list is full
      }
    }
    if ((mode & 2) != 0 && !appendedL) {
      appendedL = true;
      PCBAnimMAT* extra = new PCBAnimMAT;
      if (Append(listL, extra)) {
        expected.push_back({'L', false, extra});
      } else {
        delete extra;
      }
    }
    return false; // results are not looked at
  }
  bool NewItemB(PCBItem* item) override { return Record('B', item); }
  bool NewItemC(PCBItem* item) override { return Record('C', item); }
  bool NewItemD(PCBItem* item) override { return Record('D', item); }
  bool NewItemE(PCBItem* item) override { return Record('E', item); }
  bool NewItemF(PCBItem* item) override { return Record('F', item); }
  bool NewItemG(PCBItem* item) override { return Record('G', item); }
  bool NewItemH(PCBItem* item) override { return Record('H', item); }
  bool NewItemI(PCBItem* item) override { return Record('I', item); }
  bool NewItemJ(PCBItem* item) override { return Record('J', item); }
  bool NewItemK(PCBItem* item) override {
    Record('K', item);
    if ((mode & 4) != 0 && !appendedLate) {
      appendedLate = true;
      PCBItem* extra = new PCBItem;
      if (!Append(listA, extra)) delete extra;
    }
    return true;
  }
  bool NewAnimMAT(PCBAnimMAT* anim) override { return Record('L', anim); }

private:
  template <class T> void Expect(char letter, const PCBList<T>& list) {
    for (int32_t i = 0; i < list.count; ++i) expected.push_back({letter, false, list.records[i]});
  }
  bool Record(char letter, const void* record) {
    calls.push_back({letter, false, record});
    return true;
  }
  // Called from the list's own hook, so the list has a record in the walk already.
  void InsertAfterLast(char letter, const void* record) {
    size_t at = expected.size();
    for (size_t i = expected.size(); i-- > 0;) {
      if (!expected[i].header && expected[i].list == letter) {
        at = i + 1;
        break;
      }
    }
    expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), {letter, false, record});
  }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  VornFuzz::QuietLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = VornFuzz::ScratchDirectory::Path() + "/import.pcb";
  VornFuzz::WriteWholeFile(path, data, size);

  Reader reader;
  VORN_FUZZ_CHECK(!reader.ImportPCB(nullptr) && reader.calls.empty());
  const bool imported = reader.ImportPCB(path.c_str());
  if (!imported) {
    VORN_FUZZ_CHECK(reader.calls.empty() && reader.Empty());
    return 0;
  }
  VORN_FUZZ_CHECK(!reader.calls.empty() && reader.calls == reader.expected);
  VORN_FUZZ_CHECK(reader.Empty());

  // The same reader imports again, with the same walk.
  const size_t first = reader.calls.size();
  reader.calls.clear();
  reader.appendedA = reader.appendedL = reader.appendedLate = false;
  VORN_FUZZ_CHECK(reader.ImportPCB(path.c_str()));
  VORN_FUZZ_CHECK(reader.calls.size() == first && reader.calls == reader.expected);
  VORN_FUZZ_CHECK(reader.Empty());
  return 0;
}
