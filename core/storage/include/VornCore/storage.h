// CIOStorage: the serialisation buffer. Values are appended in binary or text form and read back
// in the same order; the content can be loaded from a file or a memory block, collapsed into one
// contiguous block (for the compressor, say) and written to a file.
//
// Memory is a chain of cells. A cell's buffer is allocated once and never moved or resized; when
// the last cell is full a new one twice as large is chained after it. Because bytes never move, a
// pointer into a storage (a pushed address, a reference returned by a reader) stays valid until
// the content is discarded (Clean, LoadFile, LoadBuffer, assignment, destruction).
//
// The byte format is the same on every host, with no type tags, alignment or framing:
// - integers little-endian; bool and the char types 1 byte, short 2, int and long 4, long long 8
//   (each with its unsigned form), so 32-bit and 64-bit hosts store the same bytes for the same
//   C++ type; GetLong sign-extends. Where long has 64 bits, a long or unsigned long that 4 bytes
//   cannot hold is cut to its low 32 bits and reported (HasTruncatedLong, one warning in the log).
//   The fixed-width and size typedefs name different types on different hosts, so the bytes they
//   store differ ("cut": cut to 32 bits and reported when the value needs more):
//
//     typedef                LP64 Linux (x86-64,   ILP32 (i686 Linux,    LLP64 (64-bit Windows)
//                            aarch64, s390x)       32-bit Windows)
//     int32_t, uint32_t      4 (int)               4 (int)               4 (int)
//     int64_t, uint64_t      4 (long: cut)         8 (long long)         8 (long long)
//     size_t                 4 (long: cut)         4 (int)               8 (long long)
//     ptrdiff_t, intptr_t    4 (long: cut)         4 (int)               8 (long long)
//
//   So store a 64-bit value as a long long, static_cast<long long>(v), and read it with
//   GetLongLong (two uint32_t halves, low half first, are the same 8 bytes); a size as the
//   unsigned int or unsigned long long that the format has room for;
// - float as an IEEE single (4 bytes), double as an IEEE double (8 bytes);
// - vectors, texture coordinates and quaternions as their floats in member order;
// - a UniqueID as a 24-byte record: creation time (signed 64-bit) at offset 8, counter (unsigned
//   32-bit) at offset 16, the other bytes zero when written and ignored when read;
// - texts as their characters alone, with no length and no terminating zero;
// - bit fields packed most significant bit first, a partial byte completed with zero bits.
// A typed value is always written whole into one cell; texts and raw blocks may run on into the
// next one. Every byte-level writer first completes pending bits, so values start on a byte.
//
// A storage holds at most 4294967295 bytes, the most its 32-bit sizes can say: its cells never
// hold more in all (the last one is made smaller to stay within that), and a writer whose value,
// text or block no longer fits stores nothing of it.
//
// Writing appends at the cursor (the used size of the last cell); reading takes bytes at the same
// cursor and moves it on. Readers and Reset only ever see the last cell, so reading is meant for
// single-cell storages: loaded ones, copies (a copy is collapsed into one cell) or a LoadBuffer of
// a collapsed block.
//
// Reading outside input: a reader never leaves the current cell's buffer. A value that does not
// fit before the buffer's end reads as zero (the in-place readers return a reference to a zero
// value) and leaves the cursor at the buffer's end. GetString stops at the buffer's end when no
// zero byte comes first; every buffer carries one extra zero byte after its end, so the text it
// returns is always zero-terminated. Each of these sets the overrun flag (HasOverrun), which stays
// set until Reset, Clean, LoadFile, LoadBuffer or an assignment, so that a truncated input is
// detected once, after all its values were read.
//
// In-place readers return references that stay valid until the content is discarded. Values are
// packed without alignment, and a reference to a misaligned CVector3 would be undefined, so a
// value whose bytes lie 4-aligned is returned where it lies in the cell; one at any other offset is
// copied into an aligned side copy of its cell and returned there (such a copy does not follow a
// later PopAddressAndStore over its bytes; on a big-endian host every float value goes there, since
// the stored bytes are not the host's own images). Values that do not overlap in the cell never
// share a place in the side copy, so references to several values read in a row are all valid at
// once. A UniqueID has a virtual destructor and cannot live in the cell: GetUniqueID returns a
// UniqueID held by the storage, one per record offset, carrying the record's time and counter.
//
// Back-patching: PushAddress remembers where the most recent value starts, and PopAddressAndStore
// writes over it later, innermost first. A patch never runs past the end of the cell it lands in.
//
// Discarding the content also drops bits still pending from StoreBit and a byte half read by
// GetBit. Cell buffers (and the side copies of the readers) come from malloc/calloc, not from
// operator new; the cell records, the collapse block and the address stack come from the global
// new. None of them goes through the replaceable allocator. Exhaustion of the heap throws
// std::bad_alloc, as everywhere in the library.
//
// Threads: one storage is used by one thread at a time (a reader moves the cursor, so even reading
// changes it). Storages on different threads share nothing: every text writer formats on the stack
// of its own call, and the zero value a reader past the end refers to is one per thread.
#pragma once

