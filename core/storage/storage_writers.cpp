// CIOStorage: texts, blocks, identifiers, text forms, bit fields and the address stack.
#include <VornCore/log.h>
#include <VornCore/message_box.h>
#include <VornCore/storage.h>
#include <VornCore/string.h>
#include <VornCore/unique_id.h>

#include "base/growth.h"
#include "base/numbers.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace VornCore {
namespace {

// The variable-argument StoreASCII formats into a buffer of this size on the stack of its call,
// so that storages on different threads share nothing.
constexpr int kFormatBufferSize = 4096;

// Numbers are rendered into a stack buffer, whose 256 characters hold every integer and float
// text; a double printed with "%f" may need up to 317 (DBL_MAX has 309 digits), so it gets a
// larger one and is always written whole.
constexpr int kNumberTextSize = 256;
constexpr std::size_t kDoubleTextSize = detail::FixedTextCapacity(6);

constexpr uint16_t kMaxAddresses = 32768; // the most a 16-bit count reaches by doubling

} // namespace

// Only the first cut value of a storage is logged: a save loop storing sizes would otherwise
// write a line for every one of them.
void CIOStorage::NoteTruncatedLong(long value) {
  if (m_truncatedLong) return;
  m_truncatedLong = true;
  LogWarning("CIOStorage::Store : long value [%ld] cut to 32 bits (store it as long long)\n",
             value);
}

void CIOStorage::NoteTruncatedLong(unsigned long value) {
  if (m_truncatedLong) return;
  m_truncatedLong = true;
  LogWarning("CIOStorage::Store : unsigned long value [%lu] cut to 32 bits (store it as unsigned "
             "long long)\n",
             value);
}

CIOStorage& CIOStorage::Store(const String& text) { return Store(text.Get()); }

CIOStorage& CIOStorage::Store(const UniqueID& id) {
  if (m_bitState != 0) EndBits();
  unsigned char* record = PrepareAccess(24);
  // The reserved bytes carry nothing; zeros keep stale memory out of files.
  std::memset(record, 0, 24);
  detail::PutLittle(record + 8, static_cast<uint64_t>(id.GetCreationTime()));
  detail::PutLittle(record + 16, static_cast<uint32_t>(id.GetDifferentCounter()));
  return *this;
}

CIOStorage& CIOStorage::Store(const void* data, unsigned int count) {
  if (data == nullptr) return *this;
  if (m_bitState != 0) EndBits();
  AppendBytes(data, count);
  return *this;
}

CIOStorage& CIOStorage::Store(CIOStorage* other) {
  if (other == nullptr) return *this;
  // Its pending bits are part of its content: complete them before measuring.
  other->EndBits();
  unsigned int size = other->GetSize();
  // The collapse block is memory of its own, so other may be this storage.
  const void* block = other->Collapse(nullptr);
  return Store(block, block != nullptr ? size : 0);
}

CIOStorage& CIOStorage::StoreASCII(const char* text) {
  if (m_bitState != 0) EndBits();
  if (text == nullptr) return *this;
  // Measured once; the line feeds are then found within the measured text.
  const char* end = text + std::strlen(text);
  for (;;) {
    const void* lineFeed = std::memchr(text, '\n', static_cast<std::size_t>(end - text));
    if (lineFeed == nullptr) {
      AppendText(text, static_cast<std::size_t>(end - text));
      return *this;
    }
    const char* at = static_cast<const char*>(lineFeed);
    AppendText(text, static_cast<std::size_t>(at - text));
    AppendText("\r\n", 2);
    text = at + 1;
  }
}

CIOStorage& CIOStorage::StoreASCII(const String& text) { return StoreASCII(text.Get()); }

CIOStorage& CIOStorage::StoreNumberText(const char* text, int length) {
  if (m_bitState != 0) EndBits();
  if (length > 0) AppendBytes(text, static_cast<std::size_t>(length));
  return *this;
}

CIOStorage& CIOStorage::StoreASCII(bool value) { return StoreASCII(value ? "true" : "false"); }

