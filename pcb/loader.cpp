#include <VornCore/whole_file.h>
#include <VornPCB/format.h>
#include <VornPCB/loader.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace VornPCB {

// Reads a model file in pieces with a bound check before every value: every count and length of
// the file is measured against the bytes that are left in it before anything is read or allocated
// for it. Small values come through a buffer; a payload larger than the buffer is read straight
// into its record, so a load holds little more than the records themselves.
class PCBLoaderBasic::BoundedReader {
public:
  explicit BoundedReader(VornCore::CWholeFileReader& file)
      : m_file(file), m_left(file.GetSize()), m_buffer(kBufferSize) {}

  // Bytes of the file that the parse has not taken yet.
  uint64_t Remaining() const { return m_left; }
  // Whether a read of the file itself failed, or found it shorter than measured.
  bool FileFailed() const { return m_fileFailed; }

  bool ReadU32(uint32_t& out) {
    uint8_t bytes[4];
    if (!ReadBytes(bytes, 4)) return false;
    out = LittleEndian32(bytes);
    return true;
  }

  bool ReadBytes(void* out, uint64_t n) {
    if (n > m_left) return false;
    uint8_t* to = static_cast<uint8_t*>(out);
    while (n > 0) {
      if (m_begin == m_end) {
        // A piece as large as the buffer goes straight to its place.
        if (n >= kBufferSize) return ReadDirect(to, n);
        if (!Fill()) return false;
      }
      const std::size_t part = static_cast<std::size_t>(std::min<uint64_t>(n, m_end - m_begin));
      std::memcpy(to, m_buffer.data() + m_begin, part);
      m_begin += part;
      m_left -= part;
      to += part;
      n -= part;
    }
    return true;
  }

  // A length-prefixed name: at most kPCBMaxNameLength bytes, none of them zero.
  bool ReadName(VornCore::String& out) {
    uint32_t length = 0;
    if (!ReadU32(length) || length > kPCBMaxNameLength) return false;
    char text[kPCBMaxNameLength];
    if (!ReadBytes(text, length)) return false;
    if (std::memchr(text, 0, length) != nullptr) return false;
    return out.Set(text, static_cast<int>(length));
  }

  // A length-prefixed payload of at most kPCBMaxPayloadSize bytes.
  bool ReadPayload(std::vector<uint8_t>& out) {
    uint32_t size = 0;
    // Checked against what is left before the vector is sized for it.
    if (!ReadU32(size) || size > kPCBMaxPayloadSize || size > Remaining()) return false;
    if (size > out.max_size()) throw std::bad_alloc();
    out.resize(size);
    return ReadBytes(out.data(), size);
  }

  bool ReadKey(VornCore::KeyFloat& key) {
    uint8_t bytes[kPCBKeySize];
    if (!ReadBytes(bytes, kPCBKeySize)) return false;
    key.time = static_cast<int32_t>(LittleEndian32(bytes));
    // The bits are copied, never passed as a float value: on 32-bit x86 a float returned by value
    // travels through an x87 register, which quiets a signalling NaN.
    float* fields[8] = {&key.value,     &key.params[0], &key.params[1], &key.params[2],
                        &key.params[3], &key.params[4], &key.inTangent, &key.outTangent};
    for (int i = 0; i < 8; ++i) {
      const uint32_t bits = LittleEndian32(bytes + 4 + 4 * i);
      std::memcpy(fields[i], &bits, sizeof bits);
    }
    return true;
  }

  // A count of records, refused when even records of the smallest size could not fit in what is
  // left.
  bool ReadCount(uint32_t& count, uint32_t limit, uint32_t minimumRecordSize) {
    return ReadU32(count) && count <= limit && count <= Remaining() / minimumRecordSize;
  }

private:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  static uint32_t LittleEndian32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
           uint32_t{bytes[3]} << 24;
  }

  bool Fill() {
    const std::size_t size =
        static_cast<std::size_t>(std::min<uint64_t>(kBufferSize, m_file.GetRemaining()));
    if (m_file.Read(m_buffer.data(), size) != VornCore::WHOLE_FILE_OK) return FailFile();
    m_begin = 0;
    m_end = size;
    return true;
  }

  bool ReadDirect(uint8_t* to, uint64_t n) {
    // n is at most what is left of the file, whose pieces the caller holds in memory.
    if (m_file.Read(to, static_cast<std::size_t>(n)) != VornCore::WHOLE_FILE_OK) return FailFile();
    m_left -= n;
    return true;
  }

  bool FailFile() {
    m_fileFailed = true;
    m_left = 0;
    return false;
  }

  VornCore::CWholeFileReader& m_file;
  uint64_t m_left;
  std::vector<uint8_t> m_buffer;
  std::size_t m_begin = 0;
  std::size_t m_end = 0;
  bool m_fileFailed = false;
};

