// The lines of the log probe's "threads" scenario, shared by the probe that writes them and the
// test that reads them back: kThreadCount threads of kLinesPerThread lines
// "t<thread> <line> <payload>" each.
#pragma once

#include <cstddef>
#include <string>

namespace VornTest::LogThreadsScenario {

constexpr int kThreadCount = 8;
constexpr int kLinesPerThread = 3000;

// The payload's length and letter vary with the line, and a '%' in it must arrive as it is.
inline std::string Payload(int thread, int line) {
  std::string payload(static_cast<std::size_t>((line * 37 + thread * 11) % 400), '\0');
  for (std::size_t i = 0; i < payload.size(); ++i)
    payload[i] = static_cast<char>('a' + (static_cast<std::size_t>(thread + line) + i) % 26);
  if (!payload.empty() && line % 5 == 0) payload[payload.size() / 2] = '%';
  return payload;
}

} // namespace VornTest::LogThreadsScenario