#include <VornCore/export.h>
#include <VornCore/portability.h>
#include <VornCore/printf_format.h>
#include <VornCore/quaternion.h>
#include <VornCore/short_copy.h>
#include <VornCore/vector.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>

namespace VornCore {

class String;
class UniqueID;
class CStorageReader;
class CStorageWriter;

namespace detail {

#if defined(__BYTE_ORDER__) && defined(__ORDER_BIG_ENDIAN__) &&                                    \
    __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr bool kHostIsLittleEndian = false;
#else
constexpr bool kHostIsLittleEndian = true;
#endif

inline uint8_t SwapToLittle(uint8_t v) { return v; }
inline uint16_t SwapToLittle(uint16_t v) {
  if constexpr (!kHostIsLittleEndian) v = static_cast<uint16_t>((v >> 8) | (v << 8));
  return v;
}
inline uint32_t SwapToLittle(uint32_t v) {
  if constexpr (!kHostIsLittleEndian) v = ByteSwap32(v);
  return v;
}
inline uint64_t SwapToLittle(uint64_t v) {
  if constexpr (!kHostIsLittleEndian) v = ByteSwap64(v);
  return v;
}

// Little-endian images of unsigned integers, at any address.
template <class U> inline void PutLittle(unsigned char* p, U v) {
  v = SwapToLittle(v);
  std::memcpy(p, &v, sizeof v);
}
template <class U> inline U GetLittle(const unsigned char* p) {
  U v;
  std::memcpy(&v, p, sizeof v);
  return SwapToLittle(v);
}

inline uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
inline float BitsFloat(uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

// The float value types (vectors, texture coordinates, quaternions) are copied as raw blocks of
// 4-aligned floats, with no padding.
template <class T> constexpr bool IsFloatBlock() {
  return std::is_trivially_copyable<T>::value && std::is_standard_layout<T>::value &&
         alignof(T) == 4 && sizeof(T) % 4 == 0;
}

// A float value type written as its floats in order.
template <class T> inline void PutFloats(unsigned char* p, const T& value) {
  static_assert(IsFloatBlock<T>(), "a plain block of floats");
  if constexpr (kHostIsLittleEndian) {
    std::memcpy(p, &value, sizeof(T));
  } else {
    float f[sizeof(T) / 4];
    std::memcpy(f, &value, sizeof(T));
    for (std::size_t i = 0; i < sizeof(T) / 4; ++i) PutLittle(p + 4 * i, FloatBits(f[i]));
  }
}
// Makes a T at slot (4-aligned storage for a T, apart from p) holding the floats stored at p.
template <class T> inline const T& MakeFloats(void* slot, const unsigned char* p) {
  T value;
  if constexpr (kHostIsLittleEndian) {
    std::memcpy(&value, p, sizeof(T));
  } else {
    float f[sizeof(T) / 4];
    for (std::size_t i = 0; i < sizeof(T) / 4; ++i)
      f[i] = BitsFloat(GetLittle<uint32_t>(p + 4 * i));
    std::memcpy(&value, f, sizeof(T));
  }
  return *::new (slot) T(value);
}

// The offset of the first zero byte among the 16 bytes at p, or 16 when there is none. The
// offset is picked by a branch per byte rather than counted from the flags: a count would make
// the next read's address wait for this load, while predicted branches let the processor run on
// into the values that follow the text. The flags come from one vector compare where the target
// has one (ZeroFlags16, from the portability header) and from two 64-bit
// words elsewhere; every form finds the same byte.
inline std::size_t FirstZeroOf16(const unsigned char* p) {
#if defined(VORN_ZERO_FLAGS_16)
  const uint64_t zeros = ZeroFlags16(p);
  if (zeros != 0) {
    for (std::size_t byte = 0; byte < 16; ++byte)
      if (((zeros >> (kZeroFlagStride * byte)) & 1u) != 0) return byte;
  }
  return 16;
#else
  for (std::size_t offset = 0; offset < 16; offset += 8) {
    const uint64_t word = GetLittle<uint64_t>(p + offset);
    // The lowest flagged byte is the first zero byte: a false flag can only stand above a true
    // one, where the subtraction borrowed.
    const uint64_t zeros = (word - 0x0101010101010101u) & ~word & 0x8080808080808080u;
    if (zeros != 0) {
      for (std::size_t byte = 0; byte < 8; ++byte)
        if (((zeros >> (8 * byte + 7)) & 1u) != 0) return offset + byte;
    }
  }
  return 16;
#endif
}

// The offset of the first zero byte among the 32 bytes at p, or 32 when there is none.
inline std::size_t FirstZeroOf32(const unsigned char* p) {
  const std::size_t head = FirstZeroOf16(p);
  return head != 16 ? head : 16 + FirstZeroOf16(p + 16);
}

// Whether the 4-byte form of a long (read back sign-extended by GetLong) or an unsigned long
// (zero-extended by GetDword) holds the value whole: always where long has 32 bits.
inline bool FitsFourBytes(long v) { return static_cast<int64_t>(v) == static_cast<int32_t>(v); }
inline bool FitsFourBytes(unsigned long v) { return (static_cast<uint64_t>(v) >> 32) == 0; }

// What the variable-argument StoreASCII passes on through C varargs: numbers, enumerations and
// pointers. A class object such as a String would go through `...` as raw bytes.
template <class T>
struct IsFormatArgument
    : std::integral_constant<bool, std::is_arithmetic<T>::value || std::is_enum<T>::value ||
                                       std::is_pointer<T>::value> {};

} // namespace detail

class VORN_CORE_API CIOStorage {
public:
  // One cell of the chain. buffer holds maxSize bytes plus one zero byte that is never written.
  struct CustomCell {
    CustomCell* next;        // the cell chained after this one; null for the last cell
    unsigned char* buffer;   // allocated with the cell, never moved or resized
    uint32_t usedSize;       // end of the written bytes while writing, the cursor while reading
    uint32_t maxSize;        // size of buffer, fixed when the cell is made
    unsigned char* sideCopy; // aligned copies of values read at unaligned offsets, made on need
  };

