// CWholeFileReader: reads one regular file from its first byte to its last, in pieces of the
// caller's choosing, and says in portable terms why it could not.
//
// The file is measured and read through one open file, so that both concern the same file, and it
// is opened without waiting: a FIFO with no writer is refused at once instead of holding the
// caller, as is anything else that has no size before it is read (a directory, a device). A read
// that meets the end before the size measured, or a file that still has bytes after it, means the
// file changed while it was read. Reading in pieces lets a parser take a file larger than any
// buffer it wants to hold, each value read straight to where it is kept.
//
// Example:
//   VornCore::CWholeFileReader file;
//   if (file.Open("scene.bin", 1u << 30) == VornCore::WHOLE_FILE_OK) {
//     std::vector<uint8_t> bytes(static_cast<size_t>(file.GetSize()));
//     if (file.Read(bytes.data(), bytes.size()) == VornCore::WHOLE_FILE_OK &&
//         file.Finish() == VornCore::WHOLE_FILE_OK) { /* bytes hold the whole file */ }
//   }
#pragma once

#include <VornCore/export.h>

#include <cstddef>
#include <cstdint>

namespace VornCore {

// Why a whole-file read failed.
enum WHOLE_FILE_RESULT {
  WHOLE_FILE_OK,
  WHOLE_FILE_MISSING,     // cannot be opened: missing, or not open to this process
  WHOLE_FILE_NOT_REGULAR, // a directory, a FIFO, a device: nothing with a size
  WHOLE_FILE_TOO_LARGE,   // more bytes than the reader was allowed
  WHOLE_FILE_UNREADABLE,  // a read failed
  WHOLE_FILE_CHANGED      // shorter or longer than it was measured: it changed while it was read
};

class VORN_CORE_API CWholeFileReader {
public:
  CWholeFileReader() = default;
  ~CWholeFileReader() { Close(); }
  CWholeFileReader(const CWholeFileReader&) = delete;
  CWholeFileReader& operator=(const CWholeFileReader&) = delete;

  // Opens and measures the file, closing one opened before. Refused for a null or empty name
  // (missing) and for a file of more than maxSize bytes. Nothing is read yet.
  WHOLE_FILE_RESULT Open(const char* name, uint64_t maxSize);
  // The size measured at Open; 0 when no file is open.
  uint64_t GetSize() const { return m_size; }
  // The bytes of the size measured that are not read yet.
  uint64_t GetRemaining() const { return m_size - m_offset; }
  // Reads the next size bytes. Asking for more than are left is WHOLE_FILE_TOO_LARGE, a file
  // that ends before them WHOLE_FILE_CHANGED, no file open WHOLE_FILE_MISSING. After a failure
  // the content of buffer is undefined and the file is closed.
  WHOLE_FILE_RESULT Read(void* buffer, std::size_t size);
  // Checks that every byte measured has been read and that the file ends there (a file with
  // bytes left unread, or one that grew, is WHOLE_FILE_CHANGED), and closes it.
  WHOLE_FILE_RESULT Finish();
  // Closes the file; GetSize is 0 again. Safe to call at any time.
  void Close();

private:
  intptr_t m_file = -1; // the platform's open file; -1 when none
  uint64_t m_size = 0;
  uint64_t m_offset = 0;
};

} // namespace VornCore
