/*
 * Collects a header, lists of items and animations in memory, then serialises them in one pass.
 * The adding calls copy what they are given and check no sizes; the limits are tested together by
 * IsWritable, which Write runs before it stores anything. Save builds the bytes in a temporary
 * storage and exports that to disk. Names, payloads and lists are each preceded by their length or
 * count.
 */
#include <VornCore/storage.h>
#include <VornPCB/format.h>
#include <VornPCB/writer.h>

namespace VornPCB {
namespace {

bool NameFits(const VornCore::String& name) { return name.GetLength() <= kPCBMaxNameLength; }

void WriteName(VornCore::CIOStorage& out, const VornCore::String& name) {
  out.Store(static_cast<unsigned int>(name.GetLength()));
  out.Store(name); // the characters alone, nothing for an empty name
}

void WritePayload(VornCore::CIOStorage& out, const std::vector<uint8_t>& payload) {
  out.Store(static_cast<unsigned int>(payload.size()));
  // An empty vector may return a null data(), so only the zero length is stored.
  if (!payload.empty()) out.Store(payload.data(), static_cast<unsigned int>(payload.size()));
}

// The fields stored here must add up to kPCBKeySize, which IsWritable multiplies by the key count.
void WriteKey(VornCore::CIOStorage& out, const VornCore::KeyFloat& key) {
  out.Store(static_cast<int>(key.time)).Store(key.value);
  for (float p : key.params) out.Store(p);
  out.Store(key.inTangent).Store(key.outTangent);
}

} // namespace

void PCBWriter::SetHeader(const PCBHeader& header) { m_header = header; }

bool PCBWriter::AddItem(PCB_LIST list, const PCBItem& item) {
  int index = static_cast<int>(list);
  // A cast can give the enum a value outside the lists, so the index is checked before use.
  if (index < 0 || index >= kPCBItemListCount) return false;
  m_items[index].push_back(item);
  return true;
}

void PCBWriter::AddAnimMAT(const PCBAnimMAT& anim) { m_anims.push_back(anim); }

void PCBWriter::Clear() {
  m_header = PCBHeader();
  for (std::vector<PCBItem>& list : m_items) list.clear();
  m_anims.clear();
}

bool PCBWriter::IsWritable() const {
  if (!NameFits(m_header.name) || uint64_t{m_header.payload.size()} > kPCBMaxPayloadSize)
    return false;
  uint64_t size = kPCBPreambleSize + 8 + m_header.name.GetLength() + m_header.payload.size();
  for (const std::vector<PCBItem>& list : m_items) {
    if (uint64_t{list.size()} > kPCBMaxRecords) return false;
    size += 4;
    for (const PCBItem& item : list) {
      if (!NameFits(item.name) || uint64_t{item.payload.size()} > kPCBMaxPayloadSize) return false;
      // The 8 covers two four-byte lengths: a 3-character name with a 10-byte payload adds 8 + 3 +
      // 10 = 21.
      size += 8 + item.name.GetLength() + item.payload.size();
    }
  }
  if (uint64_t{m_anims.size()} > kPCBMaxRecords) return false;
  size += 4;
  for (const PCBAnimMAT& anim : m_anims) {
    if (!NameFits(anim.name) || uint64_t{anim.keys.size()} > kPCBMaxKeys) return false;
    size += 8 + anim.name.GetLength() + uint64_t{kPCBKeySize} * anim.keys.size();
  }
  return size <= kPCBMaxFileSize;
}

bool PCBWriter::Write(VornCore::CIOStorage& out) const {
  if (!IsWritable()) return false;
  for (char c : kPCBMagic) out.Store(c);
  out.Store(static_cast<unsigned int>(kPCBVersion));
  WriteName(out, m_header.name);
  WritePayload(out, m_header.payload);
  // An empty list still stores its count of 0, because lists are told apart by position alone.
  for (const std::vector<PCBItem>& list : m_items) {
    out.Store(static_cast<unsigned int>(list.size()));
    for (const PCBItem& item : list) {
      WriteName(out, item.name);
      WritePayload(out, item.payload);
    }
  }
  out.Store(static_cast<unsigned int>(m_anims.size()));
  for (const PCBAnimMAT& anim : m_anims) {
    WriteName(out, anim.name);
    out.Store(static_cast<unsigned int>(anim.keys.size()));
    for (const VornCore::KeyFloat& key : anim.keys) WriteKey(out, key);
  }
  return true;
}

bool PCBWriter::Save(const char* fileName) const {
  if (fileName == nullptr) return false;
  VornCore::CIOStorage storage;
  // A refused model stops at the &&, so nothing is exported.
  return Write(storage) && storage.ExportToDisk(fileName, nullptr);
}

} // namespace VornPCB