  static constexpr unsigned int kDefaultCellSize = 4096;

  // One cell of maximum size size. With data, size bytes are copied from it and the cursor stands
  // after them.
  explicit CIOStorage(unsigned int size = kDefaultCellSize, const void* data = nullptr);
  // CIOStorage s(0): a literal 0 matches the size and the file name (a null pointer) equally
  // well, so an int argument is taken here, as the size. Only int: any other integer type
  // converts to unsigned int as it always did.
  template <class Int, std::enable_if_t<std::is_same<Int, int>::value, int> = 0>
  explicit CIOStorage(Int size, const void* data = nullptr)
      : CIOStorage(static_cast<unsigned int>(size), data) {}
  // Loads the file as LoadFile does.
  explicit CIOStorage(const char* fileName);
  // Loads the file the String names (no text: as a null name).
  explicit CIOStorage(const String& fileName);
  // One full cell holding a copy of source's content, cursor at its end (Reset(0) to read it).
  // source is collapsed for this, which is why it is not const: its pending bits are completed,
  // its collapse block is remade and its pushed addresses are forgotten.
  CIOStorage(CIOStorage& source);
  // Takes source's content as it stands (cells, cursor, pending bits, pushed addresses, collapse
  // block, overrun flag): nothing is copied, so pointers into the content stay valid and now belong
  // to this storage. source is left empty, as after Clean, but holds no cell until it is written to
  // or loaded again (GetCellMaxSize is 0 and every reader overruns).
  CIOStorage(CIOStorage&& source) noexcept;
  ~CIOStorage();
  // Replaces the own content by a copy made as the copy constructor makes it.
  CIOStorage& operator=(CIOStorage& source);
  // Discards the own content and takes source's as the move constructor does.
  CIOStorage& operator=(CIOStorage&& source) noexcept;

  // The four operations that replace the content (assignment above and the three below) make the
  // new cell before they discard the old content. So the file name or data may lie in this
  // storage (a GetString result, the Collapse block), and when memory runs out std::bad_alloc
  // leaves the storage with its old content.
  //
  // Reads the whole file into one cell, cursor at 0. A file that cannot be opened leaves one
  // empty cell of 4096 bytes; an empty file, a 4096-byte cell of zeros. Only a regular file of at
  // most 4294967295 bytes can be opened: a directory, a pipe, a device or a larger file is
  // treated as a file that cannot be opened (nothing is loaded, nothing is cut). A read that fails
  // part way (a device error) is not reported: the cell keeps the measured size and the bytes
  // that could not be read are zeros. A host that must know stores a check of its own with the
  // data (a compressed block carries one: UncompressZIP refuses a damaged stream).
  CIOStorage& LoadFile(const char* fileName);
  // LoadFile, and whether the file was read: true for a file read whole (an empty one too), false
  // for one that could not be opened or read. The content is what LoadFile leaves either way.
  bool TryLoadFile(const char* fileName);
  // Copies size bytes of data into one cell, cursor at 0. Null data leaves one empty cell of 4096
  // bytes.
  CIOStorage& LoadBuffer(const void* data, unsigned int size);
  // One empty cell of 4096 bytes.
  CIOStorage& Clean();

