// What the golden files hold, made from fixed seeds. make_golden.cpp writes the files with it once;
// golden_test.cpp rebuilds the same content on every host, reads each file back through the
// library's readers and compares it with the content, writes the content again and compares the
// bytes, and recomputes the math hashes.
//
// Every input comes from a hand-written generator over integers (splitmix64), never from the
// standard distributions, whose sequences differ between standard libraries. Floats are made from
// bit patterns, or from a 24-bit integer scaled by a power of two and then placed in a range by
// float operations, so the inputs are the same bits on every host. Values that go into files are
// kept as bit patterns until they are stored: a float returned by value may pass through a
// floating-point register that quiets a signalling NaN.
#pragma once

#include <VornCore/VornCore.h>
#include <VornPCB/VornPCB.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace VornGolden {

// The files of the corpus.
constexpr const char* kStorageFile = "storage.bin";
constexpr const char* kCompressedFile = "compressed.bin";
constexpr const char* kModelFile = "model.pcb";
constexpr const char* kMathFile = "math.hash";

// ---------------------------------------------------------------------------------------------
// Bits and seeded values

inline float FloatOf(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}
inline uint32_t BitsOf(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}
inline uint64_t BitsOf(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}
// FloatOf without returning a float, for values that must keep a signalling NaN: on i386 a float
// return value travels in an x87 register, and loading it there quiets the NaN.
inline void SetBits(float& f, uint32_t bits) { std::memcpy(&f, &bits, sizeof f); }
inline void SetBits(double& d, uint64_t bits) { std::memcpy(&d, &bits, sizeof d); }

// The two's-complement value of the bits, without an implementation-defined conversion.
inline int32_t SignedOf(uint32_t bits) {
  int32_t v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}
inline int64_t SignedOf(uint64_t bits) {
  int64_t v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}
// A signed value as the two's complement the storage entries hold.
inline uint64_t Twos(int64_t v) { return static_cast<uint64_t>(v); }
// The char of a byte, whatever the signedness of plain char.
inline char CharOf(uint64_t byte) {
  const unsigned char u = static_cast<unsigned char>(byte);
  char c;
  std::memcpy(&c, &u, 1);
  return c;
}

// splitmix64: one 64-bit state, the same sequence on every host.
class Seeded {
public:
  explicit Seeded(uint64_t seed) : m_state(seed) {}

