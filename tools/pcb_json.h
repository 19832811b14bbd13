// The JSON form of a model file that vorn-pcb-dump --json prints: the format version, the header
// and every record, as one document that a JSON parser reads back without loss.
//
//   {"version": 1,
//    "header": {"name": ..., "nameUtf8": ..., "payload": ...},
//    "lists": {"A": [item, ...], ..., "K": [...], "L": [track, ...]}}
//
// An item is {"name", "nameUtf8", "payload"}, a track {"name", "nameUtf8", "keys"}, a key
// {"time", "value", "params", "inTangent", "outTangent"}; members always in this order, lists in
// letter order, records in their order in the list.
//
// The text is plain ASCII and the same bytes on every host, whatever locale is current: every
// character outside printable ASCII is a \u escape, numbers are written without the C library's
// locale-dependent formatting, and lines end with a single line feed.
//
// - A name whose bytes are valid UTF-8 is that text, and "nameUtf8" is true. Any other name (the
//   format's names are bytes of no fixed code page) gives each byte as the character of the same
//   value, U+0000 to U+00FF, and "nameUtf8" is false; so the bytes come back exactly either way.
// - A payload is its bytes in lowercase hexadecimal, two digits per byte.
// - A finite float is the shortest decimal text that reads back as the same float, always with a
//   point or an exponent ("1.0", "-0.0", "1e+20"). JSON has no NaN or infinity: they are the
//   strings "NaN", "Infinity" and "-Infinity" (a NaN's sign and payload bits are not kept).
#pragma once

#include <VornPCB/records.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace VornTools {

// Appends the JSON text of a float as described above.
void AppendJsonFloat(std::string& out, float value);

// Collects a model's records and writes them as the JSON document.
class PCBJsonDocument {
public:
  void SetHeader(const VornPCB::PCBHeader& header);
  // Adds an item at the end of a list from PCB_LIST_A to PCB_LIST_K; ignored for any other list.
  void AddItem(VornPCB::PCB_LIST list, const VornPCB::PCBItem& item);
  // Adds a track at the end of list L.
  void AddAnimMAT(const VornPCB::PCBAnimMAT& anim);

  // The whole document, ending with a line feed.
  std::string Text() const;

private:
  std::string m_header = "{\"name\": \"\", \"nameUtf8\": true, \"payload\": \"\"}";
  // The records of each list as JSON text: indented lines, separated by a comma and a line feed.
  std::string m_lists[VornPCB::PCB_LIST_COUNT];
};

} // namespace VornTools
