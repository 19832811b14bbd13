// A table-driven deflate decoder that hands over to zlib at the first thing it does not take.
//
// What it leaves in the destination: every symbol is written in order and only once its bits and
// its distance are known to be good, so at a hand-over the output so far is a prefix of zlib's.
// The fast loop copies matches in wide steps, the last of which may run up to kSpill bytes past
// the match; the destination's own bytes there are read before the copy and written back after
// it. So nothing past the output is changed, whether the stream is decoded or handed over.
//
// Bits are read through a 64-bit buffer refilled to at least 56 bits before each symbol; one
// symbol needs at most 48 (a 15-bit length code, 5 extra bits, a 15-bit distance code, 13 extra
// bits). Near the end of the source the refill appends zero bytes and counts them; a symbol is
// only acted on when none of its bits came from them.
//
// Huffman codes are looked up by the next root bits (11 for literals and lengths, 8 for
// distances); longer codes continue in a subtable, as in zlib's own tables.
#include "inflate.h"

#include "adler32.h"

#include "base/cpu.h"

#include <VornCore/storage.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace VornCore {
namespace detail {
namespace {

// A table entry: bits 0-5 the bits it consumes (its code's, and a length's or distance's extra
// bits with it; a subtable's root bits), bits 8-12 the bits of its code alone (a subtable's index
// bits), flags in bits 7 and 13-15, bits 16-31 its value (a literal, a base length or distance, a
// precode symbol, or a subtable's offset). Consuming code and extra bits in one shift keeps the
// chain from one symbol to the next short; the flags let the common kinds be told apart with one
// test each: a literal, a copy (no flag), or something exceptional.
using Entry = uint32_t;

constexpr Entry kLiteralFlag = 1u << 15;
constexpr Entry kExceptionalFlag = 1u << 14;
constexpr Entry kEndFlag = 1u << 13;
constexpr Entry kRefusedFlag = 1u << 7;

constexpr Entry kLiteral = kLiteralFlag; // a literal byte, or a precode symbol
constexpr Entry kCopy = 0;               // a base length, or a base distance
constexpr Entry kEndOfBlock = kExceptionalFlag | kEndFlag;
constexpr Entry kSubtable = kExceptionalFlag;
// A symbol zlib refuses, or an unused code of a short code.
constexpr Entry kHandOver = kExceptionalFlag | kRefusedFlag;
constexpr Entry kKindMask = kLiteralFlag | kExceptionalFlag | kEndFlag | kRefusedFlag;

constexpr unsigned Bits(Entry e) { return e & 63u; }
constexpr unsigned CodeBits(Entry e) { return (e >> 8) & 31u; }
constexpr Entry Kind(Entry e) { return e & kKindMask; }
constexpr unsigned Value(Entry e) { return e >> 16; }
// A symbol's entry before its code is known: bits 0-5 hold the count of its extra bits.
constexpr Entry Make(Entry kind, unsigned value, unsigned extra) {
  return kind | extra | (Entry{value} << 16);
}
// The entry of a code of codeBits bits for that symbol.
constexpr Entry WithCode(Entry symbol, unsigned codeBits) {
  return (symbol + codeBits) | (codeBits << 8);
}
// The extra bits of a copy entry, from the bits as they were before it was consumed.
constexpr unsigned ExtraValue(uint64_t before, Entry e) {
  return static_cast<unsigned>((before & ((uint64_t{1} << Bits(e)) - 1)) >> CodeBits(e));
}

constexpr unsigned kLitLenRootBits = 11;
constexpr unsigned kDistanceRootBits = 8;
constexpr unsigned kPrecodeRootBits = 7;
// The most entries a complete code can need with these root bits (zlib's "enough" counts):
// 288 symbols of at most 15 bits over 11 root bits, 32 over 8.
constexpr std::size_t kLitLenTableSize = 2342;
constexpr std::size_t kDistanceTableSize = 402;
constexpr std::size_t kPrecodeTableSize = 128;

constexpr unsigned kMaxCodeBits = 15;
constexpr unsigned kLitLenSymbols = 288;
constexpr unsigned kDistanceSymbols = 32;

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                      67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

Entry LitLenResult(unsigned symbol) {
  if (symbol < 256) return Make(kLiteral, symbol, 0);
  if (symbol == 256) return kEndOfBlock;
  if (symbol < 286) return Make(kCopy, kLengthBase[symbol - 257], kLengthExtra[symbol - 257]);
  return kHandOver; // 286 and 287 exist only in the fixed code, and zlib refuses them
}

Entry DistanceResult(unsigned symbol) {
  if (symbol < 30) return Make(kCopy, kDistanceBase[symbol], kDistanceExtra[symbol]);
  return kHandOver; // 30 and 31, likewise
}

Entry PrecodeResult(unsigned symbol) { return Make(kLiteral, symbol, 0); }

// What a short code may leave unused. zlib takes a distance code of no code at all, or of one
// code of one bit, and refuses any other incomplete code.
enum class ShortCodes { kRefuse, kDistances };

// The bytes with their bits in reverse order.
struct ReversedBytes {
  uint8_t byte[256];
  constexpr ReversedBytes() : byte() {
    for (unsigned b = 0; b < 256; ++b) {
      unsigned reversed = 0;
      for (unsigned i = 0; i < 8; ++i) reversed |= ((b >> i) & 1u) << (7 - i);
      byte[b] = static_cast<uint8_t>(reversed);
    }
  }
};
constexpr ReversedBytes kReversedBytes;

// The low bits of code in reverse order: the order they come in the stream.
unsigned Reversed(unsigned code, unsigned bits) {
  const unsigned reversed16 =
      (unsigned{kReversedBytes.byte[code & 255]} << 8) | kReversedBytes.byte[(code >> 8) & 255];
  return reversed16 >> (16 - bits);
}

// Fills table with the canonical code of the given code lengths (RFC 1951, 3.2.2). False for an
// over-subscribed code and for an incomplete one that shortCodes does not let through; the
// unused codes of one it lets through hand over.
//
// The root is built up by lengths: once the codes of length n are placed, each at the one index
// its bits give among the first 2^n, those 2^n entries are repeated to fill 2^(n+1), since an
// index's bits past a code do not change its entry.
template <Entry (*result)(unsigned)>
bool BuildTable(const uint8_t* lengths, unsigned symbols, unsigned rootBits, Entry* table,
                std::size_t tableSize, ShortCodes shortCodes) {
  unsigned count[kMaxCodeBits + 1] = {};
  for (unsigned s = 0; s < symbols; ++s) ++count[lengths[s]];
  count[0] = 0;

  int left = 1;
  unsigned used = 0, longest = 0;
  for (unsigned bits = 1; bits <= kMaxCodeBits; ++bits) {
    left = 2 * left - static_cast<int>(count[bits]);
    if (left < 0) return false;
    used += count[bits];
    if (count[bits] != 0) longest = bits;
  }
  const unsigned rootSize = 1u << rootBits;
  if (left > 0) {
    const bool lone = used == 0 || (used == 1 && count[1] == 1);
    if (shortCodes != ShortCodes::kDistances || !lone) return false;
  }
  // What a lone code leaves unused hands over; a complete code overwrites both.
  table[0] = table[1] = WithCode(kHandOver, 1);
  unsigned built = 1; // the bits of the root built so far
  const auto growTo = [&](unsigned bits) {
    for (; built < bits; ++built) std::memcpy(table + (1u << built), table, sizeof(Entry) << built);
  };

  // Symbols in code order: by length, then by symbol.
  unsigned offset[kMaxCodeBits + 2] = {};
  for (unsigned bits = 1; bits <= kMaxCodeBits; ++bits)
    offset[bits + 1] = offset[bits] + count[bits];
  uint16_t sorted[kLitLenSymbols];
  for (unsigned s = 0; s < symbols; ++s)
    if (lengths[s] != 0) sorted[offset[lengths[s]]++] = static_cast<uint16_t>(s);

  unsigned remaining[kMaxCodeBits + 1];
  std::memcpy(remaining, count, sizeof remaining);
  std::size_t nextSubtable = rootSize;
  unsigned subtablePrefix = ~0u, subtableBits = 0;
  std::size_t subtableStart = 0;
  // Canonical codes: the first code of each length follows the codes of the shorter lengths.
  unsigned nextCode[kMaxCodeBits + 1] = {};
  for (unsigned bits = 1, code = 0; bits <= kMaxCodeBits; ++bits) {
    code = (code + count[bits - 1]) << 1;
    nextCode[bits] = code;
  }
  for (unsigned i = 0; i < used; ++i) {
    const unsigned symbol = sorted[i];
    const unsigned length = lengths[symbol];
    const unsigned reversed = Reversed(nextCode[length]++, length);
    const Entry entry = result(symbol);
    if (length <= rootBits) {
      growTo(length);
      table[reversed] = WithCode(entry, length);
    } else {
      growTo(rootBits);
      const unsigned prefix = reversed & (rootSize - 1);
      if (prefix != subtablePrefix) {
        // A new subtable, as wide as the codes under this prefix need: the codes still to place
        // fill the prefix's subtree first, so widen while those of the next length do not.
        unsigned width = length - rootBits;
        int free = 1 << width;
        while (width + rootBits < longest) {
          free -= static_cast<int>(remaining[width + rootBits]);
          if (free <= 0) break;
          ++width;
          free <<= 1;
        }
        subtableBits = width;
        subtableStart = nextSubtable;
        nextSubtable += std::size_t{1} << width;
        if (nextSubtable > tableSize) return false;
        subtablePrefix = prefix;
        table[prefix] =
            Make(kSubtable, static_cast<unsigned>(subtableStart), 0) | rootBits | (width << 8);
      }
      const unsigned subLength = length - rootBits;
      for (unsigned at = reversed >> rootBits; at < (1u << subtableBits); at += 1u << subLength)
        table[subtableStart + at] = WithCode(entry, subLength);
    }
    --remaining[length];
  }
  growTo(rootBits);
  return true;
}

struct FixedTables {
  Entry litLen[kLitLenTableSize];
  Entry distance[kDistanceTableSize];
  FixedTables() {
    uint8_t lengths[kLitLenSymbols];
    for (unsigned s = 0; s < kLitLenSymbols; ++s)
      lengths[s] = static_cast<uint8_t>(s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8);
    BuildTable<LitLenResult>(lengths, kLitLenSymbols, kLitLenRootBits, litLen, kLitLenTableSize,
                             ShortCodes::kRefuse);
    std::memset(lengths, 5, kDistanceSymbols);
    BuildTable<DistanceResult>(lengths, kDistanceSymbols, kDistanceRootBits, distance,
                               kDistanceTableSize, ShortCodes::kRefuse);
  }
};

const FixedTables& GetFixedTables() {
  static const FixedTables tables;
  return tables;
}

inline uint64_t Load64LittleEndian(const unsigned char* p) {
  uint64_t value = 0;
  std::memcpy(&value, p, sizeof value);
  return SwapToLittle(value);
}

// Copies a match of length bytes from distance bytes back, writing nothing past out + length.
// Word copies need the distance to be at least a word: then every byte a word reads is final.
inline void CopyMatch(unsigned char* out, std::size_t distance, std::size_t length) {
  const unsigned char* from = out - distance;
  if (distance >= 8) {
    if (length >= 8) {
      std::size_t i = 0;
      do {
        std::memcpy(out + i, from + i, 8);
        i += 8;
      } while (i + 8 < length);
      std::memcpy(out + length - 8, from + length - 8, 8);
    } else if (length >= 4) {
      std::memcpy(out, from, 4);
      std::memcpy(out + length - 4, from + length - 4, 4);
    } else {
      out[0] = from[0];
      out[1] = from[1];
      out[2] = from[2];
    }
  } else if (distance == 1) {
    std::memset(out, from[0], length);
  } else {
    for (std::size_t i = 0; i < length; ++i) out[i] = from[i];
  }
}

// The bit reader's state, copied into locals by the symbol loop: the bytes it writes through an
// unsigned char pointer could alias a member, which would have to be reloaded after each one.
struct BitReader {
  const unsigned char* in;
  const unsigned char* end;
  uint64_t bits;
  unsigned count;   // bits in the buffer
  unsigned padding; // zero bytes appended past the end of the source

