// vorn-pcb-dump FILE: prints a model file's header and every record, in the order in which an
// importer receives them, or one line saying why the file cannot be loaded.
//
// The tool leaves the log of the directory it runs in alone (see log_away.h).
#include <VornCore/VornCore.h>
#include <VornImport/VornImport.h>
#include <VornPCB/format.h>

#include "log_away.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr char kUsage[] = "usage: vorn-pcb-dump FILE\n";
constexpr char kHelp[] =
    "Prints the header and every record of a model file, in the order in which an importer\n"
    "receives them, or one line on standard error saying why the file cannot be loaded.\n"
    "A name that starts with '-' is given after \"--\" or as ./NAME. The tool leaves a\n"
    "Vorn.log in the directory it runs in untouched.\n"
    "\n"
    "  -h, --help  print this text and exit\n"
    "\n"
    "Exit status: 0 printed, 1 the file cannot be loaded, 2 a bad command line, 3 no private\n"
    "directory for the library's log could be made or left (the tool did not run).\n";

using VornPCB::PCBAnimMAT;
using VornPCB::PCBHeader;
using VornPCB::PCBItem;

constexpr size_t kShownPayloadBytes = 16;

const char* Text(const VornCore::String& s) { return s.Get() != nullptr ? s.Get() : ""; }

void PrintPayload(const std::vector<uint8_t>& payload) {
  std::printf("payload %zu bytes", payload.size());
  if (payload.empty()) return;
  std::printf(":");
  for (size_t i = 0; i < payload.size() && i < kShownPayloadBytes; ++i) {
    std::printf(" %02x", payload[i]);
  }
  if (payload.size() > kShownPayloadBytes) std::printf(" ...");
}

// Prints each record as its hook receives it.
class DumpReader : public VornImport::PCBReader {
public:
  explicit DumpReader(const char* fileName) : m_fileName(fileName) {}

protected:
  bool NewHeader(PCBHeader* record) override {
    std::printf("model file %s, format version %u\n", m_fileName,
                static_cast<unsigned>(VornPCB::kPCBVersion));
    std::printf("header \"%s\" ", Text(record->name));
    PrintPayload(record->payload);
    // The counts as loaded; the hooks that follow print the records themselves.
    std::printf("\nlists:");
    const VornPCB::PCBList<PCBItem>* lists[] = {&listA, &listB, &listC, &listD, &listE, &listF,
                                                &listG, &listH, &listI, &listJ, &listK};
    for (int i = 0; i < VornPCB::kPCBItemListCount; ++i) {
      std::printf(" %c %d,", VornPCB::PCBListLetter(static_cast<VornPCB::PCB_LIST>(i)),
                  lists[i]->count);
    }
    std::printf(" L %d\n", listL.count);
    return true;
  }

  bool NewItemA(PCBItem* item) override { return Item('A', m_indexA++, item); }
  bool NewItemB(PCBItem* item) override { return Item('B', m_indexB++, item); }
  bool NewItemC(PCBItem* item) override { return Item('C', m_indexC++, item); }
  bool NewItemD(PCBItem* item) override { return Item('D', m_indexD++, item); }
  bool NewItemE(PCBItem* item) override { return Item('E', m_indexE++, item); }
  bool NewItemF(PCBItem* item) override { return Item('F', m_indexF++, item); }
  bool NewItemG(PCBItem* item) override { return Item('G', m_indexG++, item); }
  bool NewItemH(PCBItem* item) override { return Item('H', m_indexH++, item); }
  bool NewItemI(PCBItem* item) override { return Item('I', m_indexI++, item); }
  bool NewItemJ(PCBItem* item) override { return Item('J', m_indexJ++, item); }
  bool NewItemK(PCBItem* item) override { return Item('K', m_indexK++, item); }

  bool NewAnimMAT(PCBAnimMAT* anim) override {
    std::printf("L[%d] material \"%s\", %zu keys\n", m_indexL++, Text(anim->name),
                anim->keys.size());
    for (size_t k = 0; k < anim->keys.size(); ++k) {
      const VornCore::KeyFloat& key = anim->keys[k];
      std::printf("  key %zu: time %d, value %g, params %g %g %g %g %g, in %g, out %g\n", k,
                  static_cast<int>(key.time), key.value, key.params[0], key.params[1],
                  key.params[2], key.params[3], key.params[4], key.inTangent, key.outTangent);
    }
    return true;
  }

private:
  static bool Item(char letter, int index, const PCBItem* item) {
    std::printf("%c[%d] \"%s\" ", letter, index, Text(item->name));
    PrintPayload(item->payload);
    std::printf("\n");
    return true;
  }

  const char* m_fileName;
  int m_indexA = 0, m_indexB = 0, m_indexC = 0, m_indexD = 0, m_indexE = 0, m_indexF = 0;
  int m_indexG = 0, m_indexH = 0, m_indexI = 0, m_indexJ = 0, m_indexK = 0, m_indexL = 0;
};

} // namespace

int main(int argc, char** argv) {
  VornCore::DisableMessageBoxOnCriticalLog();
  if (!ReturnFromTheLog(argc, argv)) {
    std::fprintf(stderr, "vorn-pcb-dump: cannot return to the starting directory\n");
    return kNoPrivateDirectoryStatus;
  }
  const char* fileName = nullptr;
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf("%s\n%s", kUsage, kHelp);
    return 0;
  }
  if (argc == 2 && (argv[1][0] != '-' || argv[1][1] == '\0')) {
    fileName = argv[1];
  } else if (argc == 3 && std::strcmp(argv[1], "--") == 0) {
    fileName = argv[2];
  } else if (argc == 2 && std::strcmp(argv[1], "--") != 0) {
    std::fprintf(stderr, "vorn-pcb-dump: unknown option '%s'\n%s", argv[1], kUsage);
    return 2;
  }
  if (fileName == nullptr) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Nothing is printed before the file has loaded, so a refused file gives one line only.
  DumpReader reader(fileName);
  if (!reader.ImportPCB(fileName)) {
    std::fprintf(stderr, "vorn-pcb-dump: cannot load '%s': %s\n", fileName,
                 reader.GetLoadErrorText());
    return 1;
  }
  return 0;
}
