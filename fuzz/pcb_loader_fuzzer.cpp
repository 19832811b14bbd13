// VornPCB::PCBLoaderBasic::LoadPCB of the input as a model file. A rejected file leaves the loader
// empty; an accepted one, written again by PCBWriter, gives back exactly the input (the format has
// one encoding per model), and copies of the loader hold the same records as objects of their own.
#include "fuzz_support.h"

#include <VornCore/storage.h>
#include <VornPCB/loader.h>
#include <VornPCB/writer.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using VornPCB::PCBItem;
using VornPCB::PCBList;

// An heir, to reach the loader's lists.
class Loader : public VornPCB::PCBLoaderBasic {
public:
  Loader() = default;
  Loader(Loader& other) : VornPCB::PCBLoaderBasic(other) {}
  Loader& operator=(Loader& other) {
    VornPCB::PCBLoaderBasic::operator=(other);
    return *this;
  }

  PCBList<PCBItem>& Items(int list) { return *GetItemList(static_cast<VornPCB::PCB_LIST>(list)); }
  PCBList<VornPCB::PCBAnimMAT>& Anims() { return listL; }
  VornPCB::PCBHeader& Header() { return header; }
  void Release() { ReleaseAll(); }

  bool IsEmpty() {
    for (int i = 0; i < VornPCB::kPCBItemListCount; ++i) {
      if (Items(i).count != 0) return false;
    }
    return listL.count == 0 && header == VornPCB::PCBHeader();
  }

  // The loaded model, written again.
  std::vector<uint8_t> Written() {
    VornPCB::PCBWriter writer;
    writer.SetHeader(header);
    for (int i = 0; i < VornPCB::kPCBItemListCount; ++i) {
      const PCBList<PCBItem>& list = Items(i);
      for (int32_t r = 0; r < list.count; ++r) {
        writer.AddItem(static_cast<VornPCB::PCB_LIST>(i), *list.records[r]);
      }
    }
    for (int32_t r = 0; r < listL.count; ++r) writer.AddAnimMAT(*listL.records[r]);
    VornCore::CIOStorage storage;
    VORN_FUZZ_CHECK(writer.Write(storage));
    std::vector<uint8_t> bytes(storage.GetSize());
    if (!bytes.empty()) storage.Collapse(bytes.data());
    return bytes;
  }

  // Same header and records, each record an object of this loader's own. The records are
  // compared through their file image: key floats compare as numbers, and a NaN read from a file
  // equals nothing, not even itself.
  bool SameAs(Loader& other) {
    for (int i = 0; i < VornPCB::kPCBItemListCount; ++i) {
      if (!Distinct(Items(i), other.Items(i))) return false;
    }
    return Distinct(listL, other.listL) && Written() == other.Written();
  }

private:
  template <class T> static bool Distinct(const PCBList<T>& a, const PCBList<T>& b) {
    if (a.count != b.count) return false;
    for (int32_t r = 0; r < a.count; ++r) {
      if (a.records[r] == b.records[r]) return false;
    }
    return true;
  }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  VornFuzz::QuietLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = VornFuzz::ScratchDirectory::Path() + "/model.pcb";
  VornFuzz::WriteWholeFile(path, data, size);

  Loader loader;
  const bool loaded = loader.LoadPCB(VornCore::String(path.c_str()));
  if (!loaded) {
    VORN_FUZZ_CHECK(loader.IsEmpty());
    return 0;
  }
  const std::vector<uint8_t> written = loader.Written();
  VORN_FUZZ_CHECK(written.size() == size && std::memcmp(written.data(), data, size) == 0);

  Loader copy(loader);
  VORN_FUZZ_CHECK(copy.SameAs(loader));
  Loader assigned;
  assigned = copy;
  copy.Release();
  VORN_FUZZ_CHECK(copy.IsEmpty() && assigned.SameAs(loader));

  // Loading again replaces the records; a missing file then leaves the loader empty.
  VORN_FUZZ_CHECK(assigned.LoadPCB(VornCore::String(path.c_str())) && assigned.SameAs(loader));
  VORN_FUZZ_CHECK(!assigned.LoadPCB(VornCore::String((path + ".missing").c_str())));
  VORN_FUZZ_CHECK(assigned.IsEmpty());
  return 0;
}