  uint64_t Next() {
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint32_t Bits32() { return static_cast<uint32_t>(Next() >> 32); }
  int32_t Int() { return SignedOf(Bits32()); }
  // 0 .. n - 1.
  uint32_t Below(uint32_t n) { return Bits32() % n; }
  // [0, 1) in steps of 2^-24: the integer converts exactly and the scaling is exact.
  float Unit() { return static_cast<float>(Next() >> 40) * 0x1p-24f; }
  // [lo, hi], each operation rounded to float.
  float Uniform(float lo, float hi) { return lo + (hi - lo) * Unit(); }

  // Each component drawn in its own statement: the order in which a call's arguments are
  // evaluated differs between compilers.
  VornCore::CVector2 Vector2(float bound) {
    const float x = Uniform(-bound, bound);
    return VornCore::CVector2(x, Uniform(-bound, bound));
  }
  VornCore::CVector3 Vector3(float lo, float hi) {
    const float x = Uniform(lo, hi);
    const float y = Uniform(lo, hi);
    return VornCore::CVector3(x, y, Uniform(lo, hi));
  }
  VornCore::CVector4 Vector4(float bound) {
    const VornCore::CVector3 v = Vector3(-bound, bound);
    return VornCore::CVector4(v.x, v.y, v.z, Uniform(-bound, bound));
  }
  VornCore::CQuat Quat(float bound) {
    const VornCore::CVector4 v = Vector4(bound);
    return VornCore::CQuat(v.x, v.y, v.z, v.w);
  }
  VornCore::CMatrix4 Matrix(float lo, float hi) {
    VornCore::CMatrix4 m;
    for (float& e : m.m) e = Uniform(lo, hi);
    return m;
  }

private:
  uint64_t m_state;
};

// Float bit patterns that every reader and writer must carry unchanged: zeros of both signs,
// subnormals, the extremes, infinities, quiet NaNs with payloads and sign, and signalling NaNs.
inline std::vector<uint32_t> SpecialFloatBits() {
  return {0x00000000u, 0x80000000u, 0x3F800000u, 0xC0200000u, 0x00000001u, 0x807FFFFFu,
          0x00800000u, 0x7F7FFFFFu, 0xFF7FFFFFu, 0x7F800000u, 0xFF800000u, 0x7FC00000u,
          0xFFC00000u, 0x7FC12345u, 0xFFEDCBA9u, 0x7F800001u, 0x7FA00000u, 0xFFBFFFFFu};
}

inline std::vector<uint64_t> SpecialDoubleBits() {
  return {0x0000000000000000ull, 0x8000000000000000ull, 0x3FF0000000000000ull,
          0xBFB999999999999Aull, 0x0000000000000001ull, 0x000FFFFFFFFFFFFFull,
          0x7FEFFFFFFFFFFFFFull, 0x7FF0000000000000ull, 0xFFF0000000000000ull,
          0x7FF8000000000000ull, 0xFFF8000000000001ull, 0x7FF0000000000001ull,
          0x7FF4000000000000ull, 0x0123456789ABCDEFull};
}

// ---------------------------------------------------------------------------------------------
// The storage image: one entry per write, in order. Every entry is read back by the reader of
// its type; a text is followed by a zero byte so that GetString finds its end.

enum class Op {
  Bool,
  Char,
  SignedChar,
  UnsignedChar,
  Short,
  UnsignedShort,
  Int,
  UnsignedInt,
  Long,
  UnsignedLong,
  Float,
  Double,
  Text,       // Store(const char*) and a zero byte
  StringText, // Store(const String&) and a zero byte
  Identity,   // Store(const UniqueID&)
  Vector2,
  UV,
  Vector3,
  Vector4,
  Quat,
  Block,   // Store(const void*, count)
  Bit,     // StoreBit
  Bits,    // StoreBits(value, count)
  EndBits, // EndBits
  // The text writers, each followed by a zero byte.
  AsciiBool,
  AsciiChar,
  AsciiSignedChar,
  AsciiShort,
  AsciiInt,
  AsciiLong,
  AsciiUnsignedChar,
  AsciiUnsignedShort,
  AsciiUnsignedInt,
  AsciiUnsignedLong,
  AsciiFloat,
  AsciiDouble,
  AsciiText,
  AsciiString,
  Formatted,   // StoreASCII(format, int, unsigned, double, const char*)
  Placeholder, // a value of type `type`, then PushAddress; a later Patch overwrites it
  Patch,       // PopAddressAndStore of the most recent placeholder's final value
  Padd,
  Embedded, // Store(CIOStorage*) of a storage holding an int, a float, a text and 3 pending bits
  Marker,   // a text without terminator, found again by GetChunk
};

struct StorageEntry {
  Op op;
  Op type = Op::Int;  // Placeholder: the type written and patched
  uint64_t value = 0; // integers (two's complement), float or double bits, bits, identity time
  uint64_t extra = 0; // identity counter, bit count, a placeholder's first value
  double real = 0.0;  // Formatted: the double argument
  std::string text;   // texts, block bytes, formats
  std::string text2;  // Formatted: the text argument
  uint32_t floats[4] = {0, 0, 0, 0}; // vector components, as bits
};

// Small cells, so that the content runs through many of them and texts and blocks span cells.
constexpr unsigned int kStorageCellSize = 40;

// The storage writes, from fixed edge values and seed 1.
inline std::vector<StorageEntry> StorageEntries() {
  Seeded random(1);
  std::vector<StorageEntry> entries;
  auto add = [&](Op op, uint64_t value) {
    StorageEntry e;
    e.op = op;
    e.value = value;
    entries.push_back(e);
    return &entries.back();
  };
  auto addText = [&](Op op, const std::string& text) {
    StorageEntry e;
    e.op = op;
    e.text = text;
    entries.push_back(e);
  };
  auto addVector = [&](Op op, int n) {
    StorageEntry e;
    e.op = op;
    for (int i = 0; i < n; ++i) e.floats[i] = random.Bits32();
    entries.push_back(e);
  };
  auto addPlaceholder = [&](Op type, uint64_t first, uint64_t final) {
    StorageEntry e;
    e.op = Op::Placeholder;
    e.type = type;
    e.extra = first;
    e.value = final;
    entries.push_back(e);
  };
  // Integers: the edges of each width, then seeded ones.
  add(Op::Bool, 1);
  add(Op::Bool, 0);
  for (uint64_t v : {0ull, 65ull, 200ull, 255ull}) add(Op::Char, v);
  for (int64_t v : {-128, 127, -1}) add(Op::SignedChar, Twos(v));
  add(Op::UnsignedChar, 0xFE);
  add(Op::Short, Twos(-2));
  add(Op::Short, Twos(-32768));
  add(Op::UnsignedShort, 0xABCD);
  add(Op::Int, Twos(INT32_MIN));
  add(Op::Int, Twos(-1));
  add(Op::UnsignedInt, 0xFFFFFFFFull);
  // long within 32 bits: a long is stored as 32 bits on every host (GetLong sign-extends), and
  // a wider value exists only where long is wider.
  add(Op::Long, Twos(-5));
  add(Op::Long, Twos(INT32_MAX));
  add(Op::UnsignedLong, 0xFEDCBA98ull);
  for (int i = 0; i < 6; ++i) {
    const uint32_t r = random.Bits32();
    add(Op::Short, Twos(static_cast<int32_t>(r >> 16) - 32768));
    add(Op::Int, Twos(random.Int()));
    add(Op::UnsignedInt, r);
    add(Op::Char, r & 0xFF);
  }

  // Floats and doubles: every special pattern, then seeded bit patterns (any value, NaNs too).
  for (uint32_t bits : SpecialFloatBits()) add(Op::Float, bits);
  for (uint64_t bits : SpecialDoubleBits()) add(Op::Double, bits);
  for (int i = 0; i < 8; ++i) {
    add(Op::Float, random.Bits32());
    add(Op::UnsignedChar, random.Below(256)); // shifts what follows off 4-byte alignment
    add(Op::Double, random.Next());
  }

  // Back-patching: nested placeholders of every patched type, popped innermost first, with
  // other values and many cells in between.
  addPlaceholder(Op::Double, BitsOf(1.5), 0xC00921FB54442D18ull);
  addPlaceholder(Op::Int, 0, Twos(-123456789));
  addPlaceholder(Op::Bool, 0, 1);
  addText(Op::Text, "between the placeholders, longer than one cell of forty bytes");
  addPlaceholder(Op::Float, BitsOf(0.0f), 0x7FA00001u);
  addPlaceholder(Op::Char, 'a', 'Z');
  addPlaceholder(Op::UnsignedChar, 1, 0xF0);
  add(Op::Patch, 0);
  addPlaceholder(Op::Short, 7, Twos(-2));
  addPlaceholder(Op::UnsignedShort, 7, 0xBEEF);
  add(Op::Patch, 0);
  add(Op::Patch, 0);
  addPlaceholder(Op::UnsignedInt, 5, 0xDEADBEEFull);
  addPlaceholder(Op::Long, 5, Twos(-7));
  addPlaceholder(Op::UnsignedLong, 5, 0x89ABCDEFull);
  for (int i = 0; i < 8; ++i) add(Op::Patch, 0);

  // Texts, strings and a raw block that span cells.
  addText(Op::Text, "golden");
  addText(Op::Text, "");
  addText(Op::Text, "bytes \xC3\xA9\x80\xFF kept as they are");
  addText(Op::StringText, "a String's characters, no length and no terminator");
  {
    StorageEntry block;
    block.op = Op::Block;
    for (int i = 0; i < 97; ++i) block.text.push_back(static_cast<char>(random.Below(256)));
    block.text[10] = '\0'; // a block is bytes: zeros inside are kept
    entries.push_back(block);
  }
  add(Op::Padd, 0);

  // Identities: null, both signs of the time, the largest counter, seeded ones.
  auto addIdentity = [&](uint64_t time, uint64_t counter) {
    add(Op::Identity, time)->extra = counter;
  };
  addIdentity(0, 0);
  addIdentity(0x0102030405060708ull, 0xA1B2C3D4ull);
  addIdentity(Twos(-2), 7);
  addIdentity(0x7FFFFFFFFFFFFFFFull, 0xFFFFFFFFull);
  const uint64_t time = random.Next();
  addIdentity(time, random.Bits32());

  // Vectors and quaternions, at 4-aligned and unaligned offsets.
  for (int i = 0; i < 2; ++i) {
    addVector(Op::Vector2, 2);
    addVector(Op::UV, 2);
    addVector(Op::Vector3, 3);
    addVector(Op::Vector4, 4);
    addVector(Op::Quat, 4);
    add(Op::Bool, i & 1);
  }
  {
    StorageEntry special;
    special.op = Op::Vector4;
    special.floats[0] = 0x7F800001u; // a signalling NaN in a vector
    special.floats[1] = 0x80000000u;
    special.floats[2] = 0x00000001u;
    special.floats[3] = 0xFFC00000u;
    entries.push_back(special);
  }

  // Bit fields: single bits, widths 1 to 32, a width above 32 (zeros first), and completion
  // with zero bits by EndBits and by the next byte writer.
  for (int i = 0; i < 13; ++i) add(Op::Bit, random.Below(2));
  for (uint64_t count : std::initializer_list<uint64_t>{1, 5, 8, 17, 31, 32, 40, 0, 3}) {
    add(Op::Bits, random.Bits32())->extra = count;
  }
  add(Op::EndBits, 0);
  add(Op::Bits, 0x5)->extra = 3;
  add(Op::Int, 42); // completes the pending bits

  // Text writers.
  add(Op::AsciiBool, 1);
  add(Op::AsciiBool, 0);
  add(Op::AsciiChar, 200); // printed as its signed value, whatever plain char is on the host
  add(Op::AsciiChar, 'A');
  add(Op::AsciiSignedChar, Twos(-128));
  add(Op::AsciiShort, Twos(-32768));
  add(Op::AsciiInt, Twos(INT32_MIN));
  add(Op::AsciiLong, Twos(-2147483647));
  add(Op::AsciiUnsignedChar, 255);
  add(Op::AsciiUnsignedShort, 65535);
  add(Op::AsciiUnsignedInt, 4294967295ull);
  add(Op::AsciiUnsignedLong, 4294967295ull);
  for (uint32_t bits : std::initializer_list<uint32_t>{
           0x3DCCCCCDu, 0x80000000u, 0x7F7FFFFFu, 0x33D6BF95u, 0x34865E2Au, 0x7F800000u,
           0x7FC00000u, 0xFFC00000u, random.Bits32(), random.Bits32()})
    add(Op::AsciiFloat, bits);
  for (uint64_t bits : std::initializer_list<uint64_t>{
           0x3FB999999999999Aull, 0x8000000000000000ull, 0x7FEFFFFFFFFFFFFFull,
           0x3EA0C6F7A0B5ED8Dull, 0xC1D26580B487E6B7ull, 0xFFF0000000000000ull, random.Next()})
    add(Op::AsciiDouble, bits);
  addText(Op::AsciiText, "line one\nline two\n\nend");
  addText(Op::AsciiString, "a String\n");
  {
    StorageEntry format;
    format.op = Op::Formatted;
    format.text = "%d|%u|%.3f|%s\n";
    format.value = Twos(-42);
    format.extra = 4000000000u;
    format.real = -1234.56789;
    format.text2 = "text";
    entries.push_back(format);
    format.text = "%+06d %x %e [%10s]";
    format.value = 77;
    format.extra = 0xC0FFEEu;
    format.real = 6.02214076e23;
    format.text2 = "right";
    entries.push_back(format);
  }

  // Another storage's content, its pending bits completed, and a marker to search for.
  {
    StorageEntry embedded;
    embedded.op = Op::Embedded;
    embedded.value = Twos(random.Int());
    embedded.floats[0] = random.Bits32();
    embedded.text = "inner storage";
    embedded.extra = 0x5; // three bits, 101
    entries.push_back(embedded);
  }
  add(Op::UnsignedChar, 0xA5);
  addText(Op::Marker, "<<golden marker>>");
  add(Op::UnsignedInt, 0x600DF00Du);
  return entries;
}

// The value of an integer entry, from the two's complement it holds (in range for its type by
// construction). Floats are never returned by value: see SetBits.
template <class T> T TypedValue(uint64_t v) {
  static_assert(std::is_integral<T>::value, "an integer type");
  if constexpr (std::is_same<T, bool>::value) {
    return v != 0;
  } else if constexpr (std::is_same<T, char>::value) {
    return CharOf(v);
  } else if constexpr (std::is_signed<T>::value) {
    return static_cast<T>(SignedOf(v));
  } else {
    return static_cast<T>(v);
  }
}

// Calls f with the value of v as the C++ type that type names.
template <class F> void WithTyped(Op type, uint64_t v, F&& f) {
  switch (type) {
  case Op::Bool:
    f(TypedValue<bool>(v));
    break;
  case Op::Char:
    f(TypedValue<char>(v));
    break;
  case Op::SignedChar:
    f(TypedValue<signed char>(v));
    break;
  case Op::UnsignedChar:
    f(TypedValue<unsigned char>(v));
    break;
  case Op::Short:
    f(TypedValue<short>(v));
    break;
  case Op::UnsignedShort:
    f(TypedValue<unsigned short>(v));
    break;
  case Op::Int:
    f(TypedValue<int>(v));
    break;
  case Op::UnsignedInt:
    f(TypedValue<unsigned int>(v));
    break;
  case Op::Long:
    f(TypedValue<long>(v));
    break;
  case Op::UnsignedLong:
    f(TypedValue<unsigned long>(v));
    break;
  case Op::Float: {
    float value;
    SetBits(value, static_cast<uint32_t>(v));
    f(value);
    break;
  }
  case Op::Double: {
    double value;
    SetBits(value, v);
    f(value);
    break;
  }
  default:
    break;
  }
}

template <class T> T FloatsOf(const StorageEntry& e) {
  T value;
  std::memcpy(&value, e.floats, sizeof value);
  return value;
}

// The value type of a text writer entry.
inline Op AsciiType(Op op) {
  switch (op) {
  case Op::AsciiChar:
    return Op::Char;
  case Op::AsciiSignedChar:
    return Op::SignedChar;
  case Op::AsciiShort:
    return Op::Short;
  case Op::AsciiInt:
    return Op::Int;
  case Op::AsciiLong:
    return Op::Long;
  case Op::AsciiUnsignedChar:
    return Op::UnsignedChar;
  case Op::AsciiUnsignedShort:
    return Op::UnsignedShort;
  case Op::AsciiUnsignedInt:
    return Op::UnsignedInt;
  case Op::AsciiUnsignedLong:
    return Op::UnsignedLong;
  case Op::AsciiFloat:
    return Op::Float;
  case Op::AsciiDouble:
    return Op::Double;
  default:
    return Op::Bool;
  }
}

// The text forms are separated by a zero byte.
inline void EndText(VornCore::CIOStorage& s) { s.Store(static_cast<unsigned char>(0)); }

// Writes the entries into s; false when the storage refused a push.
inline bool WriteStorage(VornCore::CIOStorage& s, const std::vector<StorageEntry>& entries) {
  using VornCore::CIOStorage;
  std::vector<const StorageEntry*> placeholders;
  for (const StorageEntry& e : entries) {
    switch (e.op) {
    case Op::Bool:
    case Op::Char:
    case Op::SignedChar:
    case Op::UnsignedChar:
    case Op::Short:
    case Op::UnsignedShort:
    case Op::Int:
    case Op::UnsignedInt:
    case Op::Long:
    case Op::UnsignedLong:
    case Op::Float:
    case Op::Double:
      WithTyped(e.op, e.value, [&s](auto v) { s.Store(v); });
      break;
    case Op::Text:
      s.Store(e.text.c_str());
      EndText(s);
      break;
    case Op::StringText:
      s.Store(VornCore::String(e.text.c_str()));
      EndText(s);
      break;
    case Op::Identity: {
      VornCore::UniqueID id;
      id.Set(SignedOf(e.value), static_cast<uint32_t>(e.extra));
      s.Store(id);
      break;
    }
    case Op::Vector2:
      s.Store(FloatsOf<VornCore::CVector2>(e));
      break;
    case Op::UV:
      s.Store(FloatsOf<VornCore::CUV>(e));
      break;
    case Op::Vector3:
      s.Store(FloatsOf<VornCore::CVector3>(e));
      break;
    case Op::Vector4:
      s.Store(FloatsOf<VornCore::CVector4>(e));
      break;
    case Op::Quat:
      s.Store(FloatsOf<VornCore::CQuat>(e));
      break;
    case Op::Block:
      s.Store(e.text.data(), static_cast<unsigned int>(e.text.size()));
      break;
    case Op::Bit:
      s.StoreBit(e.value != 0);
      break;
    case Op::Bits:
      s.StoreBits(static_cast<uint32_t>(e.value), static_cast<unsigned int>(e.extra));
      break;
    case Op::EndBits:
      s.EndBits();
      break;
    case Op::AsciiBool:
      s.StoreASCII(e.value != 0);
      break;
    case Op::AsciiChar:
    case Op::AsciiSignedChar:
    case Op::AsciiShort:
    case Op::AsciiInt:
    case Op::AsciiLong:
    case Op::AsciiUnsignedChar:
    case Op::AsciiUnsignedShort:
    case Op::AsciiUnsignedInt:
    case Op::AsciiUnsignedLong:
    case Op::AsciiFloat:
    case Op::AsciiDouble:
      WithTyped(AsciiType(e.op), e.value, [&s](auto v) { s.StoreASCII(v); });
      break;
    case Op::AsciiText:
      s.StoreASCII(e.text.c_str());
      break;
    case Op::AsciiString:
      s.StoreASCII(VornCore::String(e.text.c_str()));
      break;
    case Op::Formatted:
      s.StoreASCII(e.text.c_str(), TypedValue<int>(e.value), static_cast<unsigned int>(e.extra),
                   e.real, e.text2.c_str());
      break;
    case Op::Placeholder:
      WithTyped(e.type, e.extra, [&s](auto v) { s.Store(v); });
      if (!s.PushAddress()) return false;
      placeholders.push_back(&e);
      break;
    case Op::Patch:
      if (placeholders.empty()) return false;
      WithTyped(placeholders.back()->type, placeholders.back()->value,
                [&s](auto v) { s.PopAddressAndStore(v); });
      placeholders.pop_back();
      break;
    case Op::Padd:
      s.Padd();
      break;
    case Op::Embedded: {
      CIOStorage inner(16);
      float f;
      SetBits(f, e.floats[0]);
      inner.Store(TypedValue<int>(e.value)).Store(f).Store(e.text.c_str());
      EndText(inner);
      inner.StoreBits(static_cast<unsigned int>(e.extra), 3);
      s.Store(&inner);
      break;
    }
    case Op::Marker:
      s.Store(e.text.c_str());
      break;
    }
    if (e.op >= Op::AsciiBool && e.op <= Op::Formatted) EndText(s);
  }
  return placeholders.empty();
}

// ---------------------------------------------------------------------------------------------
// The compressed block: text-like bytes of a small alphabet, a repeated phrase and incompressible
// bytes, so that the deflate stream holds literals, matches and long runs.

inline std::vector<unsigned char> CompressionSource() {
  Seeded random(2);
  std::vector<unsigned char> bytes;
  const char alphabet[] = "aeiou nrst\nlmdk.";
  for (int i = 0; i < 3000; ++i)
    bytes.push_back(static_cast<unsigned char>(alphabet[random.Below(16)]));
  const std::string phrase = "the same bytes on every host; ";
  for (int i = 0; i < 60; ++i) bytes.insert(bytes.end(), phrase.begin(), phrase.end());
  for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<unsigned char>(random.Below(256)));
  return bytes;
}

