// A real writer killed with SIGKILL at random moments: a child process saves large storages over
// one file, generation after generation, until the test kills it. Whenever it dies, the file holds
// one whole generation (every word of it the generation's number, the full length), never a cut or
// mixed one, and what the writer left beside it is a recognisable temporary file.
#include "files/sandbox.h"

#include <VornCore/VornCore.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace VornTest {
namespace {

constexpr std::size_t kWords = 4u << 20; // 32 MiB
constexpr int kRounds = 12;

// Saves generation after generation over path, from first on, until it is killed.
[[noreturn]] void WriteForever(const std::string& path, uint64_t first) {
  std::vector<uint64_t> words(kWords);
  for (uint64_t generation = first;; ++generation) {
    std::fill(words.begin(), words.end(), generation);
    VornCore::CIOStorage storage(static_cast<unsigned int>(kWords * sizeof(uint64_t)),
                                 words.data());
    if (!storage.ExportToDisk(path.c_str(), nullptr)) _exit(1);
  }
}

// The generation the file holds whole; -1 for a file that holds no single one.
int64_t WholeGeneration(const std::string& path) {
  const std::string bytes = ReadFile(path);
  if (bytes.size() != kWords * sizeof(uint64_t)) return -1;
  uint64_t first = 0;
  std::memcpy(&first, bytes.data(), sizeof first);
  for (std::size_t i = 0; i < kWords; ++i) {
    uint64_t word = 0;
    std::memcpy(&word, bytes.data() + i * sizeof word, sizeof word);
    if (word != first) return -1;
  }
  return static_cast<int64_t>(first);
}

TEST(CrashKill, AWriterKilledAtRandomMomentsLeavesOneWholeGeneration) {
  Sandbox box;
  const std::string path = box / "big.sav";
  {
    std::vector<uint64_t> words(kWords, 0);
    WriteFile(path, std::string(reinterpret_cast<const char*>(words.data()),
                                words.size() * sizeof(uint64_t)));
  }
  const unsigned seed = std::random_device{}();
  RecordProperty("seed", static_cast<int>(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay(0, 150);
  int64_t last = 0;
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round << ", seed " << seed);
    const uint64_t first = static_cast<uint64_t>(round) * 1000;
    std::fflush(nullptr);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) WriteForever(path, first);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
    ASSERT_EQ(kill(writer, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself, status " << status;

    const int64_t generation = WholeGeneration(path);
    const bool earlier = generation == last;
    const bool ofThisRound = generation >= static_cast<int64_t>(first) &&
                             generation < static_cast<int64_t>(first + 1000);
    EXPECT_TRUE(earlier || ofThisRound)
        << "the file holds generation " << generation << "; the last whole one before was " << last;
    if (generation >= 0) last = generation;
    // A killed writer may leave its temporary file; it goes before the next round, once its
    // name is known for one.
    DIR* listing = opendir(box.Path().c_str());
    ASSERT_NE(listing, nullptr);
    while (const dirent* entry = readdir(listing)) {
      const std::string name = entry->d_name;
      if (name == "." || name == ".." || name == "big.sav") continue;
      EXPECT_EQ(name.rfind(".big.sav.vorn-", 0), 0u) << "an unknown file " << name;
      std::remove((box / name).c_str());
    }
    closedir(listing);
  }
}

} // namespace
} // namespace VornTest
