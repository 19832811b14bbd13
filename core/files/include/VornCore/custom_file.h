// CCustomFile: a small sequential reader over one file.
//
// The file is opened by name at construction with a C stream mode ("rb" unless another mode is
// given; "ab" creates a missing file, as fopen would) and then read
// as lines, as little-endian values, as zero-terminated strings or as blocks, or loaded whole.
// Nothing is logged: a file that did not open (or a directory, which is never a file) leaves the
// object without a file, and every read then returns its failure value (false, null or 0). A FIFO
// or a device is read as it comes; the open waits for a FIFO's writer.
//
// Conventions:
// - Only a carriage return (13) ends a line; line feeds (10) are dropped wherever they stand, so
//   CR-LF and CR files read alike, and an LF-only file reads as one unterminated line (false).
//   Characters after the last carriage return do not form a line.
// - GetByte, GetWord, GetDword and GetFloat assemble the bytes lowest first whatever the host;
//   at the end of the file (too few bytes left) they return 0.
// - GetString returns a buffer of the library, one per thread, shared by all objects of that
//   thread and overwritten by its next GetString on the same thread.
// - Threads: one object is read by one thread at a time; objects on different threads share
//   nothing (GetString's buffer is the thread's own).
// - Load hands the whole rest of the file over as one block owned by the object and closes the
//   file: later reads find none. The block's size is the file's, measured on the open file as
//   GetFileSize measures a name.
// - The file is read ahead in blocks of up to 64 KiB (taken on the first read), each filled by
//   one read of what the file has ready: from a pipe a line is returned as soon as its bytes have
//   arrived. What another writer changes in a block already read is seen only after a Seek.
// - A read that fails (a device error) looks like the end of the file, and nothing else tells
//   the two apart: the read that meets it gives what it gives at the end (false, 0, a string cut
//   there, zeros for the bytes of a block or of Load's block that could not be read).
// - The object owns its file and its block, so it cannot be copied.
#pragma once

#include <VornCore/export.h>
#include <VornCore/string.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace VornCore {

class VORN_CORE_API CCustomFile {
public:
  // A path without text opens nothing; a null mode means "rb".
  CCustomFile(const String& path, const char* mode);
  ~CCustomFile();
  CCustomFile(const CCustomFile&) = delete;
  CCustomFile& operator=(const CCustomFile&) = delete;

  // The next line into line, zero-terminated, without its carriage return. line must have room
  // for the longest line of the file plus the zero: this form trusts the file. False at the end
  // of the file, when no file is open or line is null.
  bool GetLine(char* line);
  // The same, writing at most size bytes: a longer line is cut to size - 1 characters and the
  // rest of it is skipped. False also for size 0.
  bool GetLine(char* line, uint32_t size);

  // The file from the current position into a new block of the file's size (bytes the file no
  // longer holds are zero); the file is closed. Null, with size 0, for an empty file or one
  // whose size cannot be read (a FIFO); null with size untouched when no file is open.
  unsigned char* Load(uint32_t& size);

  uint8_t GetByte();
  uint16_t GetWord();
  uint32_t GetDword();
  // The bit pattern read, unchanged; but on 32-bit x86 a returned float passes through the x87
  // unit, which makes a signalling NaN quiet (0x7F800001 comes back as 0x7FC00001): GetDword
  // gives the exact bits there.
  float GetFloat();

  // The next zero-terminated string (or the rest of the file), cut at 1023 characters: the rest
  // of a longer string is skipped. Null when no file is open.
  char* GetString();

  // Reads size bytes into buffer; a short read is not reported. False for a null buffer, size 0
  // or no open file.
  bool GetBuffer(unsigned char* buffer, uint32_t size);

  // Moves the read position to an offset from the start; false without a file or on failure.
  bool Seek(uint32_t position);

private:
  // The next line into line, at most room characters and the zero; false when the file ends
  // before a carriage return.
  bool ReadLine(char* line, size_t room);
  // Copies up to count bytes of the file to out; the number copied.
  size_t Take(unsigned char* out, size_t count);
  // Fills bytes with the next count bytes; false, with bytes zero, when the file holds fewer.
  bool ReadValue(unsigned char* bytes, size_t count);
  // Reads the next block of the file into the read-ahead; false at the end of the file.
  bool Refill();
  void ReleaseStream();

  String m_path;
  std::intptr_t m_file; // the platform's value of the open file; -1 when none is open
  unsigned char* m_loaded;
  [[maybe_unused]] uint32_t m_reserved; // always zero; no operation reads it
  // Read-ahead: the reader takes the file from its own block, so lines are found by one memchr
  // per block instead of one library call per character. Bytes m_next to m_end are unread.
  unsigned char* m_readAhead;
  uint32_t m_next;
  uint32_t m_end;
};

} // namespace VornCore