// ---------------------------------------------------------------------------------------------
// The model: a header, records in every list A to K, material tracks in list L.

struct ModelContent {
  VornPCB::PCBHeader header;
  std::vector<VornPCB::PCBItem> items[VornPCB::kPCBItemListCount];
  std::vector<VornPCB::PCBAnimMAT> anims;
};

inline std::vector<uint8_t> SeededBytes(Seeded& random, uint32_t count) {
  std::vector<uint8_t> bytes;
  for (uint32_t i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(random.Below(256)));
  return bytes;
}

// A key whose fields are set from bit patterns, never passed around as float values.
inline VornCore::KeyFloat KeyOfBits(int32_t time, const uint32_t (&bits)[8]) {
  VornCore::KeyFloat key;
  key.time = time;
  std::memcpy(&key.value, &bits[0], 4);
  std::memcpy(key.params, &bits[1], 20);
  std::memcpy(&key.inTangent, &bits[6], 4);
  std::memcpy(&key.outTangent, &bits[7], 4);
  return key;
}

inline ModelContent GoldenModel() {
  Seeded random(3);
  ModelContent model;
  model.header.name = "golden model";
  model.header.payload = SeededBytes(random, 37);
  for (int l = 0; l < VornPCB::kPCBItemListCount; ++l) {
    const int count = 1 + l % 3;
    for (int i = 0; i < count; ++i) {
      VornPCB::PCBItem item;
      std::string name(1, static_cast<char>('A' + l));
      name += "-record-" + std::to_string(i);
      item.name = name.c_str();
      item.payload = SeededBytes(random, random.Below(41));
      model.items[l].push_back(item);
    }
  }
  model.items[VornPCB::PCB_LIST_K].push_back(VornPCB::PCBItem()); // no name, no payload
  model.items[VornPCB::PCB_LIST_C].back().name = "bytes \xC3\xA9\x80\xFF";

  VornPCB::PCBAnimMAT empty;
  empty.name = "no keys";
  model.anims.push_back(empty);
  const std::vector<uint32_t> specials = SpecialFloatBits();
  for (int t = 0; t < 2; ++t) {
    VornPCB::PCBAnimMAT anim;
    anim.name = t == 0 ? "material.opacity" : "material.glow";
    const int keys = t == 0 ? 1 : 4;
    for (int k = 0; k < keys; ++k) {
      uint32_t bits[8];
      for (uint32_t& b : bits) b = random.Bits32();
      if (t == 1) {
        // Every special pattern lands in some key field.
        for (int f = 0; f < 8; ++f)
          bits[f] =
              specials[(static_cast<size_t>(k) * 8 + static_cast<size_t>(f)) % specials.size()];
      }
      anim.keys.push_back(KeyOfBits(k == 0 ? INT32_MIN : random.Int(), bits));
    }
    model.anims.push_back(anim);
  }
  return model;
}

