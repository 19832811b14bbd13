#include <VornCore/storage.h>
#include <VornPCB/format.h>
#include <VornPCB/loader.h>

#include "base/growth.h"
#include "base/platform_file.h"

#include <cerrno>
#include <cstdio>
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

// The version stored in a preamble, little-endian after the magic.
uint32_t PreambleVersion(const uint8_t* preamble) {
  uint32_t version = 0;
  for (int i = 7; i >= 4; --i) version = version << 8 | preamble[i];
  return version;
}

// Why the preamble (kPCBPreambleSize bytes) belongs to no file this loader reads, or PCB_LOAD_OK.
PCB_LOAD_ERROR CheckPreamble(const uint8_t* preamble, uint32_t& version) {
  if (std::memcmp(preamble, kPCBMagic, sizeof kPCBMagic) != 0) return PCB_LOAD_WRONG_MAGIC;
  version = PreambleVersion(preamble);
  return version != kPCBVersion ? PCB_LOAD_WRONG_VERSION : PCB_LOAD_OK;
}

// A file too large to be read: named by its preamble when that already shows it is another kind
// of file or version, which says more than its size does.
PCB_LOAD_ERROR DiagnoseTooLarge(const char* name, uint32_t& version) {
  VornCore::detail::PlatformFile file = VornCore::detail::OpenForReading(name, false);
  uint8_t preamble[kPCBPreambleSize];
  std::size_t got = 0;
  if (file.IsOpen() && VornCore::detail::ReadFull(file.Get(), preamble, sizeof preamble, got) &&
      got == sizeof preamble) {
    const PCB_LOAD_ERROR error = CheckPreamble(preamble, version);
    if (error != PCB_LOAD_OK) return error;
  }
  return PCB_LOAD_TOO_LARGE;
}