// A char is written as its signed number on every host, whatever the signedness of plain char.
CIOStorage& CIOStorage::StoreASCII(char value) {
  return StoreASCII(static_cast<int>(static_cast<signed char>(value)));
}
CIOStorage& CIOStorage::StoreASCII(signed char value) {
  return StoreASCII(static_cast<int>(value));
}
CIOStorage& CIOStorage::StoreASCII(short value) { return StoreASCII(static_cast<int>(value)); }

CIOStorage& CIOStorage::StoreASCII(int value) { return StoreASCII(static_cast<long>(value)); }

CIOStorage& CIOStorage::StoreASCII(long value) {
  char text[kNumberTextSize];
  const char* end = detail::FormatSigned(text, text + sizeof text, value);
  return StoreNumberText(text, static_cast<int>(end - text));
}

CIOStorage& CIOStorage::StoreASCII(unsigned char value) {
  return StoreASCII(static_cast<unsigned int>(value));
}
CIOStorage& CIOStorage::StoreASCII(unsigned short value) {
  return StoreASCII(static_cast<unsigned int>(value));
}

CIOStorage& CIOStorage::StoreASCII(unsigned int value) {
  return StoreASCII(static_cast<unsigned long>(value));
}

CIOStorage& CIOStorage::StoreASCII(unsigned long value) {
  char text[kNumberTextSize];
  const char* end = detail::FormatUnsigned(text, text + sizeof text, value);
  return StoreNumberText(text, static_cast<int>(end - text));
}

// A float is printed widened to double, as "%f" receives it through varargs.
CIOStorage& CIOStorage::StoreASCII(float value) { return StoreASCII(static_cast<double>(value)); }

CIOStorage& CIOStorage::StoreASCII(double value) {
  char text[kDoubleTextSize];
  const char* end = detail::FormatFixed(text, text + sizeof text, value, 6);
  return StoreNumberText(text, static_cast<int>(end - text));
}

CIOStorage& CIOStorage::StoreFormatted(const char* format, ...) {
  if (format == nullptr) return StoreASCII(static_cast<const char*>(nullptr));
  char text[kFormatBufferSize];
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(text, kFormatBufferSize, format, args);
  va_end(args);
  if (length < 0) {
    text[0] = '\0';
  } else if (length >= kFormatBufferSize) {
    // The text is cut at 4095 characters; what fitted is still stored.
    ShowMessageBox("CIOStorage::StoreASCII:: buffer overflow!!", "Fatal error", 0);
  }
  return StoreASCII(static_cast<const char*>(text));
}

CIOStorage& CIOStorage::StoreBit(bool bit) {
  m_bitByte = static_cast<uint8_t>((m_bitByte << 1) | (bit ? 1 : 0));
  if (++m_bitState == 8) {
    m_bitState = 0;
    *PrepareAccess(1) = m_bitByte;
  }
  return *this;
}

CIOStorage& CIOStorage::StoreBits(unsigned int value, unsigned int count) {
  for (unsigned int i = count; i-- > 0;) StoreBit(i < 32 && ((value >> i) & 1u) != 0);
  return *this;
}

CIOStorage& CIOStorage::EndBits() {
  // Only bits written are pending here: a byte half read by GetBit has its own state, and
  // completing it would write over the bytes not yet read.
  if (m_bitState != 0) {
    const uint8_t byte = static_cast<uint8_t>(m_bitByte << (8 - m_bitState));
    *PrepareAccess(1) = byte;
    m_bitState = 0;
  }
  return *this;
}

bool CIOStorage::PushAddress() {
  if (m_addressCount == m_addressCapacity) {
    // The count is 16 bits wide: the stack stops at the last doubling it can hold.
    int32_t capacity = m_addressCapacity;
    if (capacity >= kMaxAddresses ||
        !detail::TryGrowRawBlock(m_addressStack, capacity, m_addressCount))
      return false;
    m_addressCapacity = static_cast<uint16_t>(capacity);
  }
  // position always lies in the current cell, whose end bounds every patch at this address.
  m_addressStack[m_addressCount++] = {m_position, m_currentCell->buffer + m_currentCell->maxSize};
  return true;
}

} // namespace VornCore