inline void FillWriter(VornPCB::PCBWriter& writer, const ModelContent& model) {
  writer.SetHeader(model.header);
  for (int l = 0; l < VornPCB::kPCBItemListCount; ++l)
    for (const VornPCB::PCBItem& item : model.items[l])
      writer.AddItem(static_cast<VornPCB::PCB_LIST>(l), item);
  for (const VornPCB::PCBAnimMAT& anim : model.anims) writer.AddAnimMAT(anim);
}

// ---------------------------------------------------------------------------------------------
// The math hashes: FNV-1a 64 over the little-endian bytes of every result, one hash per group of
// operations, so that a difference points at the operations that made it.

class Hash {
public:
  void Bytes(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) {
      m_hash ^= (v >> (8 * i)) & 0xFF;
      m_hash *= 0x100000001B3ull;
    }
  }
  // Any NaN counts as one: the sign and payload of a NaN made by an invalid operation are the
  // processor's choice (x86 makes a negative one, ARM and s390x a positive one), not the library's.
  void Add(float f) {
    const uint32_t bits = f != f ? 0x7FC00000u : BitsOf(f);
    Bytes(bits, 4);
    ++m_count;
  }
  void Add(int32_t v) {
    Bytes(static_cast<uint32_t>(v), 4);
    ++m_count;
  }
  void Add(bool b) {
    Bytes(b ? 1 : 0, 1);
    ++m_count;
  }
  void Add(const VornCore::CVector2& v) {
    Add(v.x);
    Add(v.y);
  }
  void Add(const VornCore::CUV& v) {
    Add(v.u);
    Add(v.v);
  }
  void Add(const VornCore::CVector3& v) {
    Add(v.x);
    Add(v.y);
    Add(v.z);
  }
  void Add(const VornCore::CVector4& v) {
    Add(v.x);
    Add(v.y);
    Add(v.z);
    Add(v.w);
  }
  void Add(const VornCore::CQuat& q) { Add(VornCore::CVector4(q.x, q.y, q.z, q.w)); }
  void Add(const VornCore::CVector2i& v) {
    Add(v.x);
    Add(v.y);
  }
  void Add(const VornCore::CVector3i& v) {
    Add(v.x);
    Add(v.y);
    Add(v.z);
  }
  void Add(const VornCore::CVector4i& v) {
    Add(VornCore::CVector3i(v));
    Add(v.w);
  }
  void Add(const VornCore::CMatrix4& m) {
    for (float e : m.m) Add(e);
  }
  void Add(const VornCore::CPlane& p) {
    Add(p.normal);
    Add(p.d);
  }

  uint64_t Value() const { return m_hash; }
  uint64_t Count() const { return m_count; }

