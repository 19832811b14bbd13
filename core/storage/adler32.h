// Adler-32 (RFC 1950) of a block, the value zlib's adler32 gives for it, inside the library only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace VornCore {
namespace detail {

// The check value of data[0, size) continued from adler (1 for a new one), by the widest way the
// build and the processor have.
uint32_t Adler32(uint32_t adler, const unsigned char* data, std::size_t size);

// The ways to compute it: zlib's function, and vector loops of 16 bytes (SSE2, NEON) and 32 bytes
// (AVX2) a step. All give the same values.
enum class Adler32Path { kZlib, kSse2, kAvx2, kNeon };

// Whether this build on this processor can take path (kZlib always).
bool HasAdler32Path(Adler32Path path);

// Adler32 by the path given, which must be available; for the tests, which compare every path
// with zlib on any host.
uint32_t Adler32By(Adler32Path path, uint32_t adler, const unsigned char* data, std::size_t size);

} // namespace detail
} // namespace VornCore
