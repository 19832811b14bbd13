/*
 * Reads a file against the size measured when it was opened, so that shrinking or growing in
 * between is reported. Open, Read and Finish share one handle, and a failed Read or any Finish
 * closes it, after which both return WHOLE_FILE_MISSING until the next successful Open.
 */
#include <VornCore/whole_file.h>

#include "base/platform_file.h"

#include <cerrno>

namespace VornCore {

WHOLE_FILE_RESULT CWholeFileReader::Open(const char* name, uint64_t maxSize) {
  Close();
  detail::PlatformFile file = detail::OpenForReading(name, false);
  // The platform layer names a directory EISDIR and anything else without a size ESPIPE.
  if (!file.IsOpen()) return errno == EISDIR ? WHOLE_FILE_NOT_REGULAR : WHOLE_FILE_MISSING;
  uint64_t size = 0;
  if (!detail::SizeOf(file.Get(), size)) {
    return errno == ESPIPE ? WHOLE_FILE_NOT_REGULAR : WHOLE_FILE_MISSING;
  }
  if (size > maxSize) return WHOLE_FILE_TOO_LARGE;
  // Set only after every check has passed: an earlier return leaves the reader closed, with size
  // and offset 0.
  m_file = file.Release();
  m_size = size;
  return WHOLE_FILE_OK;
}

WHOLE_FILE_RESULT CWholeFileReader::Read(void* buffer, std::size_t size) {
  if (m_file == detail::kNoFile) return WHOLE_FILE_MISSING;
  // Tested before reading: with 10 bytes remaining, a request for 11 closes the file and leaves
  // the buffer untouched.
  if (size > GetRemaining()) {
    Close();
    return WHOLE_FILE_TOO_LARGE;
  }
  std::size_t got = 0;
  const bool read = detail::ReadFull(m_file, buffer, size, got);
  if (!read || got != size) {
    Close();
    // A read that succeeds but comes up short means the file ended before its measured size.
    return read ? WHOLE_FILE_CHANGED : WHOLE_FILE_UNREADABLE;
  }
  m_offset += got;
  return WHOLE_FILE_OK;
}

WHOLE_FILE_RESULT CWholeFileReader::Finish() {
  if (m_file == detail::kNoFile) return WHOLE_FILE_MISSING;
  // A file read to its measured end has no byte more, unless it grew.
  WHOLE_FILE_RESULT result = GetRemaining() != 0 ? WHOLE_FILE_CHANGED : WHOLE_FILE_OK;
  unsigned char extra = 0;
  std::size_t got = 0;
  if (result == WHOLE_FILE_OK && !detail::ReadAvailable(m_file, &extra, 1, got)) {
    result = WHOLE_FILE_UNREADABLE;
  } else if (got != 0) {
    result = WHOLE_FILE_CHANGED;
  }
  Close();
  return result;
}

void CWholeFileReader::Close() {
  if (m_file != detail::kNoFile) detail::CloseNativeFile(m_file);
  // Resetting the handle keeps a repeated Close from closing it twice.
  m_file = detail::kNoFile;
  m_size = 0;
  m_offset = 0;
}

} // namespace VornCore