  // Writes the bare content (no header, size or terminator). mode is a C stream mode; null means
  // "wb", "ab" appends. False if the file cannot be opened, a cell is not written whole or the
  // close reports an error (some file systems report a failed write only there). A mode that
  // empties the file ("wb", "w", "w+") replaces a regular file only once the new content is
  // complete and flushed to the disk: after a false export, or a crash at any moment, the name
  // holds the old file or the new one, whole (a temporary ".<name>.vorn-XXXXXX" may be left
  // beside it). A FIFO, a device, a file in a directory that refuses new files and every append
  // are written in place: a false export has then changed the file all the same.
  bool ExportToDisk(const char* fileName, const char* mode = nullptr);
  // Writes the content at the stream's current place; false on a short write. The bytes go
  // through the stream's buffer, so a failure the system reports only when that buffer is
  // written out (a full disk, for a content that fits the buffer) shows at the caller's fflush or
  // fclose, not here.
  bool ExportToDisk(FILE* stream);

  // Sum of the used sizes of all cells; pending bits are not counted.
  unsigned int GetSize() const;
  // Appends zero bytes: the size rounded down to a multiple of 8, when the size is at least 8
  // (13 bytes grow to 21, 16 to 32, 7 stay 7).
  CIOStorage& Padd();
  // Completes pending bits and copies the whole content into one block, forgetting the pushed
  // addresses. With a destination (at least GetSize() bytes after the flush) that block is
  // returned. Without one, the storage makes and owns the block, replacing the previous one; for
  // an empty storage it returns null and forgets nothing.
  void* Collapse(void* destination = nullptr);
  // Moves the cursor of the current cell to offset, if offset is below the cell's maximum size.
  CIOStorage& Reset(unsigned int offset);

  void* GetAddress() const { return m_currentCell->buffer + m_currentCell->usedSize; }
  unsigned int GetCellUsedSize() const { return m_currentCell->usedSize; }
  unsigned int GetCellMaxSize() const { return m_currentCell->maxSize; }
  unsigned int GetCellRemainingSize() const {
    return m_currentCell->maxSize - m_currentCell->usedSize;
  }

  // Binary writers.
  CIOStorage& Store(bool value) { return StoreUnsigned(static_cast<uint8_t>(value ? 1 : 0)); }
  CIOStorage& Store(char value) { return StoreUnsigned(static_cast<uint8_t>(value)); }
  CIOStorage& Store(signed char value) { return StoreUnsigned(static_cast<uint8_t>(value)); }
  CIOStorage& Store(unsigned char value) { return StoreUnsigned(static_cast<uint8_t>(value)); }
  CIOStorage& Store(short value) { return StoreUnsigned(static_cast<uint16_t>(value)); }
  CIOStorage& Store(unsigned short value) { return StoreUnsigned(static_cast<uint16_t>(value)); }
  CIOStorage& Store(int value) { return StoreUnsigned(static_cast<uint32_t>(value)); }
  CIOStorage& Store(unsigned int value) { return StoreUnsigned(static_cast<uint32_t>(value)); }
  // 4 bytes on every host; where long has 64 bits, a value beyond 32 bits is cut and reported
  // (HasTruncatedLong).
  CIOStorage& Store(long value) {
    if (!detail::FitsFourBytes(value)) NoteTruncatedLong(value);
    return StoreUnsigned(static_cast<uint32_t>(value));
  }
  CIOStorage& Store(unsigned long value) {
    if (!detail::FitsFourBytes(value)) NoteTruncatedLong(value);
    return StoreUnsigned(static_cast<uint32_t>(value));
  }
  CIOStorage& Store(float value) { return StoreUnsigned(detail::FloatBits(value)); }
  CIOStorage& Store(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return StoreUnsigned(bits);
  }
  CIOStorage& Store(long long value) { return StoreUnsigned(static_cast<uint64_t>(value)); }
  CIOStorage& Store(unsigned long long value) {
    return StoreUnsigned(static_cast<uint64_t>(value));
  }
  // The characters alone; null or empty texts write nothing.
  CIOStorage& Store(const char* text) {
    if (m_bitState != 0) EndBits();
    if (text != nullptr) AppendText(text, std::strlen(text));
    return *this;
  }
  // The characters alone, as Store(const char*) writes them; zero bytes among them are stored too.
  CIOStorage& Store(std::string_view text) {
    if (m_bitState != 0) EndBits();
    AppendText(text.data(), text.size());
    return *this;
  }
  CIOStorage& Store(const String& text);
  CIOStorage& Store(const UniqueID& id);
  CIOStorage& Store(const CVector2& v) { return StoreFloats(v); }
  CIOStorage& Store(const CUV& uv) { return StoreFloats(uv); }
  CIOStorage& Store(const CVector3& v) { return StoreFloats(v); }
  CIOStorage& Store(const CVector4& v) { return StoreFloats(v); }
  CIOStorage& Store(const CQuat& q) { return StoreFloats(q); }
  // count bytes of data; null data does nothing at all (not even completing pending bits).
  CIOStorage& Store(const void* data, unsigned int count);
  // The other storage's content; other is collapsed for it (it may be this storage).
  CIOStorage& Store(CIOStorage* other);

