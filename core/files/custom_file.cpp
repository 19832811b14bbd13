#include <VornCore/custom_file.h>
#include <VornCore/file_names.h>

#include "files/read_stream.h"

#include <cstring>

namespace VornCore {
namespace {

constexpr uint32_t kStringBufferSize = 1024;
char g_stringBuffer[kStringBufferSize];

constexpr int kCarriageReturn = 13;
constexpr int kLineFeed = 10;

// Locks the stream once for a run of character reads instead of once per character.
class StreamLock {
public:
  explicit StreamLock(std::FILE* stream) : m_stream(stream) { flockfile(stream); }
  ~StreamLock() { funlockfile(m_stream); }
  StreamLock(const StreamLock&) = delete;
  StreamLock& operator=(const StreamLock&) = delete;

private:
  std::FILE* m_stream;
};

} // namespace

CCustomFile::CCustomFile(const String& path, const char* mode)
    : m_path(path), m_stream(nullptr), m_loaded(nullptr), m_reserved(0) {
  if (path.IsValid()) m_stream = detail::OpenFileStream(path.Get(), mode != nullptr ? mode : "rb");
}

CCustomFile::~CCustomFile() {
  if (m_stream != nullptr) std::fclose(m_stream);
  delete[] m_loaded;
}

bool CCustomFile::GetLine(char* line) {
  if (m_stream == nullptr || line == nullptr) return false;
  StreamLock lock(m_stream);
  for (;;) {
    const int c = getc_unlocked(m_stream);
    // Both line ends and EOF lie at or below 13: one test passes every ordinary character.
    if (c > kCarriageReturn) {
      *line++ = static_cast<char>(c);
    } else if (c == kCarriageReturn) {
      *line = '\0';
      return true;
    } else if (c == EOF) {
      return false;
    } else if (c != kLineFeed) {
      *line++ = static_cast<char>(c);
    }
  }
}

bool CCustomFile::GetLine(char* line, uint32_t size) {
  if (m_stream == nullptr || line == nullptr || size == 0) return false;
  char* const last = line + (size - 1); // room for the zero
  StreamLock lock(m_stream);
  for (;;) {
    const int c = getc_unlocked(m_stream);
    if (c == kCarriageReturn) {
      *line = '\0';
      return true;
    }
    if (c == EOF) return false;
    if (c != kLineFeed && line != last) *line++ = static_cast<char>(c);
  }
}

unsigned char* CCustomFile::Load(uint32_t& size) {
  if (m_stream == nullptr) return nullptr;
  size = GetFileSize(m_path.Get());
  // 4294967295 says that the size could not be read.
  if (size == 0 || size == 4294967295u) {
    size = 0;
    return nullptr;
  }
  delete[] m_loaded;
  m_loaded = nullptr;
  m_loaded = new unsigned char[size];
  const size_t got = std::fread(m_loaded, 1, size, m_stream);
  // A read from a later position, or a file that shrank, fills less than size.
  if (got < size) std::memset(m_loaded + got, 0, size - got);
  std::fclose(m_stream);
  m_stream = nullptr;
  return m_loaded;
}

bool CCustomFile::ReadValue(unsigned char* bytes, size_t count) {
  if (m_stream != nullptr && std::fread(bytes, 1, count, m_stream) == count) return true;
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
  if (m_stream == nullptr) return nullptr;
  StreamLock lock(m_stream);
  uint32_t length = 0;
  for (;;) {
    const int c = getc_unlocked(m_stream);
    if (c == EOF || c == 0) break;
    if (length < kStringBufferSize - 1) g_stringBuffer[length++] = static_cast<char>(c);
  }
  g_stringBuffer[length] = '\0';
  return g_stringBuffer;
}

bool CCustomFile::GetBuffer(unsigned char* buffer, uint32_t size) {
  if (buffer == nullptr || size == 0 || m_stream == nullptr) return false;
  std::fread(buffer, 1, size, m_stream);
  return true;
}

bool CCustomFile::Seek(uint32_t position) {
  return m_stream != nullptr && std::fseek(m_stream, static_cast<long>(position), SEEK_SET) == 0;
}

} // namespace VornCore
