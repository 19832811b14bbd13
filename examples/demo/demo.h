// vorn-demo's parts: a report that counts checks, the scene save and load, and the model import.
#pragma once

#include <string>

namespace VornDemo {

// Prints indented lines and "ok"/"FAILED" checks, and remembers whether every check passed.
class Report {
public:
  void Section(const char* title);
  void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Prints the check and returns passed, so that a caller can stop at a failure it cannot pass.
  bool Check(bool passed, const char* format, ...) __attribute__((format(printf, 3, 4)));

  int Checks() const { return m_checks; }
  int Failures() const { return m_failures; }

private:
  int m_checks = 0;
  int m_failures = 0;
};

// The host's typical save and load: values into a storage, a back-patched size, collapse,
// compress, a file named with the file utilities, found again through a registered path,
// uncompressed, reloaded, the marker found and every value read back and compared.
void RunSceneRoundTrip(Report& report);

// Writes a small model file with PCBWriter and imports it with a reader that prints each hook
// call and checks that the records arrive in the walk's order. Returns the model file's name.
std::string RunModelImport(Report& report);

} // namespace VornDemo