namespace {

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

// Why the file cannot be opened for a load, by the reason the file layer gives.
PCB_LOAD_ERROR OpenError(VornCore::WHOLE_FILE_RESULT result) {
  switch (result) {
  case VornCore::WHOLE_FILE_OK:
    return PCB_LOAD_OK;
  case VornCore::WHOLE_FILE_NOT_REGULAR:
    return PCB_LOAD_NOT_REGULAR;
  case VornCore::WHOLE_FILE_TOO_LARGE:
    return PCB_LOAD_TOO_LARGE;
  case VornCore::WHOLE_FILE_UNREADABLE:
  case VornCore::WHOLE_FILE_CHANGED:
    return PCB_LOAD_READ_FAILED;
  case VornCore::WHOLE_FILE_MISSING:
    break;
  }
  return PCB_LOAD_CANNOT_OPEN;
}

// Room for 2 records at first, then doubling, up to the largest count a list holds. Running out of
// memory raises std::bad_alloc with the list unchanged.
template <class T> bool AppendTo(PCBList<T>& list, T* record) {
  if (record == nullptr || list.count >= static_cast<int32_t>(kPCBMaxRecords)) return false;
  if (list.count == list.capacity) {
    const int32_t capacity = list.capacity == 0 ? 2
                             : list.capacity > static_cast<int32_t>(kPCBMaxRecords) / 2
                                 ? static_cast<int32_t>(kPCBMaxRecords)
                                 : list.capacity * 2;
    T** records = new T*[static_cast<std::size_t>(capacity)];
    if (list.count > 0)
      std::memcpy(records, list.records, sizeof(T*) * static_cast<std::size_t>(list.count));
    delete[] list.records;
    list.records = records;
    list.capacity = capacity;
  }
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

  // Measured and read through one open file, opened without waiting: a FIFO with no writer is
  // turned down at once instead of holding the caller, and only a regular file is read.
  VornCore::CWholeFileReader file;
  const PCB_LOAD_ERROR unopened = OpenError(file.Open(name, UINT64_MAX));
  if (unopened != PCB_LOAD_OK) return Fail(unopened);
  if (file.GetSize() < kPCBPreambleSize) return Fail(PCB_LOAD_TOO_SHORT);

  // A parse that fails, by a damaged file or by std::bad_alloc half way, leaves the loader empty.
  uint32_t version = 0;
  PCB_LOAD_ERROR invalid = PCB_LOAD_OK;
  try {
    BoundedReader in(file);
    invalid = Parse(in, version);
    // A read that failed, or found the file shorter than measured, is no fault of its bytes; nor
    // is a file that grew.
    if (in.FileFailed() || (invalid == PCB_LOAD_OK && file.Finish() != VornCore::WHOLE_FILE_OK)) {
      invalid = PCB_LOAD_READ_FAILED;
    }
  } catch (...) {
    ReleaseAll();
    throw;
  }
  if (invalid != PCB_LOAD_OK) {
    ReleaseAll();
    return Fail(invalid, version);
  }
  return true;
}

PCB_LOAD_ERROR PCBLoaderBasic::Parse(BoundedReader& in, uint32_t& version) {
  // The caller has made sure that the preamble is there.
  uint8_t preamble[kPCBPreambleSize];
  if (!in.ReadBytes(preamble, kPCBPreambleSize)) return PCB_LOAD_TOO_SHORT;
  const PCB_LOAD_ERROR preambleError = CheckPreamble(preamble, version);
  if (preambleError != PCB_LOAD_OK) return preambleError;
  // The size is judged once the preamble has shown a model file of this version.
  if (in.Remaining() + kPCBPreambleSize > kPCBMaxFileSize) return PCB_LOAD_TOO_LARGE;

  // From here on every refusal is a broken count, length or limit.
  if (!in.ReadName(header.name) || !in.ReadPayload(header.payload)) return PCB_LOAD_DAMAGED;

  // A PCBItem is at least its two length fields; a PCBAnimMAT its name length and key count.
  for (int i = 0; i < kPCBItemListCount; ++i) {
    PCBList<PCBItem>& list = *GetItemList(static_cast<PCB_LIST>(i));
    uint32_t count = 0;
    if (!in.ReadCount(count, kPCBMaxRecords, 8)) return PCB_LOAD_DAMAGED;
    for (uint32_t r = 0; r < count; ++r) {
      std::unique_ptr<PCBItem> item(new PCBItem);
      if (!in.ReadName(item->name) || !in.ReadPayload(item->payload)) return PCB_LOAD_DAMAGED;
      if (!Append(list, item.get())) return PCB_LOAD_DAMAGED;
      item.release();
    }
  }

  uint32_t count = 0;
  if (!in.ReadCount(count, kPCBMaxRecords, 8)) return PCB_LOAD_DAMAGED;
  for (uint32_t r = 0; r < count; ++r) {
    std::unique_ptr<PCBAnimMAT> anim(new PCBAnimMAT);
    uint32_t keyCount = 0;
    if (!in.ReadName(anim->name) || !in.ReadU32(keyCount)) return PCB_LOAD_DAMAGED;
    if (keyCount > kPCBMaxKeys || keyCount > in.Remaining() / kPCBKeySize) return PCB_LOAD_DAMAGED;
    if (keyCount > anim->keys.max_size()) throw std::bad_alloc();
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
