// The model file format's constants (docs/pcb-format.md describes the layout).
//
// A model file is a little-endian binary file: the magic "VPCB", a 32-bit format version, the
// header record, then lists A to L, each as a 32-bit count followed by its records. The limits
// below bound every size the loader accepts; the writer refuses to write a model that breaks one,
// so every file it writes loads again. Most are what the 32-bit fields hold: a hostile size is
// refused because it is larger than the bytes left in the file, not by a small cap.
#pragma once

#include <cstdint>

namespace VornPCB {

// The first four bytes of every model file.
constexpr char kPCBMagic[4] = {'V', 'P', 'C', 'B'};
// The one format version this library reads and writes.
constexpr uint32_t kPCBVersion = 1;

// Largest file the loader opens, in bytes: 4 GiB less one, so that every offset in it fits 32 bits.
constexpr uint32_t kPCBMaxFileSize = 0xFFFFFFFFu;
// Largest name of a record, in bytes (names hold no zero byte).
constexpr uint32_t kPCBMaxNameLength = 1024;
// Largest payload of a header or a PCBItem, in bytes: what its 32-bit size holds.
constexpr uint32_t kPCBMaxPayloadSize = 0xFFFFFFFFu;
// Most records in one list: what a PCBList's signed 32-bit count holds.
constexpr uint32_t kPCBMaxRecords = 0x7FFFFFFFu;
// Most keys in one PCBAnimMAT: what its 32-bit key count holds.
constexpr uint32_t kPCBMaxKeys = 0xFFFFFFFFu;

// Bytes of one stored KeyFloat: time, value, five parameters, in and out tangents.
constexpr uint32_t kPCBKeySize = 36;
// Bytes of the magic and the version.
constexpr uint32_t kPCBPreambleSize = 8;

} // namespace VornPCB
