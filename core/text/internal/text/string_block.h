// The layout of String's character blocks, shared by the code that makes them, the scans that
// read them and the name look-up of the data managers. Inside the libraries only.
//
// A block is one new[] array: an 8-byte header, then the characters. The header keeps the length,
// so that no operation has to count it, and a key of the folded text for name look-ups. Both are
// set by the String operations that change the text. A writable accessor (Get, GetBuffer,
// operator char*, operator[] on a String that is not const) hands out the characters to be
// changed where String cannot see it, so it sets the last header byte, the one just before the
// characters: from then on the length is counted again whenever it is needed and the key is not
// used, until the String takes a new block. The pointer handed out stays usable until then, so
// no later count could be trusted for longer. Eight bytes cost no memory with the usual heaps
// (the C library's among them), which hand out blocks in steps of 16 bytes with 8 bytes of their
// own: the characters being a multiple of 32, the header fills the step that was left over.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace VornCore::detail {

// The characters of a block are whole granules: a text of length n gets (n + kGranule) rounded
// down to a multiple of kGranule bytes, every byte from the terminator on set to zero. A text that
// has not ended before offset i (a multiple of kGranule) therefore owns the kGranule bytes from i
// on, all of them written, and a scan may read a granule at a time without leaving the block.
constexpr std::size_t kGranule = 32;

constexpr std::size_t BlockBytes(std::size_t length) {
  return (length + kGranule) & ~(kGranule - 1);
}

struct BlockHeader {
  // A text longer than the 32 bits of the field is counted every time, as if written. (Two
  // shifts of 16: one of 32 would be undefined where size_t has 32 bits.)
  explicit BlockHeader(std::size_t n) noexcept
      : length(static_cast<uint32_t>(n)), written((n >> 16 >> 16) != 0 ? 1 : 0) {}

  uint32_t length; // the position of the first zero, while written is 0
  // FoldedKey of the text, 0 until a look-up asks for it. Written by const look-ups, hence atomic.
  std::atomic<uint16_t> key{0};
  unsigned char spare = 0;
  // Set by the writable accessors (see string.h, where they are inline), never cleared.
  std::atomic<unsigned char> written;
};

constexpr std::size_t kHeaderBytes = sizeof(BlockHeader);
static_assert(kHeaderBytes == 8, "the header costs no heap step (see above)");
static_assert(offsetof(BlockHeader, written) == kHeaderBytes - 1,
              "the public header marks the byte just before the characters");
static_assert(sizeof(std::atomic<unsigned char>) == 1 &&
                  std::atomic<unsigned char>::is_always_lock_free,
              "the mark is one plain byte");

inline BlockHeader& HeaderOf(const char* text) noexcept {
  return *std::launder(reinterpret_cast<BlockHeader*>(const_cast<char*>(text) - kHeaderBytes));
}

// Whether the length kept in the header is the text's.
inline bool LengthKept(const char* text) noexcept {
  return HeaderOf(text).written.load(std::memory_order_relaxed) == 0;
}

// The length of a text in a block: kept, or counted once a writable accessor has been used.
inline std::size_t TextLength(const char* text) noexcept {
  const BlockHeader& header = HeaderOf(text);
  if (header.written.load(std::memory_order_relaxed) != 0) return std::strlen(text);
  return header.length;
}

// The number of characters of a block that may be read: the granules of the current length. A
// text shortened in place keeps its old, larger block, so this never overstates it.
inline std::size_t ReadableBytes(std::size_t length) noexcept { return BlockBytes(length); }

// A 16-bit hash of the text with A-Z folded to a-z: texts that compare equal have the same key,
// so two different keys settle that two names differ without reading them. Never 0.
uint16_t ComputeFoldedKey(const char* text, std::size_t length) noexcept;

// The key of a non-empty text in a block whose length is kept, computed on the first request and
// kept in the header; 0 when the text is empty or a writable accessor has been used.
inline uint16_t FoldedKey(const char* text) noexcept {
  if (text == nullptr || text[0] == '\0') return 0;
  BlockHeader& header = HeaderOf(text);
  if (header.written.load(std::memory_order_relaxed) != 0) return 0;
  const uint16_t kept = header.key.load(std::memory_order_relaxed);
  if (kept != 0) return kept;
  const uint16_t key = ComputeFoldedKey(text, header.length);
  header.key.store(key, std::memory_order_relaxed);
  return key;
}

} // namespace VornCore::detail