  // Text writers: no separator, line end or terminating zero is added. Numbers are printed as
  // "%d", "%u" or "%f" would print them in the "C" locale, the point always '.' (long values in
  // full, unlike Store(long)); a char as its signed number; each line feed becomes carriage return
  // and line feed.
  CIOStorage& StoreASCII(bool value);
  CIOStorage& StoreASCII(char value);
  CIOStorage& StoreASCII(signed char value);
  CIOStorage& StoreASCII(short value);
  CIOStorage& StoreASCII(int value);
  CIOStorage& StoreASCII(long value);
  CIOStorage& StoreASCII(unsigned char value);
  CIOStorage& StoreASCII(unsigned short value);
  CIOStorage& StoreASCII(unsigned int value);
  CIOStorage& StoreASCII(unsigned long value);
  CIOStorage& StoreASCII(float value);
  CIOStorage& StoreASCII(double value);
  CIOStorage& StoreASCII(const char* text);
  CIOStorage& StoreASCII(const String& text);
  // printf-style formatting, chosen whenever arguments follow the text (a lone text is stored as
  // it is, '%' included). The text is formatted into a buffer of 4096 characters on the stack of
  // the call; a text of 4096 characters or more raises the box "Fatal error" /
  // "CIOStorage::StoreASCII:: buffer overflow!!" and is stored cut at 4095 characters. Arguments go
  // through C varargs, so texts are passed as const char*, not as String. Only the kinds of the
  // arguments are checked (each must be a number, an enumeration or a pointer, or the call does not
  // compile); the compiler does not match them against the format, so "%s" with an int is not
  // caught.
  template <class First, class... Rest>
  CIOStorage& StoreASCII(const char* format, First first, Rest... rest) {
    static_assert(detail::IsFormatArgument<First>::value &&
                      (detail::IsFormatArgument<Rest>::value && ...),
                  "StoreASCII formats numbers, enumerations and pointers: pass a String's Get()");
    return StoreFormatted(format, first, rest...);
  }

  // Bit fields: the first bit stored becomes the most significant bit of its byte.
  CIOStorage& StoreBit(bool bit);
  // The count lowest bits of value, most significant first. Bits above bit 31 are zeros; a count
  // of 0 stores nothing.
  CIOStorage& StoreBits(unsigned int value, unsigned int count);
  // Completes bits pending from StoreBit with zero bits and appends their byte. A byte half read
  // by GetBit is not pending: EndBits, and every operation that completes bits first (byte
  // writers, Padd, Collapse, copies, ExportToDisk), leaves it and the bytes after it alone.
  CIOStorage& EndBits();

  // Back-patching. PushAddress remembers the start of the most recent value written or read (the
  // last byte of a text or raw block); false, pushing nothing, when the stack holds 32768
  // addresses or cannot grow. PopAddressAndStore takes the most recent address off the stack and
  // writes value there in its binary form, leaving cursor and cells as they are; with nothing
  // pushed it does nothing, and a value that would run past the end of its cell is not written.
  bool PushAddress();
  CIOStorage& PopAddressAndStore(bool value) { return Patch(static_cast<uint8_t>(value ? 1 : 0)); }
  CIOStorage& PopAddressAndStore(char value) { return Patch(static_cast<uint8_t>(value)); }
  CIOStorage& PopAddressAndStore(unsigned char value) { return Patch(static_cast<uint8_t>(value)); }
  CIOStorage& PopAddressAndStore(short value) { return Patch(static_cast<uint16_t>(value)); }
  CIOStorage& PopAddressAndStore(unsigned short value) {
    return Patch(static_cast<uint16_t>(value));
  }
  CIOStorage& PopAddressAndStore(int value) { return Patch(static_cast<uint32_t>(value)); }
  CIOStorage& PopAddressAndStore(unsigned int value) { return Patch(static_cast<uint32_t>(value)); }
  CIOStorage& PopAddressAndStore(long value) {
    if (!detail::FitsFourBytes(value)) NoteTruncatedLong(value);
    return Patch(static_cast<uint32_t>(value));
  }
  CIOStorage& PopAddressAndStore(unsigned long value) {
    if (!detail::FitsFourBytes(value)) NoteTruncatedLong(value);
    return Patch(static_cast<uint32_t>(value));
  }
  CIOStorage& PopAddressAndStore(float value) { return Patch(detail::FloatBits(value)); }
  CIOStorage& PopAddressAndStore(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return Patch(bits);
  }

