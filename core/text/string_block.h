// The size rule of String character blocks, shared by the code that makes them and the
// comparison that reads them.
#pragma once

#include <cstddef>

namespace VornCore::detail {

// Blocks are whole granules: a text of length n gets (n + kGranule) rounded down to a multiple of
// kGranule bytes, every byte from the terminator on set to zero. A text that has not ended before
// offset i (a multiple of kGranule) therefore owns the kGranule bytes from i on, all of them
// written, and a comparison may read a granule at a time without leaving the block.
constexpr std::size_t kGranule = 32;

constexpr std::size_t BlockBytes(std::size_t length) {
  return (length + kGranule) & ~(kGranule - 1);
}

} // namespace VornCore::detail
