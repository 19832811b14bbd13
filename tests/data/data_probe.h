// Runs the data objects' log probe host in a temporary directory of its own.
#pragma once

#include "support/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace VornTest {

// The lines that the probe host wrote between its "start" and "end" lines.
inline std::vector<std::string> ProbeLines(const std::string& scenario, std::string* output) {
  TempDir dir;
  ChildResult result = RunChild(VORN_DATA_PROBE, {scenario}, dir.Path());
  EXPECT_EQ(result.exitCode, 0) << scenario << ": " << result.errors;
  *output = result.output;
  std::vector<std::string> lines = ReadLogMessages(dir.File("Vorn.log"));
  auto begin = std::find(lines.begin(), lines.end(), "start");
  auto end = std::find(begin, lines.end(), "end");
  if (begin == lines.end() || end == lines.end()) return lines;
  return std::vector<std::string>(begin + 1, end);
}

} // namespace VornTest
