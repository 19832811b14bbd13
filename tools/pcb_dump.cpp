// vorn-pcb-dump FILE: prints a model file's header and every record, in the order in which an
// importer receives them, or one line saying why the file cannot be loaded. With --json it prints
// them as one JSON document instead (pcb_json.h).
//
// The tool leaves the log of the directory it runs in alone (see log_away.h).
#include <VornCore/VornCore.h>
#include <VornImport/VornImport.h>
#include <VornPCB/format.h>

#include "log_away.h"
#include "pcb_json.h"
#include "standard_output.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Errors on the command line print this line alone; kJsonUsage and kHelp follow it only when help
// is asked for.
constexpr char kUsage[] = "usage: vorn-pcb-dump FILE\n";
constexpr char kJsonUsage[] = "       vorn-pcb-dump --json FILE\n";
constexpr char kHelp[] =
    "Prints the header and every record of a model file, in the order in which an importer\n"
    "receives them, or one line on standard error saying why the file cannot be loaded.\n"
    "A name that starts with '-' is given after \"--\" or as ./NAME. The tool leaves a\n"
    "Vorn.log in the directory it runs in untouched.\n"
    "\n"
    "  -h, --help  print this text and exit\n"
    "  --json      print the file as one JSON document, in plain ASCII and the same bytes on\n"
    "              every host (lines end with a line feed, also on Windows):\n"
    "                {\"version\": 1, \"header\": {\"name\": N, \"nameUtf8\": U, \"payload\": P},\n"
    "                 \"lists\": {\"A\": [ITEM, ...], ..., \"K\": [...], \"L\": [TRACK, ...]}}\n"
    "              ITEM  {\"name\": N, \"nameUtf8\": U, \"payload\": P}\n"
    "              TRACK {\"name\": N, \"nameUtf8\": U, \"keys\": [KEY, ...]}\n"
    "              KEY   {\"time\": T, \"value\": F, \"params\": [F, F, F, F, F],\n"
    "                     \"inTangent\": F, \"outTangent\": F}\n"
    "              N the name; U false when its bytes are no valid UTF-8, and N then gives each\n"
    "              byte as the character U+0000 to U+00FF of its value; P the payload's bytes in\n"
    "              lowercase hexadecimal; T an integer; F the shortest decimal that reads back\n"
    "              as the same float, or \"NaN\", \"Infinity\", \"-Infinity\". Lists in letter\n"
    "              order, records in their order in the list (the model file format document\n"
    "              describes the form).\n"
    "\n"
    "Exit status: 0 printed, 1 the file cannot be loaded, 2 a bad command line, 3 no private\n"
    "directory for the library's log could be made or left (the tool did not run), 4 (--json\n"
    "only) the document could not be written to standard output in full.\n";

// The exit status of a JSON document that standard output did not take in full.
constexpr int kCannotWriteStatus = 4;

using VornPCB::PCBAnimMAT;
using VornPCB::PCBHeader;
using VornPCB::PCBItem;

// A payload of 16 bytes is shown in full; one of 17 shows its first 16 bytes and then " ...".
constexpr size_t kShownPayloadBytes = 16;

// Stands in for a null Get(), since passing a null pointer to printf's %s is undefined behaviour.
const char* Text(const VornCore::String& s) { return s.Get() != nullptr ? s.Get() : ""; }

// Leaves the output line open, so the caller ends it. The size printed is that of the whole
// payload even when its bytes are cut short, and an empty payload gives "payload 0 bytes" without
// the colon.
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
  // Keeps the pointer without copying the text, so the name must outlive the reader; main passes a
  // string from argv, which lasts as long as the process.
  explicit DumpReader(const char* fileName) : m_fileName(fileName) {}

