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
  for (uint8_t byte : payload) out.Store(static_cast<unsigned char>(byte));
}

void WriteKey(VornCore::CIOStorage& out, const VornCore::KeyFloat& key) {
  out.Store(static_cast<int>(key.time)).Store(key.value);
  for (float p : key.params) out.Store(p);
  out.Store(key.inTangent).Store(key.outTangent);
}

} // namespace

void PCBWriter::SetHeader(const PCBHeader& header) { header_ = header; }

bool PCBWriter::AddItem(PCB_LIST list, const PCBItem& item) {
  int index = static_cast<int>(list);
  if (index < 0 || index >= kPCBItemListCount) return false;
  items_[index].push_back(item);
  return true;
}

void PCBWriter::AddAnimMAT(const PCBAnimMAT& anim) { anims_.push_back(anim); }

void PCBWriter::Clear() {
  header_ = PCBHeader();
  for (std::vector<PCBItem>& list : items_) list.clear();
  anims_.clear();
}

bool PCBWriter::IsWritable() const {
  if (!NameFits(header_.name) || header_.payload.size() > kPCBMaxPayloadSize) return false;
  uint64_t size = kPCBPreambleSize + 8 + header_.name.GetLength() + header_.payload.size();
  for (const std::vector<PCBItem>& list : items_) {
    if (list.size() > kPCBMaxRecords) return false;
    size += 4;
    for (const PCBItem& item : list) {
      if (!NameFits(item.name) || item.payload.size() > kPCBMaxPayloadSize) return false;
      size += 8 + item.name.GetLength() + item.payload.size();
    }
  }
  if (anims_.size() > kPCBMaxRecords) return false;
  size += 4;
  for (const PCBAnimMAT& anim : anims_) {
    if (!NameFits(anim.name) || anim.keys.size() > kPCBMaxKeys) return false;
    size += 8 + anim.name.GetLength() + uint64_t{kPCBKeySize} * anim.keys.size();
  }
  return size <= kPCBMaxFileSize;
}

bool PCBWriter::Write(VornCore::CIOStorage& out) const {
  if (!IsWritable()) return false;
  for (char c : kPCBMagic) out.Store(c);
  out.Store(static_cast<unsigned int>(kPCBVersion));
  WriteName(out, header_.name);
  WritePayload(out, header_.payload);
  for (const std::vector<PCBItem>& list : items_) {
    out.Store(static_cast<unsigned int>(list.size()));
    for (const PCBItem& item : list) {
      WriteName(out, item.name);
      WritePayload(out, item.payload);
    }
  }
  out.Store(static_cast<unsigned int>(anims_.size()));
  for (const PCBAnimMAT& anim : anims_) {
    WriteName(out, anim.name);
    out.Store(static_cast<unsigned int>(anim.keys.size()));
    for (const VornCore::KeyFloat& key : anim.keys) WriteKey(out, key);
  }
  return true;
}

bool PCBWriter::Save(const char* fileName) const {
  if (fileName == nullptr) return false;
  VornCore::CIOStorage storage;
  return Write(storage) && storage.ExportToDisk(fileName, nullptr);
}

} // namespace VornPCB