private:
  uint64_t m_hash = 0xCBF29CE484222325ull;
  uint64_t m_count = 0;
};

struct MathGroup {
  std::string name;
  uint64_t count;
  uint64_t hash;
};

namespace math {

using namespace VornCore;

constexpr int kRounds = 256;
constexpr float kTwoPi = 6.28318548f;

inline void Vectors2(Hash& h, Seeded& r) {
  for (int i = 0; i < kRounds; ++i) {
    // Tiny vectors test the normalisation threshold.
    CVector2 a = r.Vector2(i % 8 == 0 ? 1e-6f : 100.0f);
    const CVector2 b = r.Vector2(100);
    h.Add(a.Length());
    h.Add(a.SqLength());
    CVector2 n = a;
    h.Add(n.Normalize());
    CVector2 c = a;
    h.Add(c += b);
    h.Add(c -= a);
    h.Add(c *= r.Uniform(-4, 4));
    h.Add(a == b);
    h.Add(a == a);
    h.Add(CVector2(CUV(a.y, a.x)));
  }
}

inline void Vectors3(Hash& h, Seeded& r) {
  for (int i = 0; i < kRounds; ++i) {
    const float scale = i % 8 == 0 ? 4e-7f : 100.0f;
    const CVector3 a = r.Vector3(-scale, scale);
    const CVector3 b = r.Vector3(-100, 100);
    h.Add(a.Length());
    h.Add(a.SqLength());
    CVector3 n = a;
    h.Add(n.Normalize());
    CVector3 c = a;
    h.Add(c += b);
    h.Add(c -= a);
    h.Add(c *= r.Uniform(-4, 4));
    h.Add(a == b);
    CVector3 p = b;
    h.Add(p *= r.Matrix(-10, 10));
    h.Add(CVector3(CVector4(a.x, a.y, a.z, r.Uniform(-1, 1))));
  }
}

inline void Vectors4(Hash& h, Seeded& r) {
  for (int i = 0; i < kRounds; ++i) {
    const CVector4 a = r.Vector4(i % 8 == 0 ? 3e-7f : 100.0f);
    const CVector4 b = r.Vector4(100);
    h.Add(a.Length());
    h.Add(a.SqLength());
    CVector4 n = a;
    h.Add(n.Normalize());
    CVector4 c = a;
    h.Add(c += b);
    h.Add(c -= a);
    h.Add(c *= r.Uniform(-4, 4));
    h.Add(a == b);
    CVector4 p = b;
    h.Add(p *= r.Matrix(-10, 10));
    for (int k = -1; k <= 4; ++k) {
      h.Add(b[k]);
      h.Add(b(k));
    }
    CVector4 direction;
    direction = r.Vector3(-1, 1);
    h.Add(direction);
  }
}

inline void IntegerVectors(Hash& h, Seeded& r) {
  const int32_t edges[] = {INT32_MIN, INT32_MAX, -1, 0, 46341};
  for (int i = 0; i < kRounds; ++i) {
    const int32_t x = i < 5 ? edges[i] : r.Int();
    const int32_t y = r.Int();
    const int32_t z = r.Int();
    const int32_t w = r.Int();
    CVector2i a(x, y);
    CVector3i b(x, y, z);
    CVector4i c(x, y, z, w);
    h.Add(a.Length());
    h.Add(b.Length());
    h.Add(c.Length());
    h.Add(CVector2i(static_cast<int32_t>(r.Below(2001)) - 1000, 7).Length());
    h.Add(a += CVector2i(w, z));
    h.Add(a -= CVector2i(y, x));
    h.Add(a *= z);
    h.Add(b += CVector3i(w, z, y));
    h.Add(b -= CVector3i(z, x, w));
    h.Add(b *= w);
    h.Add(c += CVector4i(w, z, y, x));
    h.Add(c -= CVector4i(y, w, x, z));
    h.Add(c *= x);
    h.Add(a == a);
    h.Add(b == CVector3i(c));
    h.Add(c == c);
    for (int k = -1; k <= 4; ++k) h.Add(c[k]);
  }
}

inline void TextureCoordinates(Hash& h, Seeded& r) {
  for (int i = 0; i < kRounds; ++i) {
    const CVector2 a2 = r.Vector2(2);
    const CVector2 b2 = r.Vector2(2);
    CUV a(a2.x, a2.y);
    const CUV b(b2.x, b2.y);
    h.Add(a += b);
    h.Add(a -= CUV(b.v, b.u));
    h.Add(a *= r.Uniform(-3, 3));
    h.Add(a == b);
    CUV c;
    c = r.Vector3(-1, 1);
    h.Add(c);
    c = r.Vector4(1);
    h.Add(c);
  }
}

// Angles in radians over a few turns, and a few far outside them.
inline float Radians(Seeded& r, int i) {
  return i % 16 == 0 ? r.Uniform(-1000, 1000) : r.Uniform(-kTwoPi, kTwoPi);
}

inline CVector3 RadianAngles(Seeded& r, int i) {
  const float x = Radians(r, i);
  const float y = Radians(r, i);
  return CVector3(x, y, Radians(r, i));
}

inline void Rotations(Hash& h, Seeded& r) {
  for (int i = 0; i < kRounds; ++i) {
    const CVector3 a = RadianAngles(r, i);
    CMatrix4 m;
    m.RotateXMatrix(a.x);
    h.Add(m);
    m.RotateYMatrix(a.y);
    h.Add(m);
    m.RotateZMatrix(a.z);
    h.Add(m);
    h.Add(MyRotateXMatrix(a.z));
    h.Add(MyRotateYMatrix(a.x));
    h.Add(MyRotateZMatrix(a.y));
    m.RotateYXZMatrix(a.x, a.y, a.z);
    h.Add(m);
    m.RotateYXZMatrix(CVector3(a.z, a.x, a.y));
    h.Add(m);
    h.Add(RotateYXZMatrix(CVector3(a.y, a.z, a.x)));
    m.RotateZXYMatrix(a.x, a.y, a.z);
    h.Add(m);
  }
}

inline void Projections(Hash& h, Seeded& r) {
  for (int i = 0; i < kRounds; ++i) {
    const float fov = r.Uniform(1, 179);
    const float aspect = r.Uniform(0.5f, 3);
    const float zNear = r.Uniform(0.01f, 10);
    const float zFar = zNear + r.Uniform(1, 1000);
    CMatrix4 m;
    m.PerpectiveMatrix(fov, aspect, zNear, zFar);
    h.Add(m);
    h.Add(PerpectiveMatrix(r.Uniform(1, 179), aspect, zNear, zFar));
    const float left = r.Uniform(-100, 0);
    const float right = r.Uniform(1, 100);
    const float bottom = r.Uniform(-100, 0);
    const float top = r.Uniform(1, 100);
    m.OrthoMatrix(left, right, bottom, top, zNear, zFar);
    h.Add(m);
    h.Add(OrthoMatrix(bottom, top, left, right, -zNear, zFar));
  }
}

inline void Builders(Hash& h, Seeded& r) {
  h.Add(IdentityMatrix());
  h.Add(ZeroMatrix());
  for (int i = 0; i < kRounds; ++i) {
    const CVector3 v = r.Vector3(-50, 50);
    const CMatrix4 m = r.Matrix(-10, 10);
    h.Add(ScaleMatrix(v.x, v.y, v.z));
    h.Add(ScaleMatrix(v));
    h.Add(ScaleMatrix(v.z));
    CMatrix4 t = m;
    t.ScaleMatrix(v.y);
    h.Add(t);
    t.ScaleMatrix(v.z, v.x, v.y);
    h.Add(t);
    t.TranslateMatrix(v.x, v.y, v.z);
    h.Add(t);
    t = m;
    t.SetTrans(v);
    h.Add(t);
    h.Add(t.GetTrans());
    t.SetTrans(v.z, v.y, v.x);
    h.Add(t);
    for (int k = -1; k <= 4; ++k) {
      h.Add(m.GetLine(k));
      h.Add(m.GetColumn(k));
    }
    h.Add(m.GetRotationMatx());
    h.Add(m(1, 2));
    h.Add(m.Get(3, 0));
    h.Add(m == m);
    h.Add(m == t);
    t.IdentityMatrix();
    h.Add(t);
    t.ZeroMatrix();
    h.Add(t);
  }
}

inline void Arithmetic(Hash& h, Seeded& r) {
  for (int i = 0; i < kRounds; ++i) {
    const CMatrix4 a = r.Matrix(-10, 10);
    const CMatrix4 b = r.Matrix(-10, 10);
    h.Add(MatrixMult(a, b));
    CMatrix4 out;
    MatrixMult(a, b, out);
    h.Add(out);
    MatrixMult(out, a, out); // out as the first operand
    h.Add(out);
    MatrixMult(b, out, out); // and as the second
    h.Add(out);
    CMatrix4 c = a;
    h.Add(c *= b);
    h.Add(c *= r.Uniform(-3, 3));
    h.Add(c += b);
    h.Add(c -= a);
    c.Transpose();
    h.Add(c);
    h.Add(a.Determinant());
    const CVector4 v = r.Vector4(10);
    CVector4 o;
    VectorMult(a, v, o);
    h.Add(o);
    VectorMult(b, o, o); // out as the vector
    h.Add(o);
  }
}

inline void Inverses(Hash& h, Seeded& r) {
  for (int i = 0; i < kRounds; ++i) {
    CMatrix4 m = r.Matrix(-10, 10);
    if (i % 8 == 0) {
      // Singular: row 2 repeats row 0, so the inverse is made of infinities and NaNs.
      for (int c = 0; c < 4; ++c) m(2, c) = m(0, c);
    } else if (i % 8 == 1) {
      const CMatrix4 turn = MyRotateYMatrix(Radians(r, i));
      m = MatrixMult(turn, ScaleMatrix(r.Vector3(0.1f, 10)));
    }
    h.Add(m.Determinant());
    h.Add(m.Inverse());
    h.Add(m);
  }
}

// Rotations from Euler angles in degrees, with the awkward cases mixed in: half turns (negative
// trace), the poles of the extractors and their neighbourhood.
inline CMatrix4 AwkwardRotation(Seeded& r, int i) {
  static const float kAngles[] = {90, -90, 89.9f, -89.9f, 89.75f, 180, -180, 0};
  CVector3 degrees = r.Vector3(-180, 180);
  if (i % 4 == 1) {
    degrees.x = kAngles[r.Below(8)];
  } else if (i % 4 == 2) {
    degrees.y = 180;
    degrees.z = kAngles[r.Below(8)];
  }
  const float k = 0.01745329238474369f;
  return RotateYXZMatrix(CVector3(degrees.x * k, degrees.y * k, degrees.z * k));
}

inline void MatrixToQuaternion(Hash& h, Seeded& r) {
  for (int i = 0; i < kRounds; ++i) {
    const CMatrix4 m = AwkwardRotation(r, i);
    h.Add(m.GetQuat());
    h.Add(MatrixMult(m, ScaleMatrix(r.Uniform(0.5f, 2))).GetQuat());
    h.Add(r.Matrix(-1, 1).GetQuat()); // no rotation at all: any branch, or zero
  }
  h.Add(ZeroMatrix().GetQuat());
}

inline void EulerAngles(Hash& h, Seeded& r) {
  for (int i = 0; i < kRounds; ++i) {
    const CMatrix4 m = AwkwardRotation(r, i);
    h.Add(m.GetAnglesYXZ());
    h.Add(m.GetAnglesZXY());
    const CVector3 a = RadianAngles(r, i);
    CMatrix4 z;
    z.RotateZXYMatrix(a.x, a.y, a.z);
    h.Add(z.GetAnglesZXY());
    h.Add(z.GetAnglesYXZ());
  }
  CMatrix4 flat;
  flat(0, 2) = flat(1, 2) = flat(2, 2) = 0; // a zero third column
  h.Add(flat.GetAnglesYXZ());
  h.Add(flat.GetAnglesZXY());
}

inline void Quaternions(Hash& h, Seeded& r) {
  for (int i = 0; i < kRounds; ++i) {
    const CQuat q = AngToQuat(r.Vector3(-360, 360));
    h.Add(q);
    h.Add(q.GetMatrix());
    h.Add(q.GetAnglesYXZ());
    h.Add(q.GetAnglesZXY());
    CQuat u = r.Quat(2);
    h.Add(u.GetMatrix()); // normalised implicitly
    h.Add(u += q);
    h.Add(u -= CQuat(q.w, q.z, q.y, q.x));
    h.Add(u *= r.Uniform(-2, 2));
    h.Add(u == q);
    h.Add(q == q);
  }
}

inline void Slerps(Hash& h, Seeded& r) {
  for (int i = 0; i < kRounds; ++i) {
    const CQuat a = AngToQuat(r.Vector3(-180, 180));
    CQuat b = AngToQuat(r.Vector3(-180, 180));
    if (i % 4 == 1) b = CQuat(a.x + 1e-3f, a.y, a.z - 1e-3f, a.w); // nearly equal: a line
    if (i % 4 == 2) b = CQuat(-b.x, -b.y, -b.z, -b.w);             // the other sign
    const float t = i % 8 == 3 ? r.Uniform(-0.5f, 1.5f) : r.Unit();
    h.Add(quatSlerp(a, b, t));
    h.Add(quatSlerp(b, a, t));
    h.Add(quatSlerp(a, b, 0));
    h.Add(quatSlerp(a, b, 1));
  }
}

inline void AddTransform(Hash& h, CPRS& p) {
  h.Add(p.pos);
  h.Add(p.ang);
  h.Add(p.scale);
  h.Add(p.dirty);
  h.Add(p.matrix);
  h.Add(p.rotMatrix);
  h.Add(static_cast<int32_t>(p.GetHandSide()));
}

inline void Transforms(Hash& h, Seeded& r) {
  for (int i = 0; i < kRounds; ++i) {
    CPRS p;
    AddTransform(h, p);
    p.SetPos(r.Vector3(-100, 100));
    const CVector3 angles = r.Vector3(-360, 360);
    p.SetAng(angles.x, angles.y, angles.z);
    if (i % 2 == 0)
      p.SetScale(r.Vector3(-3, 3));
    else
      p.SetScale(r.Uniform(0.1f, 3));
    h.Add(p.GetMatrix());
    h.Add(p.GetRotMatrix());
    AddTransform(h, p);
    p.AddPos(r.Vector3(-1, 1));
    p.AddPos(1, -2, 3);
    p.AddAng(r.Vector3(-10, 10));
    p.AddAng(0.5f, 0.25f, -0.125f);
    p.AddScale(r.Vector3(-0.5f, 0.5f));
    p.AddScale(0.25f, 0, -0.25f);
    p.AddScale(r.Uniform(-0.1f, 0.1f));
    p.CreateMatrix();
    AddTransform(h, p);
    p.MoveInSelfAxis(r.Vector3(-5, 5));
    AddTransform(h, p);
    p.RotateInSelfAxis(r.Vector3(-45, 45));
    AddTransform(h, p);
    p.SetAng(CVector3(90, r.Uniform(-180, 180), 0)); // a pole for the self-axis turn
    p.RotateInSelfAxis(CVector3(0, 0, r.Uniform(-30, 30)));
    p.SetPos(2, 3, 4);
    p.SetScale(CVector3(1, -1, 0));
    p.GetMatrix();
    AddTransform(h, p);
  }
}

inline void Planes(Hash& h, Seeded& r) {
  for (int i = 0; i < kRounds; ++i) {
    const CVector3 p0 = r.Vector3(-10, 10);
    const CVector3 p1 = r.Vector3(-10, 10);
    CVector3 p2 = r.Vector3(-10, 10);
    if (i % 16 == 0) p2 = CVector3(2 * p1.x - p0.x, 2 * p1.y - p0.y, 2 * p1.z - p0.z); // collinear
    h.Add(ConstructNormal(p0, p1, p2));
    const CPlane plane(p0, p1, p2);
    h.Add(plane);
    const CVector3 n = r.Vector3(-1, 1);
    const CPlane given(n, r.Uniform(-5, 5));
    h.Add(given);
    h.Add(CPlane(1, 2, 3, 4));
    const CVector3 q = r.Vector3(-20, 20);
    h.Add(plane.DistanceFromPoint(q));
    h.Add(given.DistanceFromPoint(q));
    const CVector3 origin = r.Vector3(-20, 20);
    const CRay ray(origin, r.Vector3(-40, 40));
    h.Add(plane.Intersect(ray));
    h.Add(plane.GetIntersection(ray));
    h.Add(plane.GetMatrixMirror());
    h.Add(given.GetMatrixMirror());
  }
}

inline void Rays(Hash& h, Seeded& r) {
  for (int i = 0; i < kRounds; ++i) {
    CVector3 v0 = r.Vector3(-10, 10);
    CVector3 v1 = r.Vector3(-10, 10);
    CVector3 v2 = r.Vector3(-10, 10);
    const CVector3 origin = r.Vector3(-30, 30);
    // Aimed at a point of the triangle's plane near the triangle, so that many rays hit.
    const float u = r.Uniform(-0.2f, 0.8f);
    const float w = r.Uniform(-0.2f, 0.8f);
    const float reach = r.Uniform(0.5f, 2);
    CVector3 target(v0.x + u * (v1.x - v0.x) + w * (v2.x - v0.x),
                    v0.y + u * (v1.y - v0.y) + w * (v2.y - v0.y),
                    v0.z + u * (v1.z - v0.z) + w * (v2.z - v0.z));
    const CRay ray(origin, CVector3((target.x - origin.x) * reach, (target.y - origin.y) * reach,
                                    (target.z - origin.z) * reach));
    h.Add(ray.GetEnd());
    h.Add(ray.GetLength());
    for (int face = 0; face < 2; ++face) {
      float t = -7, bu = -7, bv = -7;
      h.Add(ray.IntersectTriangle(v0, v1, v2, &t, &bu, &bv));
      h.Add(t);
      h.Add(bu);
      h.Add(bv);
      std::swap(v1, v2); // the other face
    }
    h.Add(ray.IntersectTriangle(v0, v1, v2, nullptr, nullptr, nullptr));
  }
}

inline void Frustums(Hash& h, Seeded& r) {
  for (int i = 0; i < kRounds / 4; ++i) {
    CFrustum f;
    const float angle = r.Uniform(1, 89);
    const float aspect = r.Uniform(0.5f, 2.5f);
    const float zNear = r.Uniform(0.1f, 5);
    f.Generate(angle, aspect, zNear, zNear + r.Uniform(10, 500));
    for (const CPlane& p : f.planes) h.Add(p);
    for (int k = 0; k < 16; ++k) {
      CVector3 p = r.Vector3(-100, 100);
      p.z = r.Uniform(-600, 10);
      h.Add(f.IsVisiblePoint(p));
      CMatrix4 place = RotateYXZMatrix(r.Vector3(-3, 3));
      place.SetTrans(p);
      const CVector3 a = r.Vector3(-20, 0);
      const CVector3 b = r.Vector3(0, 20);
      h.Add(f.IsVisibleOBB(place, a, b));
    }
  }
}

inline void Keys(Hash& h, Seeded& r) {
  const float nan = FloatOf(0x7FC00000u);
  for (int i = 0; i < kRounds / 4; ++i) {
    KeyFloat f;
    f.time = r.Int();
    f.value = r.Uniform(-1, 1);
    f.inTangent = r.Uniform(-1, 1);
    for (float& p : f.params) p = r.Uniform(-1, 1);
    KeyFloat g = f;
    h.Add(f == g);
    g.params[r.Below(5)] = nan;
    h.Add(g == g);
    h.Add(f == g);
    KeyFloat zero = f;
    zero.outTangent = -0.0f; // -0 equals 0
    h.Add(f == zero);
    KeyVector3 v3;
    v3.value = r.Vector3(-1, 1);
    v3.inTangent = r.Vector3(-1, 1);
    KeyVector3 w3 = v3;
    h.Add(v3 == w3);
    w3.outTangent.z = 1;
    h.Add(v3 == w3);
    KeyVector4 v4;
    v4.value = r.Vector4(1);
    KeyVector4 w4 = v4;
    h.Add(v4 == w4);
    w4.time = 1;
    h.Add(v4 == w4);
    KeyQuat q;
    q.value = CQuat(0, 0, 0, 1);
    KeyQuat turned = q;
    turned.value.w = -1;
    h.Add(q == turned);
    h.Add(q == q);
    KeyScale s;
    s.orientation = CQuat(0, 0, 0, 1);
    s.value = r.Vector3(0, 2);
    KeyScale t = s;
    h.Add(s == t);
    t.params[4] = 1e-30f;
    h.Add(s == t);
    Array<KeyFloat> keys;
    keys.Add(f).Add(g);
    h.Add(static_cast<int32_t>(keys.Find(zero)));
    h.Add(static_cast<int32_t>(keys.Find(g))); // holds a NaN: never found
  }
}

} // namespace math

