// pcb_json_probe write MODEL FILE: writes one of the test models (edges, two, empty) with
// PCBWriter.
// pcb_json_probe records FILE: loads FILE with PCBLoaderBasic and prints the format version, the
// header and every record, one line each, in list letter order:
//
//   version 1
//   header name=<hex> payload=<hex>
//   A0 name=<hex> payload=<hex>          (lists A to K)
//   L0 name=<hex> keys=<count>
//   L0.0 time=<integer> floats=<bits>,... (value, params[0] to [4], inTangent, outTangent)
//
// names and payloads as their bytes in lowercase hex, floats as their bits in eight hex digits,
// any NaN as "nan". check_pcb_json.py builds the same lines from the JSON document.
#include "pcb/sample_model.h"

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using VornPCB::PCB_LIST;

float FromBits(uint32_t bits) {
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string Hex(const void* data, std::size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15u];
  }
  return out;
}

std::string NameHex(const VornCore::String& name) {
  return name.Get() != nullptr ? Hex(name.Get(), name.GetLength()) : std::string();
}

std::string FloatText(float value) {
  if (std::isnan(value)) return "nan";
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  char text[9];
  std::snprintf(text, sizeof text, "%08" PRIx32, bits);
  return text;
}

// Names that JSON must escape, valid UTF-8 at its bounds, and bytes that are no UTF-8 at all.
const char* const kEdgeNames[] = {
    "",
    "plain name",
    "quote \" backslash \\ slash / tab \t line \n return \r",
    "Glas \xc3\xbc \xe2\x82\xac \xf0\x9f\x98\x80",                      // two, three and four bytes
    "\xc2\x80 \xed\x9f\xbf \xee\x80\x80 \xef\xbf\xbf \xf4\x8f\xbf\xbf", // bounds of the ranges
    "caf\xe9",                                                          // Latin-1
    "\x80",                                                             // a stray continuation byte
    "\xc0\xaf",                                                         // overlong
    "\xe0\x9f\xbf",                                                     // overlong
    "\xf0\x8f\xbf\xbf",                                                 // overlong
    "\xed\xa0\x80",                                                     // a surrogate
    "\xf4\x90\x80\x80",                                                 // past U+10FFFF
    "\xf5\x80\x80\x80",                                                 // no lead byte
    "ab\xe2\x82",                                                       // cut short at the end
    "\xe2\x82 ab",                                                      // cut short inside
    "\xff\xfe",
};

// Floats whose texts are hard to get right, by their bits.
const uint32_t kEdgeFloats[] = {
    0x00000000, 0x80000000, 0x3f800000, 0xbf800000, // 0, -0, 1, -1
    0x3dcccccd, 0x3eaaaaab, 0x60ad78ec, 0x1e3ce508, // 0.1, 1/3, 1e20, 1e-20
    0x4b800000, 0x4b800001, 0x4cebc20b, 0x42c80000, // 2^24, 2^24 + 2, 123456790, 100
    0x7f7fffff, 0xff7fffff, 0x00800000, 0x80800000, // largest, smallest normal
    0x00000001, 0x80000001, 0x007fffff, 0x33d6bf95, // subnormals, 1e-7
    0x7f800000, 0xff800000, 0x7fc00000, 0xffc00000, // infinities, NaNs
    0x7f800001, 0x4b189680, 0x3a83126f, 0x501502f9, // a signalling NaN, 1e7, 0.001, 1e10
};

VornCore::KeyFloat Key(int32_t time, const uint32_t* bits) {
  VornCore::KeyFloat key;
  key.time = time;
  key.value = FromBits(bits[0]);
  for (int i = 0; i < 5; ++i) key.params[i] = FromBits(bits[1 + i]);
  key.inTangent = FromBits(bits[6]);
  key.outTangent = FromBits(bits[7]);
  return key;
}

