// A model file saved with PCBWriter over an old one, loaded with PCBLoaderBasic and imported with
// PCBReader, under every allocation and file fault. Save writes the whole model or returns false;
// LoadPCB fills the loader with exactly the file's records or leaves it empty (with false, or
// with std::bad_alloc); ImportPCB walks every record in order or returns false without calling a
// hook.
#include "faults/fault_sweep.h"
#include "files/sandbox.h"
#include "pcb/sample_model.h"

#include <VornCore/VornCore.h>
#include <VornImport/VornImport.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <string>

using VornPCB::PCBAnimMAT;
using VornPCB::PCBHeader;
using VornPCB::PCBItem;

namespace VornTest {
namespace {

constexpr char kOldModel[] = "an older model";

// FNV-1a over the bytes given, for comparing what two runs saw without holding it.
struct Digest {
  uint64_t value = 14695981039346656037u;
  // The hash runs on from the bytes already added, so several calls give the same value as one
  // call over the joined bytes, and order counts.
  void Add(const void* data, std::size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 1099511628211u;
  }
  // A null text adds only the separator and so hashes like an empty one. The separator keeps "ab"
  // then "c" apart from "a" then "bc".
  void Add(const VornCore::String& text) {
    if (text.Get() != nullptr) Add(text.Get(), static_cast<std::size_t>(text.GetLength()));
    Add("|", 1);
  }
  void Add(const PCBItem& item) {
    Add(item.name);
    Add(item.payload.data(), item.payload.size());
  }
  void Add(const PCBAnimMAT& anim) {
    Add(anim.name);
    Add(anim.keys.data(), anim.keys.size() * sizeof(VornCore::KeyFloat));
  }
};

// The loader's whole content.
uint64_t DigestOf(ProbeLoader& loader) {
  Digest digest;
  digest.Add(loader.Header().name);
  digest.Add(loader.Header().payload.data(), loader.Header().payload.size());
  for (int l = 0; l < VornPCB::kPCBItemListCount; ++l) {
    VornPCB::PCBList<PCBItem>& list = loader.Items(static_cast<VornPCB::PCB_LIST>(l));
    for (int32_t i = 0; i < list.count; ++i) digest.Add(*list.records[i]);
    // Marks the end of a list, so a record that moved from the end of one list to the start of the
    // next changes the digest.
    digest.Add("/", 1);
  }
  for (int32_t i = 0; i < loader.ListL().count; ++i) digest.Add(*loader.ListL().records[i]);
  return digest.value;
}

// Records the hook calls in order, as letters and names.
class DigestingReader : public VornImport::PCBReader {
public:
  int calls = 0;
  Digest digest;

protected:
  bool NewHeader(PCBHeader* header) override {
    digest.Add(header->name);
    return Call('H');
  }
  bool NewItemA(PCBItem* item) override { return Call('A', *item); }
  bool NewItemB(PCBItem* item) override { return Call('B', *item); }
  bool NewItemC(PCBItem* item) override { return Call('C', *item); }
  bool NewItemD(PCBItem* item) override { return Call('D', *item); }
  bool NewItemE(PCBItem* item) override { return Call('E', *item); }
  bool NewItemF(PCBItem* item) override { return Call('F', *item); }
  bool NewItemG(PCBItem* item) override { return Call('G', *item); }
  bool NewItemH(PCBItem* item) override { return Call('H', *item); }
  bool NewItemI(PCBItem* item) override { return Call('I', *item); }
  bool NewItemJ(PCBItem* item) override { return Call('J', *item); }
  bool NewItemK(PCBItem* item) override { return Call('K', *item); }
  bool NewAnimMAT(PCBAnimMAT* anim) override {
    digest.Add(*anim);
    return Call('L');
  }

private:
  // Each hook ends here, so calls counts the header too. The letter follows the record's content,
  // so the same record delivered to another hook gives another digest.
  bool Call(char letter) {
    digest.Add(&letter, 1);
    ++calls;
    return true;
  }
  bool Call(char letter, const PCBItem& item) {
    digest.Add(item);
    return Call(letter);
  }
};

// Plain values only, so resetting or copying it takes no block that the sweep would count.
// emptyAfterFailure starts true so that a run that ends before the load passes that check.
struct Outcome {
  bool saved = false;
  bool loaded = false;
  bool loadThrew = false;
  bool emptyAfterFailure = true;
  uint64_t loadedDigest = 0;
  bool imported = false;
  int hookCalls = 0;
  uint64_t importDigest = 0;
};

class ModelSweep : public testing::TestWithParam<SweepCase> {
protected:
  void SetUp() override {
    AddTwoPerList(m_writer);
    m_path = m_dir / "model.pcb";
  }