  // At least 56 bits in the buffer afterwards.
  [[gnu::always_inline]] void Refill() {
    if (end - in >= 8) {
      bits |= Load64LittleEndian(in) << count;
      in += (63 - count) >> 3;
      count |= 56;
      return;
    }
    while (count <= 56) {
      if (in != end) {
        bits |= uint64_t{*in++} << count;
      } else {
        ++padding;
      }
      count += 8;
    }
  }
  [[gnu::always_inline]] unsigned Peek(unsigned n) const {
    return static_cast<unsigned>(bits & ((uint64_t{1} << n) - 1));
  }
  [[gnu::always_inline]] void Drop(unsigned n) {
    bits >>= n;
    count -= n;
  }
  [[gnu::always_inline]] unsigned Take(unsigned n) {
    const unsigned value = Peek(n);
    Drop(n);
    return value;
  }
  // True while every bit taken came from the source: the padding bytes, all at the top of the
  // buffer, are still in it.
  [[gnu::always_inline]] bool Real() const { return count >= 8 * padding; }

  // The next symbol by a table, its extra bits in *extra; all its bits are dropped.
  [[gnu::always_inline]] Entry Decode(const Entry* table, unsigned rootBits, unsigned* extra) {
    Entry e = table[Peek(rootBits)];
    if (Kind(e) == kSubtable) {
      Drop(rootBits);
      e = table[Value(e) + Peek(CodeBits(e))];
    }
    *extra = ExtraValue(bits, e);
    Drop(Bits(e));
    return e;
  }