protected:
  bool NewHeader(PCBHeader* record) override {
    // The version is the constant of the format library, not a value taken from the record; the
    // cast makes the argument match %u whatever the constant's type.
    std::printf("model file %s, format version %u\n", m_fileName,
                static_cast<unsigned>(VornPCB::kPCBVersion));
    std::printf("header \"%s\" ", Text(record->name));
    PrintPayload(record->payload);
    // The counts as loaded; the hooks that follow print the records themselves.
    std::printf("\nlists:");
    // The order must be that of PCB_LIST_A to PCB_LIST_K, because the loop uses i both as the
    // index here and as the list whose letter is printed; two entries swapped would put counts
    // under the wrong letters. List L stays out because its records are of another type.
    const VornPCB::PCBList<PCBItem>* lists[] = {&listA, &listB, &listC, &listD, &listE, &listF,
                                                &listG, &listH, &listI, &listJ, &listK};
    for (int i = 0; i < VornPCB::kPCBItemListCount; ++i) {
      // Each count ends with a comma, which the L count after the loop relies on to complete the
      // line.
      std::printf(" %c %d,", VornPCB::PCBListLetter(static_cast<VornPCB::PCB_LIST>(i)),
                  lists[i]->count);
    }
    std::printf(" L %d\n", listL.count);
    return true;
  }

  // Each list has its own counter, so the printed index is right even if records of different
  // lists alternate. The increment is postfix and numbers from 0: the third call of NewItemB
  // prints B[2].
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

  // Prints one line for the track and one for each key. %g keeps six significant digits, so
  // 0.123456789 appears as 0.123457; the JSON form is the one whose floats read back exactly.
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
  // Shared body of the hooks for A to K. PrintPayload leaves the line open, so the line feed comes
  // from here, and the result is true for every record.
  static bool Item(char letter, int index, const PCBItem* item) {
    std::printf("%c[%d] \"%s\" ", letter, index, Text(item->name));
    PrintPayload(item->payload);
    std::printf("\n");
    return true;
  }

  const char* m_fileName;
  // These count from the reader's construction and are not reset, so a second import with the same
  // reader would go on from the old numbers.
  int m_indexA = 0, m_indexB = 0, m_indexC = 0, m_indexD = 0, m_indexE = 0, m_indexF = 0;
  int m_indexG = 0, m_indexH = 0, m_indexI = 0, m_indexJ = 0, m_indexK = 0, m_indexL = 0;
};

// Collects each record as its hook receives it into the JSON document, whose lists keep their
// letter order whatever the order of the walk.
class JsonReader : public VornImport::PCBReader {
public:
  // The reference lives only as long as the reader, and the document is complete only once
  // ImportPCB has returned true.
  const VornTools::PCBJsonDocument& Document() const { return m_document; }

protected:
  // SetHeader turns the record into text at once, so no pointer to it is kept after the hook
  // returns; the same holds for the items and tracks below.
  bool NewHeader(PCBHeader* record) override {
    m_document.SetHeader(*record);
    return true;
  }
  // No index is counted here: a record's place in its JSON list follows from the order of the
  // calls, as AddItem appends.
  bool NewItemA(PCBItem* item) override { return Item(VornPCB::PCB_LIST_A, item); }
  bool NewItemB(PCBItem* item) override { return Item(VornPCB::PCB_LIST_B, item); }
  bool NewItemC(PCBItem* item) override { return Item(VornPCB::PCB_LIST_C, item); }
  bool NewItemD(PCBItem* item) override { return Item(VornPCB::PCB_LIST_D, item); }
  bool NewItemE(PCBItem* item) override { return Item(VornPCB::PCB_LIST_E, item); }
  bool NewItemF(PCBItem* item) override { return Item(VornPCB::PCB_LIST_F, item); }
  bool NewItemG(PCBItem* item) override { return Item(VornPCB::PCB_LIST_G, item); }
  bool NewItemH(PCBItem* item) override { return Item(VornPCB::PCB_LIST_H, item); }
  bool NewItemI(PCBItem* item) override { return Item(VornPCB::PCB_LIST_I, item); }
  bool NewItemJ(PCBItem* item) override { return Item(VornPCB::PCB_LIST_J, item); }
  bool NewItemK(PCBItem* item) override { return Item(VornPCB::PCB_LIST_K, item); }
  bool NewAnimMAT(PCBAnimMAT* anim) override {
    m_document.AddAnimMAT(*anim);
    return true;
  }

private:
  // AddItem ignores a list outside A to K without a sign; the hooks pass constants within that
  // range, so no item is lost.
  bool Item(VornPCB::PCB_LIST list, const PCBItem* item) {
    m_document.AddItem(list, *item);
    return true;
  }