  // Readers: each takes its bytes at the cursor of the current cell and moves the cursor on.
  unsigned char GetByte() { return ReadUnsigned<uint8_t>(); }
  unsigned short GetWord() { return ReadUnsigned<uint16_t>(); }
  int GetInt() { return static_cast<int>(ReadUnsigned<uint32_t>()); }
  unsigned int GetDword() { return ReadUnsigned<uint32_t>(); }
  long GetLong() { return static_cast<int32_t>(ReadUnsigned<uint32_t>()); }
  // On 32-bit x86 a float returned by value passes through an x87 register, which turns a
  // signalling NaN into a quiet one; GetDword gives the stored bits unchanged on every host.
  float GetFloat() { return detail::BitsFloat(ReadUnsigned<uint32_t>()); }
  // The 8-byte forms of Store(double), Store(long long) and Store(unsigned long long). A double
  // returned by value on 32-bit x86 passes through an x87 register as well (a signalling NaN
  // comes back quiet); GetQword gives the stored bits.
  double GetDouble() {
    const uint64_t bits = ReadUnsigned<uint64_t>();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  long long GetLongLong() { return static_cast<long long>(ReadUnsigned<uint64_t>()); }
  unsigned long long GetQword() { return ReadUnsigned<uint64_t>(); }
  // Copies count bytes at the cursor to out, as Store(const void*, count) wrote them, and returns
  // the number copied: fewer than count when the buffer ends first (then the cursor stands at its
  // end and the overrun flag is set). Null out copies nothing and returns 0.
  unsigned int GetBlock(void* out, unsigned int count);
  // The zero-terminated text in place; the cursor moves past its zero byte.
  unsigned char* GetString() {
    if ((m_bitState | m_readMask) != 0) m_bitState = m_readMask = 0;
    CustomCell* cell = m_currentCell;
    unsigned char* start = cell->buffer + cell->usedSize;
    const std::size_t rest = cell->maxSize - cell->usedSize;
    // A text ending in the next kInlineTextScan bytes is found here, where that many bytes are
    // left in the cell; longer ones, and texts among a cell's last bytes, are found by memchr.
    // Both only read memory, so the compiler keeps the storage's fields in registers across them.
    std::size_t length = kInlineTextScan;
    if (rest >= kInlineTextScan) length = detail::FirstZeroOf32(start);
    if (length == kInlineTextScan) {
      const void* zero = std::memchr(start, 0, rest);
      if (zero == nullptr) {
        // No zero byte before the end: the text runs to the end and is ended by the zero byte
        // that follows every buffer.
        m_position = rest != 0 ? start + rest - 1 : start;
        cell->usedSize = cell->maxSize;
        m_overrun = true;
        return start;
      }
      length = static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - start);
    }
    m_position = start + length;
    cell->usedSize += static_cast<uint32_t>(length + 1);
    return start;
  }
  // The record's time and counter in a UniqueID the storage holds, one per record address.
  const UniqueID& GetUniqueID();
  const CVector2& GetVector2() { return ReadFloats<CVector2>(); }
  const CUV& GetUV() { return ReadFloats<CUV>(); }
  const CVector3& GetVector3() { return ReadFloats<CVector3>(); }
  const CVector4& GetVector4() { return ReadFloats<CVector4>(); }
  const CQuat& GetQuat() { return ReadFloats<CQuat>(); }
  // The next bit of the current byte, fetching a new byte when the previous one is used up.
  bool GetBit();
  // count bits, the first one read the most significant; above 32 only the last 32 are kept.
  unsigned int GetBits(unsigned int count);

  // Whether a reader has asked for bytes the buffer does not hold since the content was last
  // replaced or Reset: a value read as zero at the end, a text without its zero byte, a short
  // GetBlock, a GetBit past the end. Not set by GetChunk, which searches rather than reads.
  bool HasOverrun() const { return m_overrun; }
  // Whether a Store or PopAddressAndStore of a long or unsigned long has been given a value that
  // its 4 bytes cannot hold: a long outside the 32-bit signed range (GetLong reads back another
  // value), an unsigned long above 4294967295. Only where long has 64 bits (LP64 Linux) can that
  // be. The low 32 bits are stored as ever; the first such value writes one warning line to the
  // log. The flag stays set for the storage's life: nothing clears it, so a host tests it once,
  // after its last write.
  bool HasTruncatedLong() const { return m_truncatedLong; }