void AddEdges(VornPCB::PCBWriter& writer) {
  VornPCB::PCBHeader header;
  std::string every; // every byte but zero, which no name holds
  for (int c = 1; c < 256; ++c) every += static_cast<char>(c);
  header.name = every.c_str();
  for (int b = 0; b < 256; ++b) header.payload.push_back(static_cast<uint8_t>(b));
  writer.SetHeader(header);

  // Spread over lists whose walk order is not their letter order, with empty lists between.
  const PCB_LIST lists[] = {VornPCB::PCB_LIST_A, VornPCB::PCB_LIST_D, VornPCB::PCB_LIST_G,
                            VornPCB::PCB_LIST_K};
  std::size_t n = 0;
  for (const char* name : kEdgeNames) {
    std::vector<uint8_t> payload;
    for (std::size_t i = 0; i < n % 3; ++i) payload.push_back(static_cast<uint8_t>(n * 31 + i));
    writer.AddItem(lists[n++ % 4], VornTest::MakeItem(name, payload));
  }
  std::string ascii; // valid UTF-8 that needs every kind of escape
  for (int c = 1; c < 128; ++c) ascii += static_cast<char>(c);
  writer.AddItem(VornPCB::PCB_LIST_H, VornTest::MakeItem(ascii.c_str(), {}));
  std::string longest(VornPCB::kPCBMaxNameLength, 'n');
  longest[7] = '\xe9';
  // Past a 64 KiB piece of the loader's reading: every byte value, many times over.
  std::vector<uint8_t> largest(65537);
  for (std::size_t i = 0; i < largest.size(); ++i) largest[i] = static_cast<uint8_t>(i * 7 + 3);
  writer.AddItem(VornPCB::PCB_LIST_H, VornTest::MakeItem(longest.c_str(), largest));

  writer.AddAnimMAT(VornTest::MakeAnim("no keys", 0, 0.0f));
  VornPCB::PCBAnimMAT edges;
  edges.name = "edge floats \xb5";
  const int32_t times[] = {0, -1, INT32_MIN, INT32_MAX};
  const std::size_t floats = sizeof kEdgeFloats / sizeof kEdgeFloats[0];
  for (std::size_t k = 0; k < floats; ++k) {
    uint32_t bits[8];
    for (std::size_t i = 0; i < 8; ++i) bits[i] = kEdgeFloats[(k + i) % floats];
    edges.keys.push_back(Key(times[k % 4], bits));
  }
  writer.AddAnimMAT(edges);
  // Bit patterns from a fixed sequence: every exponent, sign and NaN in the mix.
  VornPCB::PCBAnimMAT sweep;
  sweep.name = "sweep";
  uint64_t state = 0x9e3779b97f4a7c15u;
  for (int k = 0; k < 500; ++k) {
    uint32_t bits[8];
    for (uint32_t& b : bits) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      b = static_cast<uint32_t>(state >> 32);
    }
    sweep.keys.push_back(Key(static_cast<int32_t>(bits[0]), bits));
  }
  writer.AddAnimMAT(sweep);
}

int Write(const std::string& model, const char* file) {
  VornPCB::PCBWriter writer;
  if (model == "edges") {
    AddEdges(writer);
  } else if (model == "two") {
    VornTest::AddTwoPerList(writer);
  } else if (model != "empty") {
    std::fprintf(stderr, "pcb_json_probe: no model '%s'\n", model.c_str());
    return 2;
  }
  if (!writer.Save(file)) {
    std::fprintf(stderr, "pcb_json_probe: cannot write '%s'\n", file);
    return 1;
  }
  return 0;
}

int Records(const char* file) {
  VornTest::ProbeLoader loader;
  if (!loader.LoadPCB(VornCore::String(file))) {
    std::fprintf(stderr, "pcb_json_probe: cannot load '%s': %s\n", file, loader.GetLoadErrorText());
    return 1;
  }
  std::printf("version %u\n", static_cast<unsigned>(VornPCB::kPCBVersion));
  const VornPCB::PCBHeader& header = loader.Header();
  std::printf("header name=%s payload=%s\n", NameHex(header.name).c_str(),
              Hex(header.payload.data(), header.payload.size()).c_str());
  for (int l = 0; l < VornPCB::kPCBItemListCount; ++l) {
    const PCB_LIST list = static_cast<PCB_LIST>(l);
    VornPCB::PCBList<VornPCB::PCBItem>& items = loader.Items(list);
    for (int32_t i = 0; i < items.count; ++i) {
      const VornPCB::PCBItem& item = *items.records[i];
      std::printf("%c%d name=%s payload=%s\n", VornPCB::PCBListLetter(list), static_cast<int>(i),
                  NameHex(item.name).c_str(),
                  Hex(item.payload.data(), item.payload.size()).c_str());
    }
  }
  VornPCB::PCBList<VornPCB::PCBAnimMAT>& tracks = loader.ListL();
  for (int32_t i = 0; i < tracks.count; ++i) {
    const VornPCB::PCBAnimMAT& track = *tracks.records[i];
    std::printf("L%d name=%s keys=%u\n", static_cast<int>(i), NameHex(track.name).c_str(),
                static_cast<unsigned>(track.keys.size()));
    for (std::size_t k = 0; k < track.keys.size(); ++k) {
      const VornCore::KeyFloat& key = track.keys[k];
      std::string floats = FloatText(key.value);
      for (float p : key.params) floats += "," + FloatText(p);
      floats += "," + FloatText(key.inTangent) + "," + FloatText(key.outTangent);
      std::printf("L%d.%u time=%" PRId32 " floats=%s\n", static_cast<int>(i),
                  static_cast<unsigned>(k), key.time, floats.c_str());
    }
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "write") == 0) return Write(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "records") == 0) return Records(argv[2]);
  std::fputs("usage: pcb_json_probe write MODEL FILE | records FILE\n", stderr);
  return 2;
}
