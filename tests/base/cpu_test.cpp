// The processor features the wide paths may use: the detection against the kernel's own list,
// and the test seam that forces fewer.
#include "base/cpu.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

namespace {

using namespace VornCore::detail;

constexpr uint32_t kAllFeatures = kCpuSse2 | kCpuSsse3 | kCpuAvx2 | kCpuBmi2 | kCpuNeon;

// Puts the detected features back whatever a test forced.
class Cpu : public ::testing::Test {
protected:
  void TearDown() override { ForceCpuFeaturesForTesting(DetectedCpuFeatures()); }
};

TEST_F(Cpu, DetectionKeepsWhatTheBuildAssumesAndIsInEffect) {
  EXPECT_EQ(DetectedCpuFeatures() & kBuildCpuFeatures, kBuildCpuFeatures);
  EXPECT_EQ(CpuFeatures(), DetectedCpuFeatures());
#if defined(__x86_64__)
  EXPECT_TRUE(HasCpuFeatures(kCpuSse2)) << "x86-64 always has SSE2";
#endif
#if defined(__aarch64__)
  EXPECT_TRUE(HasCpuFeatures(kCpuNeon)) << "AArch64 always has NEON";
#endif
}

#if defined(__x86_64__) || defined(__i386__)
// Linux lists the processor's features by name; where that list can be read it is the truth.
TEST_F(Cpu, DetectionAgreesWithTheKernelsFeatureList) {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line) && line.rfind("flags", 0) != 0) {
  }
  if (line.empty()) GTEST_SKIP() << "no feature list of the kernel here";
  std::istringstream words(line.substr(line.find(':') + 1));
  const std::set<std::string> flags{std::istream_iterator<std::string>(words), {}};
  const struct {
    const char* flag;
    uint32_t feature;
  } kCases[] = {{"sse2", kCpuSse2}, {"ssse3", kCpuSsse3}, {"avx2", kCpuAvx2}, {"bmi2", kCpuBmi2}};
  for (const auto& c : kCases) {
    EXPECT_EQ((DetectedCpuFeatures() & c.feature) != 0, flags.count(c.flag) != 0) << c.flag;
  }
}
#endif

TEST_F(Cpu, ForcingTakesAnySubsetAndRefusesWhatIsMissing) {
  const uint32_t detected = DetectedCpuFeatures();
  for (const uint32_t mask : {0u, detected & kCpuSse2, detected & ~kCpuAvx2, detected}) {
    EXPECT_TRUE(ForceCpuFeaturesForTesting(mask)) << mask;
    EXPECT_EQ(CpuFeatures(), mask);
  }
  ASSERT_TRUE(ForceCpuFeaturesForTesting(kCpuSse2 & detected));
  const uint32_t missing = kAllFeatures & ~detected;
  if (missing == 0) GTEST_SKIP() << "this processor has every feature";
  EXPECT_FALSE(ForceCpuFeaturesForTesting(missing | detected));
  EXPECT_EQ(CpuFeatures(), kCpuSse2 & detected) << "a refused mask changes nothing";
}

} // namespace
