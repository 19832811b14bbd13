/*
 * Prints results to standard output as titled sections of indented lines, and tallies checks and
 * failures in the Report; a failed check is counted and returned, leaving the caller to decide
 * whether to stop.
 */
#include "demo.h"

#include <cstdarg>
#include <cstdio>

namespace VornDemo {

void Report::Section(const char* title) { std::printf("\n%s\n", title); }

void Report::Line(const char* format, ...) {
  std::printf("  ");
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::printf("\n");
}

bool Report::Check(bool passed, const char* format, ...) {
  ++m_checks;
  if (!passed) ++m_failures;
  std::printf("  %-6s ", passed ? "ok" : "FAILED");
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::printf("\n");
  return passed;
}

} // namespace VornDemo
