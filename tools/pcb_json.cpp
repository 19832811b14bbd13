/*
 * Turns a model's records into JSON text as they arrive: each one is written straight into the
 * string of its own list, and the final step only joins header and lists with the punctuation
 * between them. Names pass a UTF-8 check that decides whether they are decoded to code points or
 * written byte by byte, and numbers go through std::to_chars, which ignores the locale. Records of
 * different lists may come in any order, but within one list the order of the calls is the order
 * of the output. Asking for the text changes nothing, so it can be done at any point.
 */
#include "pcb_json.h"

#include <VornPCB/format.h>

#include <charconv>
#include <cmath>
#include <cstring>

namespace VornTools {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// The length of the valid UTF-8 sequence at text (1 to 4 bytes), or 0 when the bytes there are
// none: a stray continuation byte, a sequence cut short, an overlong form, a surrogate, or a code
// point past U+10FFFF.
std::size_t Utf8SequenceLength(const unsigned char* text, std::size_t left) {
  // Read without a check, so left must be at least 1; the callers loop only while bytes remain.
  const unsigned char lead = text[0];
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80; // the bounds of the second byte, which exclude the invalid forms
  unsigned char high = 0xBF;
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII characters.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // After 0xE0 a second byte below 0xA0 would encode a value under U+0800, which is overlong;
    // after 0xED one above 0x9F would encode a surrogate.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The length is tested first, so text[1] is not read past the end of a name cut short.
  if (left < length || text[1] < low || text[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (text[i] < 0x80 || text[i] > 0xBF) return 0;
  }
  return length;
}

// Empty text is valid, and its pointer is not read, so a name without text may come in as null
// with length 0.
bool IsUtf8(const unsigned char* text, std::size_t length) {
  for (std::size_t i = 0; i < length;) {
    const std::size_t sequence = Utf8SequenceLength(text + i, length - i);
    if (sequence == 0) return false;
    i += sequence;
  }
  return true;
}

// Writes four digits, so unit must not exceed 0xFFFF; higher bits would be lost.
void AppendUnicodeEscape(std::string& out, uint32_t unit) {
  const char escape[] = {'\\',
                         'u',
                         kHexDigits[unit >> 12 & 15u],
                         kHexDigits[unit >> 8 & 15u],
                         kHexDigits[unit >> 4 & 15u],
                         kHexDigits[unit & 15u]};
  out.append(escape, sizeof escape);
}

// One character as JSON string text in plain ASCII: a short escape where JSON has one, printable
// ASCII as it is, everything else as \u escapes (a surrogate pair past U+FFFF).
void AppendJsonCharacter(std::string& out, uint32_t c) {
  static const char kShortEscapes[][3] = {{'"', '"'},  {'\\', '\\'}, {'\b', 'b'}, {'\f', 'f'},
                                          {'\n', 'n'}, {'\r', 'r'},  {'\t', 't'}};
  for (const char* escape : kShortEscapes) {
    if (c == static_cast<unsigned char>(escape[0])) {
      out += '\\';
      out += escape[1];
      return;
    }
  }
  if (c >= 0x20 && c < 0x7F) {
    out += static_cast<char>(c);
  } else if (c < 0x10000) {
    AppendUnicodeEscape(out, c);
  } else {
    AppendUnicodeEscape(out, 0xD800 + ((c - 0x10000) >> 10));
    AppendUnicodeEscape(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
  }
}

// The code point of a valid UTF-8 sequence of length bytes.
uint32_t DecodeUtf8(const unsigned char* text, std::size_t length) {
  // Indexed by sequence length, the mask strips the length marker from the lead byte. For E2 82 AC
  // the steps give 0x2, 0x82 and 0x20AC.
  static const unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  uint32_t c = text[0] & kLeadBits[length];
  for (std::size_t i = 1; i < length; ++i) c = c << 6 | (text[i] & 0x3Fu);
  return c;
}

// "name": ..., "nameUtf8": ...
void AppendName(std::string& out, const VornCore::String& name) {
  const unsigned char* text = reinterpret_cast<const unsigned char*>(name.Get());
  const std::size_t length = text != nullptr ? name.GetLength() : 0;
  const bool utf8 = IsUtf8(text, length);
  out += "\"name\": \"";
  for (std::size_t i = 0; i < length;) {
    const std::size_t sequence = utf8 ? Utf8SequenceLength(text + i, length - i) : 1;
    AppendJsonCharacter(out, utf8 ? DecodeUtf8(text + i, sequence) : text[i]);
    i += sequence;
  }
  out += utf8 ? "\", \"nameUtf8\": true" : "\", \"nameUtf8\": false";
}

void AppendPayload(std::string& out, const std::vector<uint8_t>& payload) {
  out += "\"payload\": \"";
  out.reserve(out.size() + 2 * payload.size() + 2);
  for (uint8_t byte : payload) {
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 15u];
  }
  out += '"';
}

void AppendInteger(std::string& out, long long value) {
  // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
  // of room.
  char text[24];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
  out.append(text, written.ptr);
}

void AppendKey(std::string& out, const VornCore::KeyFloat& key) {
  out += "{\"time\": ";
  AppendInteger(out, key.time);
  out += ", \"value\": ";
  AppendJsonFloat(out, key.value);
  out += ", \"params\": [";
  for (int i = 0; i < 5; ++i) {
    if (i > 0) out += ", ";
    AppendJsonFloat(out, key.params[i]);
  }
  out += "], \"inTangent\": ";
  AppendJsonFloat(out, key.inTangent);
  out += ", \"outTangent\": ";
  AppendJsonFloat(out, key.outTangent);
  out += '}';
}

// Called before a record is added, so a list never ends in a comma, which JSON forbids.
void AppendSeparator(std::string& list) {
  if (!list.empty()) list += ",\n";
}

} // namespace

void AppendJsonFloat(std::string& out, float value) {
  if (std::isnan(value)) {
    out += "\"NaN\"";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "\"-Infinity\"" : "\"Infinity\"";
    return;
  }
  // The shortest text that reads back as value; 15 characters is the longest ("-1.17549435e-38").
  char text[32];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
  // to_chars writes no terminating null, so the searches below are bounded by this length.
  const std::size_t length = static_cast<std::size_t>(written.ptr - text);
  out.append(text, length);
  // A whole number gets ".0", so that it reads as a float (and -0.0 keeps its sign) everywhere.
  if (std::memchr(text, '.', length) == nullptr && std::memchr(text, 'e', length) == nullptr) {
    out += ".0";
  }
}

void PCBJsonDocument::SetHeader(const VornPCB::PCBHeader& header) {
  // Assigns rather than appends, replacing the default header or an earlier one.
  m_header = "{";
  AppendName(m_header, header.name);
  m_header += ", ";
  AppendPayload(m_header, header.payload);
  m_header += '}';
}

void PCBJsonDocument::AddItem(VornPCB::PCB_LIST list, const VornPCB::PCBItem& item) {
  // List L is refused as well, since its entries have keys where an item has a payload.
  if (list < VornPCB::PCB_LIST_A || list >= VornPCB::kPCBItemListCount) return;
  std::string& out = m_lists[list];
  AppendSeparator(out);
  out += "      {";
  AppendName(out, item.name);
  out += ", ";
  AppendPayload(out, item.payload);
  out += '}';
}

void PCBJsonDocument::AddAnimMAT(const VornPCB::PCBAnimMAT& anim) {
  std::string& out = m_lists[VornPCB::PCB_LIST_L];
  AppendSeparator(out);
  out += "      {";
  AppendName(out, anim.name);
  if (anim.keys.empty()) {
    out += ", \"keys\": []}";
    return;
  }
  out += ", \"keys\": [\n";
  for (std::size_t k = 0; k < anim.keys.size(); ++k) {
    if (k > 0) out += ",\n";
    out += "        ";
    AppendKey(out, anim.keys[k]);
  }
  out += "\n      ]}";
}

std::string PCBJsonDocument::Text() const {
  std::string out = "{\n  \"version\": ";
  AppendInteger(out, VornPCB::kPCBVersion);
  out += ",\n  \"header\": ";
  out += m_header;
  out += ",\n  \"lists\": {\n";
  for (int l = 0; l < VornPCB::PCB_LIST_COUNT; ++l) {
    out += "    \"";
    out += VornPCB::PCBListLetter(static_cast<VornPCB::PCB_LIST>(l));
    out += "\": ";
    // The strings hold no brackets of their own; they are added here, and an empty string becomes
    // [].
    if (m_lists[l].empty()) {
      out += "[]";
    } else {
      out += "[\n";
      out += m_lists[l];
      out += "\n    ]";
    }
    out += l + 1 < VornPCB::PCB_LIST_COUNT ? ",\n" : "\n";
  }
  out += "  }\n}\n";
  return out;
}

} // namespace VornTools