  // Looks for the name's characters anywhere in the current cell's buffer (also beyond the
  // cursor), from its start. Found: the cursor moves just past them and their end is returned.
  // Null name, a name of more than 1023 characters or longer than the cell, or none found: null,
  // cursor unchanged. An empty name is found at offset 0.
  void* GetChunk(const char* name);

private:
  // The cursor objects keep the cursor in themselves and hand it back through these fields.
  friend class CStorageReader;
  friend class CStorageWriter;

  struct PushedAddress {
    unsigned char* address;
    unsigned char* cellEnd; // the end of the cell holding address: a patch never passes it
  };
  struct IdentityCopies;

  void Init(unsigned int size, const void* data, unsigned int usedSize);
  void Empty();
  bool NewBlock(CustomCell* previous, unsigned int size);
  void CopyFrom(CIOStorage& source);
  // The whole of a move, member by member: takes every field of source and leaves source standing
  // on its own m_noCells.
  void MoveFrom(CIOStorage& source) noexcept;
  static bool SaveCell(const CustomCell* cell, FILE* stream);

  // Chains a new cell if n more bytes do not fit in the current one; false when the cells cannot
  // grow by a cell that holds them.
  bool CheckArray(unsigned int n) {
    return n <= m_currentCell->maxSize - m_currentCell->usedSize || Grow(n);
  }
  bool Grow(unsigned int n);
  // Where a refused typed value (at most 24 bytes) is written. It lies outside the storage: a
  // place inside it, written through a pointer, would make the compiler reload the cell's fields
  // on every read.
  static unsigned char* Discarded();
  // Reserves n bytes at the cursor and returns their address (pending bits are not touched). A
  // value the cells can no longer take is written to a scratch place and so not stored.
  unsigned char* PrepareAccess(unsigned int n) {
    if (!CheckArray(n)) return Discarded();
    CustomCell* cell = m_currentCell;
    unsigned char* p = cell->buffer + cell->usedSize;
    cell->usedSize += n;
    m_position = p;
    return p;
  }
  // Appends n bytes (or n zero bytes with null data), running on into new cells as needed.
  void AppendBytes(const void* data, std::size_t n);
  // AppendBytes for a text: one that fits in the current cell is copied here.
  void AppendText(const char* text, std::size_t n) {
    CustomCell* cell = m_currentCell;
    // 1 <= n <= free in one test: n - 1 wraps for an empty text.
    if (n - 1 < std::size_t{cell->maxSize - cell->usedSize}) {
      unsigned char* to = cell->buffer + cell->usedSize;
      detail::CopyShortOrLong(to, text, n);
      cell->usedSize += static_cast<uint32_t>(n);
      m_position = to + n - 1;
    } else if (n != 0) {
      AppendBytes(text, n);
    }
  }
  // Sets the flag of HasTruncatedLong, writing the warning when it was clear.
  void NoteTruncatedLong(long value);
  void NoteTruncatedLong(unsigned long value);
  // The bytes GetString scans in place before it hands the text to memchr.
  static constexpr std::size_t kInlineTextScan = 32;
  CIOStorage& StoreFormatted(const char* format, ...) VORN_PRINTF_FORMAT(2, 3);
  // The text form of a number (no line feed to translate).
  CIOStorage& StoreNumberText(const char* text, int length);

  template <class U> CIOStorage& StoreUnsigned(U value) {
    if (m_bitState != 0) EndBits();
    detail::PutLittle(PrepareAccess(sizeof(U)), value);
    return *this;
  }
  template <class T> CIOStorage& StoreFloats(const T& value) {
    if (m_bitState != 0) EndBits();
    detail::PutFloats(PrepareAccess(sizeof(T)), value);
    return *this;
  }
  template <class U> CIOStorage& Patch(U value) {
    if (m_addressCount != 0) {
      const PushedAddress& entry = m_addressStack[--m_addressCount];
      if (static_cast<std::size_t>(entry.cellEnd - entry.address) >= sizeof(U))
        detail::PutLittle(entry.address, value);
    }
    return *this;
  }

