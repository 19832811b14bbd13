// The lines of the linked host's "exit_while_logging" scenario, shared by the host that writes
// them and the test that reads them back: "worker <n> <text>", counted from 0.
#pragma once

#include <cstddef>
#include <string>

namespace VornTest::ExitWhileLogging {

// Lines the worker has written before main returns.
constexpr int kLinesBeforeExit = 50;

// The text of line n: its length and letters vary with n.
inline std::string WorkerText(int n) {
  std::string text(static_cast<std::size_t>(n * 7 % 90), 'a');
  for (std::size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char>('a' + (static_cast<std::size_t>(n) + i) % 26);
  return text;
}

} // namespace VornTest::ExitWhileLogging
