// Shared pieces of the fuzz targets: a quiet library, a scratch directory and a check that stops
// the run with a message.
//
// The library writes "Vorn.log" into the current directory when it loads, before any target code
// runs, so the targets are run from a scratch directory (scripts/run-fuzz.sh does). Once started
// they turn the log and the message boxes off, so that millions of failing reads neither grow the
// log nor wait on a box.
#pragma once

#include <VornCore/log.h>
#include <VornCore/message_box.h>

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>
#include <unistd.h>

namespace VornFuzz {

// A finding that is not a crash: a result the API does not allow.
#define VORN_FUZZ_CHECK(condition)                                                                 \
  do {                                                                                             \
    if (!(condition)) {                                                                            \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);           \
      std::abort();                                                                                \
    }                                                                                              \
  } while (0)

inline void IgnoreBox(const char*, const char*, unsigned int) {}

inline void QuietLibrary() {
  VornCore::DisableLog();
  VornCore::DisableMessageBoxOnCriticalLog();
  VornCore::SetMessageBoxHandler(&IgnoreBox);
}

// A fresh directory under $TMPDIR (or /tmp), made on first use and removed with its contents when
// the process exits normally. Every file a target writes lies inside it.
class ScratchDirectory {
public:
  static const std::string& Path() {
    static ScratchDirectory directory;
    return directory.m_path;
  }

private:
  ScratchDirectory() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") +
                          "/vorn-fuzz-target-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    m_path = pattern;
  }
  ~ScratchDirectory() { nftw(m_path.c_str(), &RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }
  static int RemoveEntry(const char* path, const struct stat*, int, FTW*) {
    std::remove(path);
    return 0;
  }
  std::string m_path;
};

// Writes size bytes to the file at path, replacing it; aborts when the file cannot be written.
inline void WriteWholeFile(const std::string& path, const void* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  bool written = file != nullptr && (size == 0 || std::fwrite(data, 1, size, file) == size);
  if (file != nullptr && std::fclose(file) != 0) written = false;
  if (!written) {
    std::perror(path.c_str());
    std::abort();
  }
}

} // namespace VornFuzz