  // The reading step: sets p to the n bytes at the cursor and moves the cursor past them; false
  // (cursor to the buffer's end) when they do not fit.
  bool ReadAccess(unsigned int n, unsigned char*& p) {
    // A byte read ends bit reading (the rest of a half-read byte is skipped) and, as ever,
    // drops bits still pending from StoreBit. Cleared only when set: a byte store may alias any
    // field, which would make the compiler reload the cursor on every read; and tested together,
    // which keeps the read to one branch.
    if ((m_bitState | m_readMask) != 0) m_bitState = m_readMask = 0;
    CustomCell* cell = m_currentCell;
    p = cell->buffer + cell->usedSize;
    m_position = p;
    if (n > cell->maxSize - cell->usedSize) {
      cell->usedSize = cell->maxSize;
      m_overrun = true;
      return false;
    }
    cell->usedSize += n;
    return true;
  }
  template <class U> U ReadUnsigned() {
    unsigned char* p;
    return ReadAccess(sizeof(U), p) ? detail::GetLittle<U>(p) : U(0);
  }
  // Cell buffers are allocated with the heap's alignment, so an address is 4-aligned exactly when
  // its offset in the cell is. Only there, and only where the stored bytes are the host's own
  // float images, is the value returned in place: copying the bytes onto themselves with memmove
  // implicitly creates the T there (the float types are implicit-lifetime types), so the
  // reference names a live object, and compilers drop the copy. Nothing here calls out of line,
  // so a loop of reads keeps the cursor in a register.
  template <class T> const T& ReadFloats() {
    unsigned char* p;
    if (!ReadAccess(sizeof(T), p)) {
      T& zero = m_zeros.Of(static_cast<T*>(nullptr));
      zero = T();
      return zero;
    }
    if (detail::kHostIsLittleEndian && (reinterpret_cast<std::uintptr_t>(p) & 3u) == 0)
      return *std::launder(static_cast<const T*>(std::memmove(p, p, sizeof(T))));
    return detail::MakeFloats<T>(SideSlot(p), p);
  }
  // The aligned place in the current cell's side copy for a value read at p. The side copy
  // mirrors the cell with every offset rounded up to a multiple of 4; the values that go there
  // are 8, 12 or 16 bytes long, so values that do not overlap in the cell do not overlap there
  // either, and the last one ends at most 3 bytes past the cell's size. It comes from malloc,
  // which the compiler knows leaves the storage's fields alone.
  void* SideSlot(const unsigned char* p) {
    CustomCell* cell = m_currentCell;
    if (cell->sideCopy == nullptr) {
      cell->sideCopy = static_cast<unsigned char*>(std::malloc(std::size_t{cell->maxSize} + 4));
      if (cell->sideCopy == nullptr) throw std::bad_alloc();
    }
    std::size_t offset = static_cast<std::size_t>(p - cell->buffer);
    return cell->sideCopy + ((offset + 3) & ~std::size_t{3});
  }

  // What the float readers return for a value that does not fit: zeros, for the storage's life.
  struct ZeroValues {
    CVector2 vector2;
    CUV uv;
    CVector3 vector3;
    CVector4 vector4;
    CQuat quat;
    CVector2& Of(CVector2*) { return vector2; }
    CUV& Of(CUV*) { return uv; }
    CVector3& Of(CVector3*) { return vector3; }
    CVector4& Of(CVector4*) { return vector4; }
    CQuat& Of(CQuat*) { return quat; }
  };

  CustomCell* m_currentCell;
  CustomCell* m_firstCell;
  unsigned char* m_collapseBlock;
  PushedAddress* m_addressStack;
  unsigned char* m_position;
  uint16_t m_addressCount;
  uint16_t m_addressCapacity;
  // Writing and reading bits keep states of their own, so that completing pending bits never
  // touches a byte that GetBit has half read. The two states every byte reader and writer tests
  // are 16-bit, not char types: a store of another type cannot alias them, so a loop of reads
  // keeps them in a register instead of loading them again after every cursor store.
  uint16_t m_bitState; // bits written and still pending (0-7)
  uint16_t m_readMask; // mask of the next bit of m_readByte to read (128 ... 1); 0: fetch a byte
  uint8_t m_bitByte;   // the pending bits, gathered from the least significant end
  uint8_t m_readByte;  // the byte being read bit by bit
  bool m_overrun;      // a reader asked for bytes past the buffer's end (HasOverrun)
  bool m_truncatedLong = false; // a long stored was cut to 32 bits (HasTruncatedLong)
  IdentityCopies* m_identities; // the UniqueIDs GetUniqueID returned; made on need
  ZeroValues m_zeros;
  // The cell of 0 bytes a storage stands on once its content has been moved away: no cell is
  // allocated for it, so a move cannot fail. It is never part of the chain (m_firstCell is null
  // then), and the first value written chains a real cell in its place.
  CustomCell m_noCells{};
};

} // namespace VornCore