// Reads a whole model file into bytes, measured and read through one open file so that both
// concern the same file. It is opened without waiting, so that a FIFO with no writer is turned
// down at once instead of holding the caller, and only a regular file is read. Refused also for a
// size outside the format's bounds and for a read that does not yield exactly the size measured:
// the file shrank or grew meanwhile. The reason comes from what the platform layer left in errno.
PCB_LOAD_ERROR ReadModelFile(const char* name, std::vector<uint8_t>& bytes, uint32_t& version) {
  if (!VornCore::detail::ReadWholeFile(name, kPCBMaxFileSize, bytes)) {
    switch (errno) {
    case EISDIR:
    case ESPIPE:
      return PCB_LOAD_NOT_REGULAR;
    case EFBIG:
      return DiagnoseTooLarge(name, version);
    case EIO:
      return PCB_LOAD_READ_FAILED;
    default:
      return PCB_LOAD_CANNOT_OPEN;
    }
  }
  if (bytes.size() < kPCBPreambleSize) {
    bytes.clear();
    return PCB_LOAD_TOO_SHORT;
  }
  return PCB_LOAD_OK;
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

const char* PCBLoadErrorText(PCB_LOAD_ERROR error) {
  switch (error) {
  case PCB_LOAD_OK:
    return "no error";
  case PCB_LOAD_NO_NAME:
    return "no file name";
  case PCB_LOAD_CANNOT_OPEN:
    return "cannot open the file";
  case PCB_LOAD_NOT_REGULAR:
    return "not a regular file";
  case PCB_LOAD_READ_FAILED:
    return "cannot read the file whole";
  case PCB_LOAD_TOO_SHORT:
    return "too short to be a model file";
  case PCB_LOAD_WRONG_MAGIC:
    return "not a model file (wrong magic)";
  case PCB_LOAD_WRONG_VERSION:
    return "unsupported format version";
  case PCB_LOAD_TOO_LARGE:
    return "file too large for the format";
  case PCB_LOAD_DAMAGED:
    return "damaged or truncated model file";
  }
  return "unknown error";
}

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
  m_loadError = other.m_loadError;
  std::memcpy(m_versionText, other.m_versionText, sizeof m_versionText);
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

const char* PCBLoaderBasic::GetLoadErrorText() const {
  return m_loadError == PCB_LOAD_WRONG_VERSION ? m_versionText : PCBLoadErrorText(m_loadError);
}

bool PCBLoaderBasic::Fail(PCB_LOAD_ERROR error, uint32_t version) {
  m_loadError = error;
  if (error == PCB_LOAD_WRONG_VERSION) {
    std::snprintf(m_versionText, sizeof m_versionText, "%s %u (the loader reads %u)",
                  PCBLoadErrorText(error), static_cast<unsigned>(version),
                  static_cast<unsigned>(kPCBVersion));
  }
  return false;
}

bool PCBLoaderBasic::LoadPCB(const VornCore::String& fileName) {
  ReleaseAll();
  m_loadError = PCB_LOAD_OK;
  const char* name = fileName.Get();
  if (name == nullptr || *name == '\0') return Fail(PCB_LOAD_NO_NAME);

  std::vector<uint8_t> bytes;
  uint32_t version = 0;
  const PCB_LOAD_ERROR unread = ReadModelFile(name, bytes, version);
  if (unread != PCB_LOAD_OK) return Fail(unread, version);
  VornCore::CIOStorage storage(static_cast<unsigned int>(bytes.size()), bytes.data());
  storage.Reset(0);

  // A parse that fails, by a damaged file or by std::bad_alloc half way, leaves the loader empty.
  PCB_LOAD_ERROR invalid = PCB_LOAD_OK;
  try {
    invalid = Parse(storage);
  } catch (...) {
    ReleaseAll();
    throw;
  }
  if (invalid != PCB_LOAD_OK) {
    ReleaseAll();
    return Fail(invalid, PreambleVersion(bytes.data()));
  }
  return true;
}

PCB_LOAD_ERROR PCBLoaderBasic::Parse(VornCore::CIOStorage& storage) {
  BoundedReader in(storage);

  // The caller has made sure that the preamble is there.
  uint8_t preamble[kPCBPreambleSize];
  uint32_t version = 0;
  if (!in.ReadBytes(preamble, kPCBPreambleSize)) return PCB_LOAD_TOO_SHORT;
  const PCB_LOAD_ERROR preambleError = CheckPreamble(preamble, version);
  if (preambleError != PCB_LOAD_OK) return preambleError;

  // From here on every refusal is a broken count, length or limit.
  if (!in.ReadName(header.name) || !in.ReadPayload(header.payload)) return PCB_LOAD_DAMAGED;

  // A PCBItem is at least its two length fields; a PCBAnimMAT its name length and key count.
  for (int i = 0; i < kPCBItemListCount; ++i) {
    PCBList<PCBItem>& list = *GetItemList(static_cast<PCB_LIST>(i));
    uint32_t count = 0;
    if (!in.ReadCount(count, 8)) return PCB_LOAD_DAMAGED;
    for (uint32_t r = 0; r < count; ++r) {
      std::unique_ptr<PCBItem> item(new PCBItem);
      if (!in.ReadName(item->name) || !in.ReadPayload(item->payload)) return PCB_LOAD_DAMAGED;
      if (!Append(list, item.get())) return PCB_LOAD_DAMAGED;
      item.release();
    }
  }

  uint32_t count = 0;
  if (!in.ReadCount(count, 8)) return PCB_LOAD_DAMAGED;
  for (uint32_t r = 0; r < count; ++r) {
    std::unique_ptr<PCBAnimMAT> anim(new PCBAnimMAT);
    uint32_t keyCount = 0;
    if (!in.ReadName(anim->name) || !in.ReadU32(keyCount)) return PCB_LOAD_DAMAGED;
    if (keyCount > kPCBMaxKeys || keyCount > in.Remaining() / kPCBKeySize) return PCB_LOAD_DAMAGED;
    anim->keys.resize(keyCount);
    for (VornCore::KeyFloat& key : anim->keys) {
      if (!in.ReadKey(key)) return PCB_LOAD_DAMAGED;
    }
    if (!Append(listL, anim.get())) return PCB_LOAD_DAMAGED;
    anim.release();
  }

  // Nothing may follow list L: trailing bytes mean the file is not what it claims to be.
  return in.Remaining() == 0 ? PCB_LOAD_OK : PCB_LOAD_DAMAGED;
}

} // namespace VornPCB
