// The messages of the log probe's "line_ends" scenario, shared by the probe that logs them, in
// this order, and the test that reads them back: each case's call and the lines it must leave.
#pragma once

#include <VornCore/log.h>
#include <VornCore/unique_id.h>

#include <string>
#include <vector>

namespace VornTest::LogLineEndCases {

constexpr std::size_t kMessageLimit = 16383;

struct Case {
  const char* what;
  void (*log)();
  std::vector<std::string> lines; // the messages the log holds after it, stamps removed
};

inline const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"its own line end", [] { VornCore::Log("x\n"); }, {"x"}},
      {"no line end", [] { VornCore::Log("no end"); }, {"no end"}},
      {"an empty message", [] { VornCore::Log("%s", ""); }, {""}},
      {"a zero byte from %c", [] { VornCore::Log("a%cb\n", 0); }, {"a"}},
      {"cut at the buffer's end",
       [] { VornCore::Log("%s\n", std::string(20000, 'c').c_str()); },
       {std::string(kMessageLimit, 'c')}},
      {"cut just behind a line end",
       [] { VornCore::Log("%s\nzz", std::string(kMessageLimit - 1, 'd').c_str()); },
       {std::string(kMessageLimit - 1, 'd')}},
      {"a line feed inside, none at the end",
       [] { VornCore::LogWarning("a\nb"); },
       {"WARNING: a", "b"}},
      {"an error without a line end", [] { VornCore::LogError("boom"); }, {"ERROR: boom"}},
      {"an identity time that cannot be shown",
       [] {
         VornCore::UniqueID id;
         id.Set(-1, 0);
         static_cast<void>(id.GetPrintableTime());
       },
       {"ERROR: ctime_s failed due to an invalid argument."}},
      {"many line feeds", [] { VornCore::Log("%s", std::string(600, '\n').c_str()); },
       std::vector<std::string>(600, "")},
  };
  return cases;
}

} // namespace VornTest::LogLineEndCases