  VornTools::PCBJsonDocument m_document;
};

// Loads the file and writes its JSON document on standard output, or one line on standard error
// saying why not; the exit status.
int PrintJson(const char* fileName) {
  JsonReader reader;
  // The import calls the hooks, which fill the document. If it fails, whatever they collected is
  // dropped and standard output stays empty.
  if (!reader.ImportPCB(fileName)) {
    std::fprintf(stderr, "vorn-pcb-dump: cannot load '%s': %s\n", fileName,
                 reader.GetLoadErrorText());
    return 1;
  }
  // The whole text is built before the first byte is written, so a failed load or a failed mode
  // switch never leaves half a document behind.
  const std::string text = reader.Document().Text();
  // Must come before the first write, as bytes already written in text mode would have had their
  // line feeds changed on Windows.
  if (!MakeStandardOutputBinary()) {
    std::fprintf(stderr, "vorn-pcb-dump: cannot switch standard output to binary mode\n");
    return kCannotWriteStatus;
  }
  // The C standard does not require fwrite to set errno when it fails, so a value left by an
  // earlier call could be reported as the cause. Zero marks the cause as unknown and selects
  // "write error" below.
  errno = 0;
  // fwrite may only fill the stream's buffer, so a full disk can first show when fflush hands the
  // bytes on; both results count.
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    // Saved before fprintf, which may change errno itself.
    const int error = errno;
    std::fprintf(stderr, "vorn-pcb-dump: cannot write standard output: %s\n",
                 error != 0 ? std::strerror(error) : "write error");
    return kCannotWriteStatus;
  }
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  VornCore::DisableMessageBoxOnCriticalLog();
  // Comes before argv is read and the file is opened: on Windows it removes the starting directory
  // from the arguments, and a relative file name means the right file only once the process is
  // back where it was started.
  if (!ReturnFromTheLog(argc, argv)) {
    std::fprintf(stderr, "vorn-pcb-dump: cannot return to the starting directory\n");
    return kNoPrivateDirectoryStatus;
  }
  // --json comes first; what follows it is read as the command line of the text form.
  const bool json = argc >= 2 && std::strcmp(argv[1], "--json") == 0;
  // Shifts the view by one so that args[1] is the first word after --json: "vorn-pcb-dump --json
  // FILE" has argc 3 and becomes count 2 with FILE in args[1]. args[0] is then "--json" and is not
  // read.
  char** const args = json ? argv + 1 : argv;
  const int count = json ? argc - 1 : argc;
  const char* fileName = nullptr;
  if (count == 2 && (std::strcmp(args[1], "--help") == 0 || std::strcmp(args[1], "-h") == 0)) {
    std::printf("%s%s\n%s", kUsage, kJsonUsage, kHelp);
    return 0;
  }
  // A lone "-" is taken as a file name like any other; only a dash with something after it counts
  // as an option.
  if (count == 2 && (args[1][0] != '-' || args[1][1] == '\0')) {
    fileName = args[1];
  } else if (count == 3 && std::strcmp(args[1], "--") == 0) {
    // After "--" the name is taken as it stands, even "--help" or "-x".
    fileName = args[2];
  } else if (count == 2 && std::strcmp(args[1], "--") != 0) {
    // Gets the single words that start with a dash and matched nothing above, including a second
    // "--json".
    std::fprintf(stderr, "vorn-pcb-dump: unknown option '%s'\n%s", args[1], kUsage);
    return 2;
  }
  // Still null when no argument was given, when "--" stands alone, or when there are too many
  // words, such as two file names.
  if (fileName == nullptr) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (json) return PrintJson(fileName);
  // Nothing is printed before the file has loaded, so a refused file gives one line only.
  DumpReader reader(fileName);
  // The hooks print while this call runs, so on success nothing is left to do after it.
  if (!reader.ImportPCB(fileName)) {
    std::fprintf(stderr, "vorn-pcb-dump: cannot load '%s': %s\n", fileName,
                 reader.GetLoadErrorText());
    return 1;
  }
  return 0;
}
