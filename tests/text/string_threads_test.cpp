// Strings of their own on several threads at once: formatting and number texts must give each
// thread exactly what the C library gives it.
#include "support/threads.h"

#include <VornCore/string.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kThreadCount = 8;
constexpr int kRounds = 2000;

std::string Printed(const char* format, ...) VORN_PRINTF_FORMAT(1, 2);
std::string Printed(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vector<char> text(20000);
  std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  return text.data();
}

std::string Text(const VornCore::String& s) { return s.Get() != nullptr ? s.Get() : "<none>"; }

// The first disagreement of one thread with the C library, or the empty text.
std::string RunRounds(int thread) {
  // Each thread has a word and a long text of its own, so that a result built from another
  // thread's buffer shows.
  const std::string word(static_cast<std::size_t>(3 + thread), static_cast<char>('a' + thread));
  const std::string longText(static_cast<std::size_t>(700 + 13 * thread),
                             static_cast<char>('A' + thread));
  VornCore::String s;
  for (int i = 0; i < kRounds; ++i) {
    const int value = (i - kRounds / 2) * 7919 + thread;
    const float number = static_cast<float>(value) / 64.0f;
    const double frame = 16.0 + i * 0.001 + thread;

    s.SetFormat("t%d %s %d %f", thread, word.c_str(), value, frame);
    std::string expected = Printed("t%d %s %d %f", thread, word.c_str(), value, frame);
    if (Text(s) != expected) return "SetFormat: " + Text(s) + " for " + expected;

    s.SetFormat("%s|%d", longText.c_str(), value);
    expected = Printed("%s|%d", longText.c_str(), value);
    if (Text(s) != expected) return "long SetFormat of thread " + std::to_string(thread);

    s = value;
    expected = Printed("%d", value);
    if (Text(s) != expected) return "= int: " + Text(s) + " for " + expected;

    s += number;
    expected += Printed("%.4f", static_cast<double>(number));
    if (Text(s) != expected) return "+= float: " + Text(s) + " for " + expected;

    s += value;
    expected += Printed("%d", value);
    if (Text(s) != expected) return "+= int: " + Text(s) + " for " + expected;

    s = number;
    expected = Printed("%.4f", static_cast<double>(number));
    if (Text(s) != expected) return "= float: " + Text(s) + " for " + expected;
  }
  return "";
}

} // namespace

TEST(StringThreads, FormattingAndNumberTextsOnSeparateStringsAtOnce) {
  const std::vector<std::string> faults = VornTest::ReportsOfThreads(kThreadCount, RunRounds);
  for (int t = 0; t < kThreadCount; ++t)
    EXPECT_EQ(faults[static_cast<std::size_t>(t)], "") << "thread " << t;
}