  // Drops the bits up to the next byte boundary and gives the whole bytes still buffered back to
  // the source. False if some of them were padding: the source ended before this point.
  bool AlignToByte() {
    Drop(count & 7);
    if (count / 8 < padding) return false;
    in -= count / 8 - padding;
    bits = 0;
    count = 0;
    padding = 0;
    return true;
  }
};

// The longest match and how far a copy may write past its end, and the room the fast loop keeps
// before the end of the output. The fast loop also stops after kStint bytes, so that the check
// value is taken over output that is still in the cache.
constexpr std::size_t kSpill = 16;
constexpr std::ptrdiff_t kFastRoom = 258 + kSpill;
constexpr std::ptrdiff_t kStint = 1 << 15;
constexpr std::size_t kPrefetchAhead = 512;
constexpr uint64_t kLitLenRootMask = (1u << kLitLenRootBits) - 1;
constexpr uint64_t kDistanceRootMask = (1u << kDistanceRootBits) - 1;

[[gnu::always_inline]] inline void Copy16(unsigned char* to, const unsigned char* from) {
  std::memcpy(to, from, 16);
}

// Copies a match in wide steps, then puts back the destination's own bytes over the part of the
// last step that went past the match: nothing after it changes. A step copies no more than the
// distance reaches back, so every byte it reads is final; below a word it copies a word and
// advances by the distance.
[[gnu::always_inline]] inline void WideCopy(unsigned char* out, std::size_t distance,
                                            std::size_t length) {
  unsigned char* const end = out + length;
  const unsigned char* from = out - distance;
  unsigned char tail[kSpill];
  std::memcpy(tail, end, kSpill);
  if (distance >= 16) {
    // Most matches are short: one step without a branch, then the rest of a long one.
    Copy16(out, from);
    out += 16;
    from += 16;
    while (out < end) {
      Copy16(out, from);
      out += 16;
      from += 16;
    }
  } else if (distance >= 8) {
    std::memcpy(out, from, 8);
    std::memcpy(out + 8, from + 8, 8);
    out += 16;
    from += 16;
    while (out < end) {
      std::memcpy(out, from, 8);
      out += 8;
      from += 8;
    }
  } else if (distance == 1) {
    const uint64_t word = 0x0101010101010101u * from[0];
    do {
      std::memcpy(out, &word, 8);
      std::memcpy(out + 8, &word, 8);
      out += 16;
    } while (out < end);
  } else {
    do {
      uint64_t word;
      std::memcpy(&word, from, 8);
      std::memcpy(out, &word, 8);
      out += distance;
      from += distance;
    } while (out < end);
  }
  std::memcpy(end, tail, kSpill);
}

// What ended a run of the fast loop.
enum class Stop { kRoom, kBlockEnd, kRefused };

// The fast loop: the source has a word to spare for every refill and the output room for the
// longest match and its spill up to outLimit, so nothing is checked but the distance. Decodes
// into *outAt from the reader's state and leaves both where it stopped.
[[gnu::always_inline]] inline Stop FastSymbols(const Entry* litLen, const Entry* distance,
                                               BitReader* reader, unsigned char** outAt,
                                               unsigned char* outBegin, unsigned char* outLimit) {
  unsigned char* out = *outAt;
  uint64_t bits = reader->bits;
  unsigned count = reader->count;
  const unsigned char* in = reader->in;
  const unsigned char* const inFastEnd = reader->end - 8;
  Entry e = litLen[bits & kLitLenRootMask];
  // Only the low six bits of count mean anything here: an entry is subtracted whole, flags and
  // value included, which leaves those bits as they would be after subtracting its bit count.
  const auto consume = [&](Entry n) {
    bits >>= n & 63;
    count -= n;
  };
  const auto refill = [&] {
    bits |= Load64LittleEndian(in) << (count & 63);
    in += (~count & 63) >> 3;
    count |= 56;
  };
  // The entry of a subtable, by the bits after the root's.
  const auto inSubtable = [&](const Entry* table, Entry root, unsigned rootBits) {
    consume(rootBits);
    return table[Value(root) + (bits & ((uint64_t{1} << CodeBits(root)) - 1))];
  };
  // Writes the literal of e and looks up the next entry.
  const auto literal = [&] {
    consume(e);
    *out++ = static_cast<unsigned char>(Value(e));
    e = litLen[bits & kLitLenRootMask];
  };
  Stop stop = Stop::kRoom;
  while (in <= inFastEnd && out <= outLimit) {
    if ((e & kLiteralFlag) != 0) {
      // Up to three literals a refill: each takes at most 15 of the 56 bits, and the next entry
      // is looked up by the 11 bits that are still left after the third.
      literal();
      if ((e & kLiteralFlag) != 0) {
        literal();
        if ((e & kLiteralFlag) != 0) literal();
      }
      refill();
      continue;
    }
    if ((e & kExceptionalFlag) != 0) {
      if (Kind(e) == kSubtable) e = inSubtable(litLen, e, kLitLenRootBits);
      if ((e & kLiteralFlag) != 0) {
        literal();
        refill();
        continue;
      }
      if ((e & kExceptionalFlag) != 0) {
        consume(e); // the end-of-block code, before the next block's header
        stop = Kind(e) == kEndOfBlock ? Stop::kBlockEnd : Stop::kRefused;
        break;
      }
    }
    uint64_t before = bits;
    consume(e);
    const std::size_t length = Value(e) + ExtraValue(before, e);
    Entry d = distance[bits & kDistanceRootMask];
    if ((d & kExceptionalFlag) != 0) {
      if (Kind(d) == kSubtable) d = inSubtable(distance, d, kDistanceRootBits);
      if ((d & kExceptionalFlag) != 0) {
        stop = Stop::kRefused;
        break;
      }
    }
    before = bits;
    consume(d);
    const std::size_t back = Value(d) + ExtraValue(before, d);
    if (back > static_cast<std::size_t>(out - outBegin)) {
      stop = Stop::kRefused;
      break;
    }
    refill();
    e = litLen[bits & kLitLenRootMask];
    // The copy reads the destination's bytes after the match; fetching them ahead keeps the load
    // from waiting on memory.
    __builtin_prefetch(out + kPrefetchAhead, 1);
    WideCopy(out, back, length);
    out += length;
  }
  reader->bits = bits;
  reader->count = count & 63;
  reader->in = in;
  *outAt = out;
  return stop;
}

using FastLoop = Stop (*)(const Entry*, const Entry*, BitReader*, unsigned char**, unsigned char*,
                          unsigned char*);

Stop FastSymbolsPlain(const Entry* litLen, const Entry* distance, BitReader* reader,
                      unsigned char** outAt, unsigned char* outBegin, unsigned char* outLimit) {
  return FastSymbols(litLen, distance, reader, outAt, outBegin, outLimit);
}

#if defined(__x86_64__)
// The same loop where the processor has BMI2: shifts by a count in any register and masks of n
// bits are single instructions there, and the loop is made of them.
__attribute__((target("bmi2"))) Stop FastSymbolsBmi2(const Entry* litLen, const Entry* distance,
                                                     BitReader* reader, unsigned char** outAt,
                                                     unsigned char* outBegin,
                                                     unsigned char* outLimit) {
  return FastSymbols(litLen, distance, reader, outAt, outBegin, outLimit);
}

#endif

// The loop that the build has and the processor features allow (base/cpu.h).
FastLoop ChosenFastLoop() {
#if defined(__x86_64__)
  if (HasCpuFeatures(kCpuBmi2)) return FastSymbolsBmi2;
#endif
  return FastSymbolsPlain;
}

class Decoder {
public:
  Decoder(unsigned char* out, std::size_t capacity, const unsigned char* in, std::size_t size)
      : m_outBegin(out), m_out(out), m_outEnd(out + capacity), m_reader{in, in + size, 0, 0, 0},
        m_checked(out) {}

