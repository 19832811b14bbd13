// A locale compiled with localedef into a temporary directory and made current for one category
// while the object lives; the category's locale and LOCPATH are put back afterwards. Ready() is
// false when the system cannot build or load it (no localedef, no locale sources), and the test
// that needs it then skips. Windows has no localedef and no LOCPATH: there it is never ready.
#pragma once

#include "support/process.h"

#include <clocale>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace VornTest {

class BuiltLocale {
public:
  // source and charset as localedef takes them, e.g. "de_DE" and "ISO-8859-1".
  BuiltLocale(int category, const std::string& source, const std::string& charset)
      : m_category(category) {
#ifdef _WIN32
    static_cast<void>(source);
    static_cast<void>(charset);
#else
    const char* const localedef = "/usr/bin/localedef";
    if (access(localedef, X_OK) != 0) return;
    const std::string name = source + "." + charset;
    // The compiled files in this program's byte order, which may not be localedef's own (a
    // big-endian target run under an emulator on a little-endian host).
    const char* const byteOrder =
        __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? "--big-endian" : "--little-endian";
    const ChildResult built =
        RunChild(localedef, {byteOrder, "-i", source, "-f", charset, m_dir.File(name)}, "");
    if (built.exitCode != 0 && built.exitCode != 1) return; // 1: built with warnings
    const char* path = std::getenv("LOCPATH");
    m_hadPath = path != nullptr;
    if (m_hadPath) m_savedPath = path;
    m_savedLocale = std::setlocale(m_category, nullptr);
    setenv("LOCPATH", m_dir.Path().c_str(), 1);
    m_ready = std::setlocale(m_category, name.c_str()) != nullptr;
#endif
  }
  ~BuiltLocale() {
    if (m_savedLocale.empty()) return;
    std::setlocale(m_category, m_savedLocale.c_str());
#ifndef _WIN32
    if (m_hadPath) {
      setenv("LOCPATH", m_savedPath.c_str(), 1);
    } else {
      unsetenv("LOCPATH");
    }
#endif
  }
  BuiltLocale(const BuiltLocale&) = delete;
  BuiltLocale& operator=(const BuiltLocale&) = delete;

  bool Ready() const { return m_ready; }

private:
  TempDir m_dir;
  int m_category;
  bool m_ready = false;
  bool m_hadPath = false;
  std::string m_savedPath;
  std::string m_savedLocale;
};

} // namespace VornTest
