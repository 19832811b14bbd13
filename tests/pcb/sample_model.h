// Test support for model files: records made from short descriptions, a loader that shows its
// protected lists, and a little-endian byte encoder that builds file images independently of
// PCBWriter, straight from the documented layout.
#pragma once

#include <VornCore/storage.h>
#include <VornPCB/VornPCB.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace VornTest {

inline VornPCB::PCBItem MakeItem(const char* name, std::vector<uint8_t> payload) {
  VornPCB::PCBItem item;
  item.name = name;
  item.payload = std::move(payload);
  return item;
}

inline VornCore::KeyFloat MakeKey(int time, float value) {
  VornCore::KeyFloat key;
  key.time = time;
  key.value = value;
  for (int i = 0; i < 5; ++i) key.params[i] = value + 0.25f * static_cast<float>(i + 1);
  key.inTangent = -value;
  key.outTangent = value * 2.0f;
  return key;
}

inline VornPCB::PCBAnimMAT MakeAnim(const char* name, int keyCount, float base) {
  VornPCB::PCBAnimMAT anim;
  anim.name = name;
  for (int k = 0; k < keyCount; ++k)
    anim.keys.push_back(MakeKey(k * 10, base + static_cast<float>(k)));
  return anim;
}

// The name of record index of a list: "A0", "A1", ... "L1".
inline std::string RecordName(VornPCB::PCB_LIST list, int index) {
  return std::string(1, VornPCB::PCBListLetter(list)) + std::to_string(index);
}

// A header "two per list" and two records in every list, named by RecordName.
inline void AddTwoPerList(VornPCB::PCBWriter& writer) {
  VornPCB::PCBHeader header;
  header.name = "two per list";
  header.payload = {9, 8, 7};
  writer.SetHeader(header);
  for (int l = 0; l < VornPCB::kPCBItemListCount; ++l) {
    for (int i = 0; i < 2; ++i) {
      VornPCB::PCB_LIST list = static_cast<VornPCB::PCB_LIST>(l);
      writer.AddItem(list, MakeItem(RecordName(list, i).c_str(),
                                    {static_cast<uint8_t>('A' + l), static_cast<uint8_t>(i)}));
    }
  }
  for (int i = 0; i < 2; ++i) {
    writer.AddAnimMAT(MakeAnim(RecordName(VornPCB::PCB_LIST_L, i).c_str(), i + 1, 0.5f));
  }
}

// Shows a loader's protected state to the tests.
class ProbeLoader : public VornPCB::PCBLoaderBasic {
public:
  using PCBLoaderBasic::Append;
  using PCBLoaderBasic::GetItemList;
  using PCBLoaderBasic::ReleaseAll;

  const VornPCB::PCBHeader& Header() const { return header; }
  VornPCB::PCBList<VornPCB::PCBAnimMAT>& ListL() { return listL; }
  VornPCB::PCBList<VornPCB::PCBItem>& Items(VornPCB::PCB_LIST list) { return *GetItemList(list); }

  // The count of a list, L included.
  int32_t Count(VornPCB::PCB_LIST list) {
    return list == VornPCB::PCB_LIST_L ? listL.count : GetItemList(list)->count;
  }

  // True when no list holds a record or an array, and the header is empty.
  bool IsEmpty() {
    for (int l = 0; l < VornPCB::kPCBItemListCount; ++l) {
      VornPCB::PCBList<VornPCB::PCBItem>& list = Items(static_cast<VornPCB::PCB_LIST>(l));
      if (list.count != 0 || list.records != nullptr) return false;
    }
    return listL.count == 0 && listL.records == nullptr && header.name.GetLength() == 0 &&
           header.payload.empty();
  }
};

// Builds a file image the way the format document lays it out.
class Bytes {
public:
  Bytes& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) m_data.push_back(static_cast<char>(v >> (8 * i) & 0xff));
    return *this;
  }
  Bytes& F32(float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    return U32(bits);
  }
  Bytes& Raw(const std::string& bytes) {
    m_data += bytes;
    return *this;
  }
  Bytes& Name(const std::string& name) { return U32(static_cast<uint32_t>(name.size())).Raw(name); }
  Bytes& Key(const VornCore::KeyFloat& key) {
    U32(static_cast<uint32_t>(key.time)).F32(key.value);
    for (float p : key.params) F32(p);
    return F32(key.inTangent).F32(key.outTangent);
  }
  Bytes& Preamble() { return Raw("VPCB").U32(1); }

  size_t Size() const { return m_data.size(); }
  const std::string& Data() const { return m_data; }

private:
  std::string m_data;
};

} // namespace VornTest