  InflateOutcome Run(std::size_t* written);

private:
  bool Stored();
  bool Dynamic();
  bool Codes(const Entry* litLen, const Entry* distance);
  bool Trailer();

  unsigned char* const m_outBegin;
  unsigned char* m_out;
  unsigned char* const m_outEnd;
  BitReader m_reader;
  // The check value of the output up to m_checked.
  uint32_t m_adler = 1;
  unsigned char* m_checked;
  Entry m_litLen[kLitLenTableSize];
  Entry m_distance[kDistanceTableSize];
};
InflateOutcome Decoder::Run(std::size_t* written) {
  BitReader& r = m_reader;
  if (r.end - r.in < 2) return InflateOutcome::kHandedOver;
  const unsigned method = r.in[0], flags = r.in[1];
  if ((method * 256 + flags) % 31 != 0 || (method & 15) != 8 || (method >> 4) > 7 ||
      (flags & 0x20) != 0)
    return InflateOutcome::kHandedOver;
  r.in += 2;
  for (;;) {
    r.Refill();
    const unsigned header = r.Take(3);
    bool ok = false;
    switch (header >> 1) {
    case 0:
      ok = Stored();
      break;
    case 1:
      ok = Codes(GetFixedTables().litLen, GetFixedTables().distance);
      break;
    case 2:
      ok = Dynamic() && Codes(m_litLen, m_distance);
      break;
    default:
      break;
    }
    if (!ok) return InflateOutcome::kHandedOver;
    if ((header & 1) != 0) break;
  }
  if (!Trailer()) return InflateOutcome::kHandedOver;
  *written = static_cast<std::size_t>(m_out - m_outBegin);
  return InflateOutcome::kDecoded;
}

bool Decoder::Stored() {
  BitReader& r = m_reader;
  if (!r.AlignToByte() || r.end - r.in < 4) return false;
  const std::size_t length = r.in[0] | (std::size_t{r.in[1]} << 8);
  const std::size_t check = r.in[2] | (std::size_t{r.in[3]} << 8);
  if ((length ^ check) != 0xffff) return false;
  r.in += 4;
  if (length > static_cast<std::size_t>(r.end - r.in) ||
      length > static_cast<std::size_t>(m_outEnd - m_out))
    return false;
  if (length != 0) std::memcpy(m_out, r.in, length); // an empty destination may be null
  m_out += length;
  r.in += length;
  return true;
}

bool Decoder::Dynamic() {
  static constexpr uint8_t kPrecodeOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                11, 4,  12, 3, 13, 2, 14, 1, 15};
  // A copy of the reader, kept in registers: the stores into the tables could alias its members.
  BitReader r = m_reader;
  const unsigned litLenCount = r.Take(5) + 257;
  const unsigned distanceCount = r.Take(5) + 1;
  const unsigned precodeCount = r.Take(4) + 4;
  if (litLenCount > 286 || distanceCount > 30) return false;

