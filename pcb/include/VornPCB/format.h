// The model file format's constants (docs/pcb-format.md describes the layout).
//
// A model file is a little-endian binary file: the magic "VPCB", a 32-bit format version, the
// header record, then lists A to L, each as a 32-bit count followed by its records. The limits
// below bound every size the loader accepts; the writer refuses to write a model that breaks one,
// so every file it writes loads again.
#pragma once

#include <cstdint>

namespace VornPCB {

// The first four bytes of every model file.
constexpr char kPCBMagic[4] = {'V', 'P', 'C', 'B'};
// The one format version this library reads and writes.
constexpr uint32_t kPCBVersion = 1;

// Largest file the loader opens, in bytes.
constexpr uint32_t kPCBMaxFileSize = 16u * 1024u * 1024u;
// Largest name of a record, in bytes (names hold no zero byte).
constexpr uint32_t kPCBMaxNameLength = 1024;
// Largest payload of a header or a PCBItem, in bytes.
constexpr uint32_t kPCBMaxPayloadSize = 65536;
// Most records in one list.
constexpr uint32_t kPCBMaxRecords = 65536;
// Most keys in one PCBAnimMAT.
constexpr uint32_t kPCBMaxKeys = 65536;

// Bytes of one stored KeyFloat: time, value, five parameters, in and out tangents.
constexpr uint32_t kPCBKeySize = 36;
// Bytes of the magic and the version.
constexpr uint32_t kPCBPreambleSize = 8;

} // namespace VornPCB
