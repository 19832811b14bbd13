#include <VornCore/storage.h>
#include <VornPCB/format.h>
#include <VornPCB/loader.h>

#include "base/growth.h"
#include "base/platform_file.h"

#include <cstring>
#include <memory>
#include <vector>

namespace VornPCB {
namespace {

// Reads a loaded single-cell storage with a bound check before every value: the storage's own
// readers check nothing, so every count and length of the file is measured against the bytes that
// are left before anything is read or allocated for it.
class BoundedReader {
public:
  explicit BoundedReader(VornCore::CIOStorage& storage) : m_storage(storage) {}

  uint32_t Remaining() const { return m_storage.GetCellMaxSize() - m_storage.GetCellUsedSize(); }

  bool ReadU32(uint32_t& out) {
    if (Remaining() < 4) return false;
    out = m_storage.GetDword();
    return true;
  }

  bool ReadI32(int32_t& out) {
    if (Remaining() < 4) return false;
    out = m_storage.GetInt();
    return true;
  }

  bool ReadFloat(float& out) {
    if (Remaining() < 4) return false;
    // The bits are copied, never passed as a float value: on 32-bit x86 a float returned by value
    // travels through an x87 register, which quiets a signalling NaN.
    const uint32_t bits = m_storage.GetDword();
    std::memcpy(&out, &bits, sizeof out);
    return true;
  }

  bool ReadBytes(uint8_t* out, uint32_t n) {
    if (Remaining() < n) return false;
    for (uint32_t i = 0; i < n; ++i) out[i] = m_storage.GetByte();
    return true;
  }

  // A length-prefixed name: at most kPCBMaxNameLength bytes, none of them zero.
  bool ReadName(VornCore::String& out) {
    uint32_t length = 0;
    if (!ReadU32(length) || length > kPCBMaxNameLength) return false;
    char text[kPCBMaxNameLength];
    if (!ReadBytes(reinterpret_cast<uint8_t*>(text), length)) return false;
    if (std::memchr(text, 0, length) != nullptr) return false;
    return out.Set(text, static_cast<int>(length));
  }

  // A length-prefixed payload of at most kPCBMaxPayloadSize bytes.
  bool ReadPayload(std::vector<uint8_t>& out) {
    uint32_t size = 0;
    // Checked against what is left before the vector is sized for it.
    if (!ReadU32(size) || size > kPCBMaxPayloadSize || size > Remaining()) return false;
    out.resize(size);
    return ReadBytes(out.data(), size);
  }

  bool ReadKey(VornCore::KeyFloat& key) {
    if (Remaining() < kPCBKeySize) return false;
    bool ok = ReadI32(key.time) && ReadFloat(key.value);
    for (float& p : key.params) ok = ok && ReadFloat(p);
    return ok && ReadFloat(key.inTangent) && ReadFloat(key.outTangent);
  }

