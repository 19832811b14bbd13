// Storages of their own on several threads at once: the text writers must give each thread the
// bytes the C library's printing gives it, and the readers must read back each thread's values.
#include "storage/storage_bytes.h"
#include "support/threads.h"

#include <VornCore/storage.h>
#include <VornCore/vector.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

using VornTest::Bytes;
using VornTest::Content;

namespace {

constexpr int kThreadCount = 8;
constexpr int kRounds = 1000;

// printf's text with every line feed written as carriage return and line feed, as StoreASCII
// writes texts.
std::string AsciiText(const char* format, ...) VORN_PRINTF_FORMAT(1, 2);
std::string AsciiText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char text[8192];
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::string out;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '\n') out += '\r';
    out += *c;
  }
  return out;
}

// The first fault of one thread, or the empty text.
std::string RunRounds(int thread) {
  const std::string word(static_cast<std::size_t>(2 + thread), static_cast<char>('a' + thread));
  const std::string longText(static_cast<std::size_t>(3000 + 50 * thread),
                             static_cast<char>('A' + thread));
  VornCore::CIOStorage text(64);
  std::string expected;
  for (int i = 0; i < kRounds; ++i) {
    const int value = (i - kRounds / 2) * 104729 + thread;
    const double frame = 16.0 + i * 0.001 + thread;
    text.StoreASCII("r%d t%d %s %f\n", i, thread, word.c_str(), frame);
    expected += AsciiText("r%d t%d %s %f\n", i, thread, word.c_str(), frame);
    text.StoreASCII(value).StoreASCII(static_cast<unsigned int>(value)).StoreASCII(frame);
    expected += AsciiText("%d%u%f", value, static_cast<unsigned int>(value), frame);
    if (i % 100 == 0) {
      text.StoreASCII("%s\n", longText.c_str());
      expected += AsciiText("%s\n", longText.c_str());
    }
  }
  const Bytes content = Content(text);
  if (content != Bytes(expected.begin(), expected.end()))
    return "text writers of thread " + std::to_string(thread) + " wrote other bytes";

  VornCore::CIOStorage values(64);
  for (int i = 0; i < kRounds; ++i) {
    values.Store(i * kThreadCount + thread);
    values.Store(VornCore::CVector3(static_cast<float>(i), static_cast<float>(thread), 0.5f));
    values.Store(word.c_str()).Store('\0');
  }
  const Bytes written = Content(values);
  VornCore::CIOStorage reader;
  reader.LoadBuffer(written.data(), static_cast<unsigned int>(written.size()));
  for (int i = 0; i < kRounds; ++i) {
    if (reader.GetInt() != i * kThreadCount + thread) return "GetInt, round " + std::to_string(i);
    const VornCore::CVector3& v = reader.GetVector3();
    if (v.x != static_cast<float>(i) || v.y != static_cast<float>(thread) || v.z != 0.5f)
      return "GetVector3, round " + std::to_string(i);
    if (std::string(reinterpret_cast<const char*>(reader.GetString())) != word)
      return "GetString, round " + std::to_string(i);
  }
  // Past the end every reader gives zeros, from a place of this thread's own.
  for (int i = 0; i < 100; ++i) {
    const VornCore::CVector3& past = reader.GetVector3();
    if (past.x != 0.0f || past.y != 0.0f || past.z != 0.0f) return "GetVector3 past the end";
  }
  return "";
}

} // namespace

TEST(StorageThreads, TextWritersAndReadersOnSeparateStoragesAtOnce) {
  const std::vector<std::string> faults = VornTest::ReportsOfThreads(kThreadCount, RunRounds);
  for (int t = 0; t < kThreadCount; ++t)
    EXPECT_EQ(faults[static_cast<std::size_t>(t)], "") << "thread " << t;
}
