// File readers and name functions on several threads at once: each thread must read its own file
// exactly, and the results that point into the library's buffers must stay each thread's own.
#include "files/sandbox.h"
#include "support/threads.h"

#include <VornCore/custom_file.h>
#include <VornCore/file_names.h>

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using VornTest::Sandbox;

namespace {

constexpr int kThreadCount = 8;
constexpr int kStrings = 3000;

// The strings of thread t's file: lengths and letters of its own, a few beyond GetString's 1023
// characters, each followed by a zero byte.
std::string StringOf(int thread, int i) {
  const std::size_t length =
      static_cast<std::size_t>((i * 31 + thread * 7) % (i % 50 == 0 ? 1500 : 90));
  return std::string(length, static_cast<char>('a' + (thread + i) % 26));
}

// The first fault of one thread, or the empty text.
std::string ReadOwnFile(const Sandbox& sandbox, int thread) {
  const std::string name = "strings" + std::to_string(thread) + ".bin";
  VornCore::CCustomFile file(VornCore::String((sandbox / name).c_str()), nullptr);
  for (int i = 0; i < kStrings; ++i) {
    const char* got = file.GetString();
    if (got == nullptr) return "GetString gave null, string " + std::to_string(i);
    // A string beyond 1023 characters is cut there.
    if (std::string(got) != StringOf(thread, i).substr(0, 1023))
      return "GetString, string " + std::to_string(i);
    // The name functions' results are read only after the next call of another thread may have
    // come: they must still be this thread's.
    const std::string stem = "Dir" + std::to_string(thread) + "/Name" + std::to_string(i);
    const char* changed = VornCore::ChangeExtension((stem + ".PCB").c_str(), "bin");
    const char* removed = VornCore::RemoveExtension((stem + ".Old").c_str());
    std::this_thread::yield();
    std::string lowered = stem;
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (std::string(changed) != lowered + ".bin") return "ChangeExtension: " + std::string(changed);
    if (std::string(removed) != lowered) return "RemoveExtension: " + std::string(removed);
  }
  return "";
}

} // namespace

TEST(FileThreads, SeparateReadersAndNameResultsAtOnce) {
  Sandbox sandbox;
  for (int t = 0; t < kThreadCount; ++t) {
    std::string contents;
    for (int i = 0; i < kStrings; ++i) {
      contents += StringOf(t, i);
      contents += '\0';
    }
    sandbox.Write("strings" + std::to_string(t) + ".bin", contents);
  }
  const std::vector<std::string> faults = VornTest::ReportsOfThreads(
      kThreadCount, [&sandbox](int t) { return ReadOwnFile(sandbox, t); });
  for (int t = 0; t < kThreadCount; ++t)
    EXPECT_EQ(faults[static_cast<std::size_t>(t)], "") << "thread " << t;
}