// The groups in their fixed order, each from its own seed so that one group's inputs do not
// depend on the others.
inline std::vector<MathGroup> MathHashes() {
  struct Entry {
    const char* name;
    void (*run)(Hash&, Seeded&);
  };
  static const Entry kGroups[] = {
      {"vector2", math::Vectors2},
      {"vector3", math::Vectors3},
      {"vector4", math::Vectors4},
      {"vector.int", math::IntegerVectors},
      {"uv", math::TextureCoordinates},
      {"matrix.rotations", math::Rotations},
      {"matrix.projections", math::Projections},
      {"matrix.builders", math::Builders},
      {"matrix.arithmetic", math::Arithmetic},
      {"matrix.inverse", math::Inverses},
      {"matrix.quaternion", math::MatrixToQuaternion},
      {"matrix.euler", math::EulerAngles},
      {"quaternion", math::Quaternions},
      {"quaternion.slerp", math::Slerps},
      {"prs", math::Transforms},
      {"plane", math::Planes},
      {"ray", math::Rays},
      {"frustum", math::Frustums},
      {"keys", math::Keys},
  };
  std::vector<MathGroup> groups;
  uint64_t seed = 100;
  for (const Entry& g : kGroups) {
    Hash h;
    Seeded random(seed++);
    g.run(h, random);
    groups.push_back({g.name, h.Count(), h.Value()});
  }
  return groups;
}

// The text of the math file: one line per group, "name count hash".
inline std::string MathFileText(const std::vector<MathGroup>& groups) {
  std::string text;
  for (const MathGroup& g : groups) {
    char line[128];
    std::snprintf(line, sizeof line, "%s %llu %016llx\n", g.name.c_str(),
                  static_cast<unsigned long long>(g.count),
                  static_cast<unsigned long long>(g.hash));
    text += line;
  }
  return text;
}

} // namespace VornGolden
