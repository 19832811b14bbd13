// Adler-32 (RFC 1950) of a block, the value zlib's adler32 gives for it, inside the library only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace VornCore {
namespace detail {

// The check value of data[0, size) continued from adler (1 for a new one), by the widest way the
// build has and the processor features of base/cpu.h allow: zlib's function, or vector loops of
// 16 bytes (SSE2, NEON) or 32 bytes (AVX2) a step. All give the same values.
uint32_t Adler32(uint32_t adler, const unsigned char* data, std::size_t size);

} // namespace detail
} // namespace VornCore