  void SaveLoadImport() {
    {
      // Resetting the result and putting the old file back are not part of the scenario: while
      // paused they neither count as fault points nor fail.
      VornCore::detail::FaultPause pause;
      m_result = Outcome();
      m_dir.Write("model.pcb", kOldModel);
    }
    // The result is only recorded: after a failed save the load and the import still run, on
    // whatever file was left.
    m_result.saved = m_writer.Save(m_path.c_str());
    {
      ProbeLoader loader;
      try {
        m_result.loaded = loader.LoadPCB(VornCore::String(m_path.c_str()));
      } catch (const std::bad_alloc&) {
        // The loader has to be asked here, before unwinding destroys it. Throwing on lets the
        // sweep see the std::bad_alloc and skips the import, so imported stays false.
        m_result.loadThrew = true;
        m_result.emptyAfterFailure = loader.IsEmpty();
        throw;
      }
      if (m_result.loaded)
        m_result.loadedDigest = DigestOf(loader);
      else
        m_result.emptyAfterFailure = loader.IsEmpty();
    }
    DigestingReader reader;
    m_result.imported = reader.ImportPCB(m_path.c_str());
    // Not reached when ImportPCB throws, so hookCalls then stays 0 whatever the reader saw; Check
    // therefore tests it only for runs that did not throw.
    m_result.hookCalls = reader.calls;
    m_result.importDigest = reader.digest.value;
  }

  // The sweep calls this first for the run without a failure, whose result and file become the
  // reference for all later runs.
  void Check(const FaultRun& run, bool mustComplete) {
    const std::string onDisk = m_dir.Read("model.pcb");
    if (run.failAt == 0) {
      ASSERT_TRUE(m_result.saved && m_result.loaded && m_result.imported);
      // One header, two records in each item list and two animations: with eleven item lists, one
      // for each hook from A to K, 1 + 22 + 2 = 25.
      EXPECT_EQ(m_result.hookCalls, 1 + 2 * VornPCB::kPCBItemListCount + 2);
      m_clean = m_result;
      m_cleanFile = onDisk;
      return;
    }
    if (mustComplete) {
      EXPECT_FALSE(run.threw);
      EXPECT_TRUE(m_result.saved && m_result.loaded && m_result.imported);
    }
    if (m_result.saved) {
      EXPECT_EQ(onDisk, m_cleanFile) << "Save said true for a file it did not write";
    } else {
      // Compares as many leading bytes of the clean file as the disk holds: 40 bytes left of 100
      // must equal the first 40. An empty file passes, a longer one does not.
      EXPECT_TRUE(onDisk == kOldModel || m_cleanFile.compare(0, onDisk.size(), onDisk) == 0)
          << "after a failed save the file is neither the old one nor a prefix of the new";
    }
    if (m_result.loaded) {
      EXPECT_EQ(m_result.loadedDigest, m_clean.loadedDigest)
          << "LoadPCB said true for other records";
    } else {
      EXPECT_TRUE(m_result.emptyAfterFailure)
          << (m_result.loadThrew ? "std::bad_alloc" : "false") << " left records in the loader";
    }
    if (m_result.imported) {
      EXPECT_EQ(m_result.hookCalls, m_clean.hookCalls);
      EXPECT_EQ(m_result.importDigest, m_clean.importDigest) << "the walk delivered other records";
    } else if (!run.threw) {
      EXPECT_EQ(m_result.hookCalls, 0) << "a failed import called hooks";
    }
  }

  uint64_t Sweep(const SweepPlan& plan, bool mustComplete = false) {
    return SweepFaults(
        plan, [this] { SaveLoadImport(); }, [&](const FaultRun& run) { Check(run, mustComplete); });
  }

  Sandbox m_dir;
  std::string m_path;
  VornPCB::PCBWriter m_writer;
  Outcome m_result;
  Outcome m_clean;
  std::string m_cleanFile;
};

TEST_P(ModelSweep, Sweep) {
  const SweepCase& row = GetParam();
  ExpectPoints(row, Sweep(row.plan, row.mustComplete));
}

// The interrupted row sets no minimum count, so its point check passes with any number; its demand
// is mustComplete, that every run succeeds.
const SweepCase kModelCases[] = {
    {"EveryAllocationFailing",
     {kAllocationPoints},
     false,
     50,
     "every record, name and payload of the load and of the import"},
    {"EveryFileCallFailing",
     {kFilePoints},
     false,
     7,
     "the save's open, write and close, each load's open and reads"},
    {"EveryInterruptedCallRetried", {kRetriedPoints, EINTR}, true},
};
INSTANTIATE_TEST_SUITE_P(, ModelSweep, testing::ValuesIn(kModelCases), SweepCaseName());

} // namespace
} // namespace VornTest
