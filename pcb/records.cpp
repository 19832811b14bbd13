/*
 * Compares records by value, names through SameName and payloads or keys by their own equality,
 * and gives each list number a letter.
 */
#include <VornPCB/records.h>

#include <cstring>

namespace VornPCB {
namespace {

// Byte-for-byte name equality; a String without text counts as the empty text.
bool SameName(const VornCore::String& a, const VornCore::String& b) {
  const char* x = a.Get();
  const char* y = b.Get();
  return std::strcmp(x != nullptr ? x : "", y != nullptr ? y : "") == 0;
}

} // namespace

bool PCBHeader::operator==(const PCBHeader& other) const {
  return SameName(name, other.name) && payload == other.payload;
}

bool PCBItem::operator==(const PCBItem& other) const {
  return SameName(name, other.name) && payload == other.payload;
}

bool PCBAnimMAT::operator==(const PCBAnimMAT& other) const {
  // Equal counts are settled first, so the loop can index both key lists; the order of the keys
  // matters.
  if (!SameName(name, other.name) || keys.size() != other.keys.size()) return false;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (!(keys[i] == other.keys[i])) return false;
  }
  return true;
}

char PCBListLetter(PCB_LIST list) {
  // Index 2 gives 'C'; a number outside the lists gives '?'.
  int index = static_cast<int>(list);
  return index >= 0 && index < PCB_LIST_COUNT ? static_cast<char>('A' + index) : '?';
}

} // namespace VornPCB