  // A record count, refused when even records of the smallest size could not fit in what is left.
  bool ReadCount(uint32_t& count, uint32_t minimumRecordSize) {
    return ReadU32(count) && count <= kPCBMaxRecords && count <= Remaining() / minimumRecordSize;
  }

private:
  VornCore::CIOStorage& m_storage;
};

// Reads a whole model file into bytes, measured and read through one open file so that both
// concern the same file. It is opened without waiting, so that a FIFO with no writer is turned
// down at once instead of holding the caller, and only a regular file is read. False also for a
// size outside the format's bounds and for a read that does not yield exactly the size measured:
// the file shrank or grew meanwhile.
bool ReadModelFile(const char* name, std::vector<uint8_t>& bytes) {
  if (!VornCore::detail::ReadWholeFile(name, kPCBMaxFileSize, bytes)) return false;
  if (bytes.size() < kPCBPreambleSize) {
    bytes.clear();
    return false;
  }
  return true;
}

// The library's growth policy (2 from none, then doubling); a list never passes kPCBMaxRecords,
// far below where the policy stops.
template <class T> bool AppendTo(PCBList<T>& list, T* record) {
  if (record == nullptr || list.count >= static_cast<int32_t>(kPCBMaxRecords)) return false;
  if (list.count == list.capacity &&
      !VornCore::detail::GrowRawBlock(list.records, list.capacity, list.count))
    return false;
  list.records[list.count++] = record;
  return true;
}

template <class T> void ReleaseList(PCBList<T>& list) {
  for (int32_t i = 0; i < list.count; ++i) delete list.records[i];
  delete[] list.records;
  list = PCBList<T>();
}

template <class T> void CopyList(PCBList<T>& to, const PCBList<T>& from) {
  for (int32_t i = 0; i < from.count; ++i) {
    std::unique_ptr<T> copy(new T(*from.records[i]));
    if (AppendTo(to, copy.get())) copy.release();
  }
}

} // namespace

PCBLoaderBasic::PCBLoaderBasic() = default;

PCBLoaderBasic::PCBLoaderBasic(PCBLoaderBasic& other) { CopyFrom(other); }

PCBLoaderBasic::~PCBLoaderBasic() { ReleaseAll(); }

PCBLoaderBasic& PCBLoaderBasic::operator=(PCBLoaderBasic& other) {
  if (this != &other) {
    ReleaseAll();
    CopyFrom(other);
  }
  return *this;
}

void PCBLoaderBasic::CopyFrom(PCBLoaderBasic& other) {
  header = other.header;
  for (int i = 0; i < kPCBItemListCount; ++i) {
    PCB_LIST list = static_cast<PCB_LIST>(i);
    CopyList(*GetItemList(list), *other.GetItemList(list));
  }
  CopyList(listL, other.listL);
}

PCBList<PCBItem>* PCBLoaderBasic::GetItemList(PCB_LIST list) {
  PCBList<PCBItem>* lists[kPCBItemListCount] = {&listA, &listB, &listC, &listD, &listE, &listF,
                                                &listG, &listH, &listI, &listJ, &listK};
  int index = static_cast<int>(list);
  return index >= 0 && index < kPCBItemListCount ? lists[index] : nullptr;
}

bool PCBLoaderBasic::Append(PCBList<PCBItem>& list, PCBItem* record) {
  return AppendTo(list, record);
}

bool PCBLoaderBasic::Append(PCBList<PCBAnimMAT>& list, PCBAnimMAT* record) {
  return AppendTo(list, record);
}

void PCBLoaderBasic::ReleaseAll() {
  header = PCBHeader();
  for (int i = 0; i < kPCBItemListCount; ++i) ReleaseList(*GetItemList(static_cast<PCB_LIST>(i)));
  ReleaseList(listL);
}

bool PCBLoaderBasic::LoadPCB(const VornCore::String& fileName) {
  ReleaseAll();
  const char* name = fileName.Get();
  if (name == nullptr || *name == '\0') return false;

  std::vector<uint8_t> bytes;
  if (!ReadModelFile(name, bytes)) return false;
  VornCore::CIOStorage storage(static_cast<unsigned int>(bytes.size()), bytes.data());
  storage.Reset(0);

  // A parse that fails, by a damaged file or by std::bad_alloc half way, leaves the loader empty.
  bool parsed = false;
  try {
    parsed = Parse(storage);
  } catch (...) {
    ReleaseAll();
    throw;
  }
  if (!parsed) ReleaseAll();
  return parsed;
}

bool PCBLoaderBasic::Parse(VornCore::CIOStorage& storage) {
  BoundedReader in(storage);

  uint8_t magic[4];
  uint32_t version = 0;
  if (!in.ReadBytes(magic, 4) || std::memcmp(magic, kPCBMagic, 4) != 0) return false;
  if (!in.ReadU32(version) || version != kPCBVersion) return false;

  if (!in.ReadName(header.name) || !in.ReadPayload(header.payload)) return false;

  // A PCBItem is at least its two length fields; a PCBAnimMAT its name length and key count.
  for (int i = 0; i < kPCBItemListCount; ++i) {
    PCBList<PCBItem>& list = *GetItemList(static_cast<PCB_LIST>(i));
    uint32_t count = 0;
    if (!in.ReadCount(count, 8)) return false;
    for (uint32_t r = 0; r < count; ++r) {
      std::unique_ptr<PCBItem> item(new PCBItem);
      if (!in.ReadName(item->name) || !in.ReadPayload(item->payload)) return false;
      if (!Append(list, item.get())) return false;
      item.release();
    }
  }

  uint32_t count = 0;
  if (!in.ReadCount(count, 8)) return false;
  for (uint32_t r = 0; r < count; ++r) {
    std::unique_ptr<PCBAnimMAT> anim(new PCBAnimMAT);
    uint32_t keyCount = 0;
    if (!in.ReadName(anim->name) || !in.ReadU32(keyCount)) return false;
    if (keyCount > kPCBMaxKeys || keyCount > in.Remaining() / kPCBKeySize) return false;
    anim->keys.resize(keyCount);
    for (VornCore::KeyFloat& key : anim->keys) {
      if (!in.ReadKey(key)) return false;
    }
    if (!Append(listL, anim.get())) return false;
    anim.release();
  }

  // Nothing may follow list L: trailing bytes mean the file is not what it claims to be.
  return in.Remaining() == 0;
}

} // namespace VornPCB
