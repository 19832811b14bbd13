// The records of a model file and the lists that hold them.
//
// A model holds one header record and twelve record lists, lettered A to L. Lists A to K hold
// generic records (PCBItem): a name and an opaque payload of bytes whose meaning belongs to the
// application that wrote the file. List L holds material animation tracks (PCBAnimMAT): the name
// of the animated material and its KeyFloat keys, in the order in which they were written.
//
// A PCBList is a plain view of a loader's list: a signed 32-bit count and an array of that many
// pointers to records owned by the loader. Records are created and freed with the global new and
// delete; the array may be replaced when the list grows, so whoever walks a list re-reads both the
// count and the array at every step.
//
// The records' equality is exact, for round-trip checks: names byte for byte (letter case counts,
// unlike String's own comparison; no text equals the empty text), payloads byte for byte, keys
// with KeyFloat's exact equality.
#pragma once

#include <VornPCB/export.h>

#include <VornCore/keys.h>
#include <VornCore/string.h>

#include <cstdint>
#include <vector>

namespace VornPCB {

// The header record of a model: the model's name and a payload of the writer's own.
struct VORN_PCB_API PCBHeader {
  VornCore::String name;
  std::vector<uint8_t> payload;

  bool operator==(const PCBHeader& other) const;
  bool operator!=(const PCBHeader& other) const { return !(*this == other); }
};

// A record of lists A to K: a name and an opaque payload.
struct VORN_PCB_API PCBItem {
  VornCore::String name;
  std::vector<uint8_t> payload;

  bool operator==(const PCBItem& other) const;
  bool operator!=(const PCBItem& other) const { return !(*this == other); }
};

// A record of list L: one animated value of a material, as a track of float keys.
struct VORN_PCB_API PCBAnimMAT {
  VornCore::String name; // the animated material's name
  std::vector<VornCore::KeyFloat> keys;

  bool operator==(const PCBAnimMAT& other) const;
  bool operator!=(const PCBAnimMAT& other) const { return !(*this == other); }
};

// The lists in their order in the file and in the loader.
enum PCB_LIST {
  PCB_LIST_A,
  PCB_LIST_B,
  PCB_LIST_C,
  PCB_LIST_D,
  PCB_LIST_E,
  PCB_LIST_F,
  PCB_LIST_G,
  PCB_LIST_H,
  PCB_LIST_I,
  PCB_LIST_J,
  PCB_LIST_K,
  PCB_LIST_L,
  PCB_LIST_COUNT
};

// Number of lists of PCBItem records (A to K); list L follows them.
constexpr int kPCBItemListCount = PCB_LIST_L;

// The letter of a list, 'A' to 'L'; '?' for a value outside the enumeration.
VORN_PCB_API char PCBListLetter(PCB_LIST list);

// One list of a loader. capacity is the number of pointers the array has room for.
template <class T> struct PCBList {
  int32_t count = 0;
  T** records = nullptr;
  int32_t capacity = 0;
};

} // namespace VornPCB
