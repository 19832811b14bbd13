#include <VornCore/custom_file.h>

#include "file_size.h"

#include "base/platform_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace VornCore {
namespace {

static_assert(std::is_same_v<std::intptr_t, detail::NativeFile>, "m_file holds a NativeFile");

// GetString's result: one buffer per thread, so that readers on different threads share nothing.
constexpr uint32_t kStringBufferSize = 1024;
thread_local char t_stringBuffer[kStringBufferSize];

constexpr uint32_t kReadAheadSize = 65536;
constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;

// Stores length characters of text without their line feeds at line, at most room of them, and
// returns the position after the last one stored. room goes down by the number stored.
char* StoreWithoutLineFeeds(char* line, const char* text, size_t length, size_t& room) {
  const char* const end = text + length;
  while (text < end && room != 0) {
    // The line feed of a CR-LF pair opens the next line's text: pass it without a search.
    if (*text == kLineFeed) {
      ++text;
      continue;
    }
    const void* feed = std::memchr(text, kLineFeed, static_cast<size_t>(end - text));
    const char* stop = feed != nullptr ? static_cast<const char*>(feed) : end;
    const size_t run = std::min(static_cast<size_t>(stop - text), room);
    std::memcpy(line, text, run);
    line += run;
    room -= run;
    text = stop;
  }
  return line;
}

} // namespace

CCustomFile::CCustomFile(const String& path, const char* mode)
    : m_path(path), m_file(detail::kNoFile), m_loaded(nullptr), m_reserved(0), m_readAhead(nullptr),
      m_next(0), m_end(0) {
  if (!path.IsValid()) return;
  // The mode is read as a C stream's; one the C library would refuse opens nothing.
  detail::FileOpenMode how;
  if (!detail::StreamOpenMode(mode != nullptr ? mode : "rb", how)) return;
  m_file = detail::OpenFile(path.Get(), how).Release();
}

CCustomFile::~CCustomFile() {
  ReleaseStream();
  delete[] m_loaded;
}

void CCustomFile::ReleaseStream() {
  detail::PlatformFile(m_file).Close();
  m_file = detail::kNoFile;
  delete[] m_readAhead;
  m_readAhead = nullptr;
  m_next = m_end = 0;
}

bool CCustomFile::Refill() {
  if (m_readAhead == nullptr) m_readAhead = new unsigned char[kReadAheadSize];
  m_next = 0;
  // One read, not a loop until the block is full: a line from a pipe is returned as soon as its
  // bytes have come, not when the writer closes.
  size_t got = 0;
  detail::ReadAvailable(m_file, m_readAhead, kReadAheadSize, got); // an error reads as the end
  m_end = static_cast<uint32_t>(got);
  return m_end != 0;
}

size_t CCustomFile::Take(unsigned char* out, size_t count) {
  size_t done = 0;
  while (done < count) {
    if (m_next == m_end) {
      // A large remainder goes from the file to the caller without a stop in between.
      if (count - done >= kReadAheadSize) {
        size_t got = 0;
        detail::ReadFull(m_file, out + done, count - done, got); // a short read is not reported
        return done + got;
      }
      if (!Refill()) break;
    }
    const size_t run = std::min(count - done, static_cast<size_t>(m_end - m_next));
    std::memcpy(out + done, m_readAhead + m_next, run);
    m_next += static_cast<uint32_t>(run);
    done += run;
  }
  return done;
}

bool CCustomFile::ReadLine(char* line, size_t room) {
  for (;;) {
    if (m_next == m_end && !Refill()) {
      *line = '\0';
      return false;
    }
    const char* text = reinterpret_cast<const char*>(m_readAhead + m_next);
    const size_t available = m_end - m_next;
    const void* end = std::memchr(text, kCarriageReturn, available);
    const size_t length =
        end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - text) : available;
    line = StoreWithoutLineFeeds(line, text, length, room);
    m_next += static_cast<uint32_t>(length);
    if (end != nullptr) {
      ++m_next; // the carriage return
      *line = '\0';
      return true;
    }
  }
}

bool CCustomFile::GetLine(char* line) {
  if (m_file == detail::kNoFile || line == nullptr) return false;
  return ReadLine(line, SIZE_MAX);
}

bool CCustomFile::GetLine(char* line, uint32_t size) {
  if (m_file == detail::kNoFile || line == nullptr || size == 0) return false;
  return ReadLine(line, size - 1);
}

unsigned char* CCustomFile::Load(uint32_t& size) {
  if (m_file == detail::kNoFile) return nullptr;
  // Measured on the open file, as GetFileSize measures a name: what is measured is what is read.
  size = detail::ReportedFileSize(m_file);
  if (size == 0 || size == detail::kUnknownFileSize) {
    size = 0;
    return nullptr;
  }
  delete[] m_loaded;
  m_loaded = nullptr;
  m_loaded = new unsigned char[size];
  const size_t got = Take(m_loaded, size);
  // A read from a later position, or a file that shrank, fills less than size.
  if (got < size) std::memset(m_loaded + got, 0, size - got);
  ReleaseStream();
  return m_loaded;
}

bool CCustomFile::ReadValue(unsigned char* bytes, size_t count) {
  if (m_file != detail::kNoFile && Take(bytes, count) == count) return true;
  std::memset(bytes, 0, count);
  return false;
}

uint8_t CCustomFile::GetByte() {
  unsigned char b[1];
  ReadValue(b, sizeof b);
  return b[0];
}

uint16_t CCustomFile::GetWord() {
  unsigned char b[2];
  ReadValue(b, sizeof b);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t CCustomFile::GetDword() {
  unsigned char b[4];
  ReadValue(b, sizeof b);
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

float CCustomFile::GetFloat() {
  const uint32_t bits = GetDword();
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

char* CCustomFile::GetString() {
  if (m_file == detail::kNoFile) return nullptr;
  uint32_t length = 0;
  while (m_next != m_end || Refill()) {
    const unsigned char* text = m_readAhead + m_next;
    const size_t available = m_end - m_next;
    const void* zero = std::memchr(text, 0, available);
    const size_t run = zero != nullptr
                           ? static_cast<size_t>(static_cast<const unsigned char*>(zero) - text)
                           : available;
    // The part beyond 1023 characters is passed over.
    const size_t kept = std::min(run, static_cast<size_t>(kStringBufferSize - 1 - length));
    std::memcpy(t_stringBuffer + length, text, kept);
    length += static_cast<uint32_t>(kept);
    m_next += static_cast<uint32_t>(run);
    if (zero != nullptr) {
      ++m_next;
      break;
    }
  }
  t_stringBuffer[length] = '\0';
  return t_stringBuffer;
}

bool CCustomFile::GetBuffer(unsigned char* buffer, uint32_t size) {
  if (buffer == nullptr || size == 0 || m_file == detail::kNoFile) return false;
  Take(buffer, size);
  return true;
}

bool CCustomFile::Seek(uint32_t position) {
  uint64_t now = 0;
  if (m_file == detail::kNoFile ||
      !detail::SeekFile(m_file, position, detail::SeekFrom::kStart, now))
    return false;
  m_next = m_end = 0; // the read-ahead belonged to the old position
  return true;
}

} // namespace VornCore