  uint8_t precodeLengths[19] = {};
  for (unsigned i = 0; i < precodeCount; ++i) {
    r.Refill();
    precodeLengths[kPrecodeOrder[i]] = static_cast<uint8_t>(r.Take(3));
  }
  Entry precode[kPrecodeTableSize];
  if (!BuildTable<PrecodeResult>(precodeLengths, 19, kPrecodeRootBits, precode, kPrecodeTableSize,
                                 ShortCodes::kRefuse))
    return false;

  // One run of lengths for both codes: a repeat may cross from one into the other.
  uint8_t lengths[286 + 30] = {};
  const unsigned total = litLenCount + distanceCount;
  for (unsigned i = 0; i < total;) {
    r.Refill();
    unsigned none = 0;
    const unsigned symbol = Value(r.Decode(precode, kPrecodeRootBits, &none));
    if (symbol < 16) {
      lengths[i++] = static_cast<uint8_t>(symbol);
      continue;
    }
    uint8_t repeated = 0;
    unsigned times = 0;
    if (symbol == 16) {
      if (i == 0) return false;
      repeated = lengths[i - 1];
      times = 3 + r.Take(2);
    } else if (symbol == 17) {
      times = 3 + r.Take(3);
    } else {
      times = 11 + r.Take(7);
    }
    if (times > total - i) return false;
    std::memset(lengths + i, repeated, times);
    i += times;
  }
  if (!r.Real() || lengths[256] == 0) return false;
  m_reader = r;

