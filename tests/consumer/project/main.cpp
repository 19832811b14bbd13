// An outside program that uses the installed package the way the README shows.
#include <VornCore/VornCore.h>
#include <VornImport/VornImport.h>
#include <VornPCB/VornPCB.h>

#include <cstdio>

namespace {

// The smallest importer: counts the records it is handed.
class CountingReader : public VornImport::PCBReader {
public:
  // Separate counts, so that a record passed to the wrong kind of handler shows up in the final
  // comparison.
  int headers = 0, items = 0, anims = 0;

protected:
  bool NewHeader(VornPCB::PCBHeader*) override { return Count(headers); }
  bool NewItemA(VornPCB::PCBItem*) override { return Count(items); }
  bool NewItemB(VornPCB::PCBItem*) override { return Count(items); }
  bool NewItemC(VornPCB::PCBItem*) override { return Count(items); }
  bool NewItemD(VornPCB::PCBItem*) override { return Count(items); }
  bool NewItemE(VornPCB::PCBItem*) override { return Count(items); }
  bool NewItemF(VornPCB::PCBItem*) override { return Count(items); }
  bool NewItemG(VornPCB::PCBItem*) override { return Count(items); }
  bool NewItemH(VornPCB::PCBItem*) override { return Count(items); }
  bool NewItemI(VornPCB::PCBItem*) override { return Count(items); }
  bool NewItemJ(VornPCB::PCBItem*) override { return Count(items); }
  bool NewItemK(VornPCB::PCBItem*) override { return Count(items); }
  // A track that does not arrive with exactly one key is not counted, which leaves anims at 0 and
  // fails the check.
  bool NewAnimMAT(VornPCB::PCBAnimMAT* anim) override {
    return anim->keys.size() == 1 && Count(anims);
  }

private:
  static bool Count(int& n) {
    ++n;
    return true;
  }
};

// Writes a model of one item in list A, one in list K and one material track, and imports it.
bool ImportsAModel() {
  VornPCB::PCBWriter writer;
  VornPCB::PCBItem item;
  item.name = "item";
  writer.AddItem(VornPCB::PCB_LIST_A, item);
  // The same item goes into a second list, so the file holds two items and the importer must count
  // 2.
  writer.AddItem(VornPCB::PCB_LIST_K, item);
  VornPCB::PCBAnimMAT anim;
  anim.name = "material";
  anim.keys.push_back(VornCore::KeyFloat());
  writer.AddAnimMAT(anim);
  if (!writer.Save("consumer.pcb")) return false;

  CountingReader reader;
  // The file that does not exist gets a reader of its own, so its header count cannot be mixed
  // with the good import's.
  CountingReader missing;
  return reader.ImportPCB("consumer.pcb") && reader.headers == 1 && reader.items == 2 &&
         reader.anims == 1 && !missing.ImportPCB("missing.pcb") && missing.headers == 0;
}

// A static object of the program: the library is loaded before it is built and unloaded after it
// is destroyed, whether the library is shared or linked into the program, so its lines fall
// between the banners.
struct ProgramObject {
  ProgramObject() { VornCore::Log("consumer object built\n"); }
  ~ProgramObject() { VornCore::Log("consumer object destroyed\n"); }
  ProgramObject(const ProgramObject&) = delete;
  ProgramObject& operator=(const ProgramObject&) = delete;
};
ProgramObject g_object;

} // namespace

int main() {
  VornCore::DisableMessageBoxOnCriticalLog();
  VornCore::Log("consumer started\n");

  VornCore::String name("Consumer");
  name += '-';
  // The text is now "Consumer-7": the number is appended as decimal text.
  name += 7;
  VornCore::Array<VornCore::String> names;
  names.Add(name).Add("second");
  VornCore::CArrayInt counts;
  counts.Add(3);
  VornCore::CArrayByte bytes;
  bytes.Add("VORN", 4);

  // Find ignores case, so "CONSUMER-7" matches the first entry, at index 0. ImportsAModel stands
  // last, so consumer.pcb is written only when the checks before it hold.
  bool ok = names.Size() == 2 && names.Find("CONSUMER-7") == 0 && counts[0] == 3u &&
            bytes.Size() == 4 && ImportsAModel();
  std::printf("%s\n", ok ? "consumer ok" : "consumer FAILED");
  return ok ? 0 : 1;
}
