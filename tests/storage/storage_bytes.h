// Helpers of the storage tests: byte lists, a storage's content, and readable failure output.
#pragma once

#include <VornCore/storage.h>

#include <cstdint>
#include <string>
#include <vector>

namespace VornTest {

using Bytes = std::vector<uint8_t>;

// The storage's content, through Collapse into a block of our own (pending bits are completed and
// pushed addresses forgotten, as Collapse does).
inline Bytes Content(VornCore::CIOStorage& storage) {
  storage.EndBits();
  Bytes bytes(storage.GetSize());
  storage.Collapse(bytes.empty() ? nullptr : bytes.data());
  return bytes;
}

inline Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Little-endian image of the low n bytes of value.
inline Bytes Little(uint64_t value, int n) {
  Bytes bytes;
  for (int i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
  return bytes;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

} // namespace VornTest