  uint8_t litLenLengths[kLitLenSymbols] = {};
  std::memcpy(litLenLengths, lengths, litLenCount);
  return BuildTable<LitLenResult>(litLenLengths, kLitLenSymbols, kLitLenRootBits, m_litLen,
                                  kLitLenTableSize, ShortCodes::kRefuse) &&
         BuildTable<DistanceResult>(lengths + litLenCount, distanceCount, kDistanceRootBits,
                                    m_distance, kDistanceTableSize, ShortCodes::kDistances);
}

bool Decoder::Codes(const Entry* litLen, const Entry* distance) {
  unsigned char* out = m_out;
  bool ok = false;
  const FastLoop fastLoop = ChosenFastLoop();
  for (;;) {
    if (m_reader.end - m_reader.in >= 8 && m_outEnd - out >= kFastRoom) {
      // The output before out is final and still in the cache: fold it into the check value.
      m_adler = Adler32(m_adler, m_checked, static_cast<std::size_t>(out - m_checked));
      m_checked = out;
      m_reader.Refill();
      unsigned char* const limit = out + std::min(m_outEnd - kFastRoom - out, kStint);
      const Stop stop = fastLoop(litLen, distance, &m_reader, &out, m_outBegin, limit);
      if (stop == Stop::kRoom) continue;
      ok = stop == Stop::kBlockEnd;
      break;
    }

    // One symbol at a time, each checked, each written exactly.
    BitReader& r = m_reader;
    r.Refill();
    unsigned extra = 0;
    const Entry symbol = r.Decode(litLen, kLitLenRootBits, &extra);
    if (Kind(symbol) == kLiteral) {
      if (!r.Real() || out == m_outEnd) break;
      *out++ = static_cast<unsigned char>(Value(symbol));
      continue;
    }
    if (Kind(symbol) != kCopy) {
      ok = Kind(symbol) == kEndOfBlock && r.Real();
      break;
    }
    const std::size_t length = Value(symbol) + extra;
    const Entry far = r.Decode(distance, kDistanceRootBits, &extra);
    if (Kind(far) != kCopy) break;
    const std::size_t back = Value(far) + extra;
    if (!r.Real() || back > static_cast<std::size_t>(out - m_outBegin) ||
        length > static_cast<std::size_t>(m_outEnd - out))
      break;
    CopyMatch(out, back, length);
    out += length;
  }
  m_out = out;
  return ok;
}

bool Decoder::Trailer() {
  BitReader& r = m_reader;
  if (!r.AlignToByte() || r.end - r.in < 4) return false;
  const uint32_t expected = (uint32_t{r.in[0]} << 24) | (uint32_t{r.in[1]} << 16) |
                            (uint32_t{r.in[2]} << 8) | uint32_t{r.in[3]};
  const uint32_t sum = Adler32(m_adler, m_checked, static_cast<std::size_t>(m_out - m_checked));
  return sum == expected;
}

} // namespace

InflateOutcome InflateCommonStream(unsigned char* destination, std::size_t capacity,
                                   const unsigned char* source, std::size_t sourceLength,
                                   std::size_t* written) {
  Decoder decoder(destination, capacity, source, sourceLength);
  return decoder.Run(written);
}

} // namespace detail
} // namespace VornCore
