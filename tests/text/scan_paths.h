// The scans of the comparisons and searches, each forced in turn through the processor features
// the library may use, so that every path runs on a host that would choose another.
#pragma once

#include "base/cpu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace VornTest {

struct ScanPath {
  const char* name;
  uint32_t features;
};

inline void PrintTo(const ScanPath& path, std::ostream* out) { *out << path.name; }

inline const ScanPath kScanPaths[] = {
    {"Avx2", VornCore::detail::kCpuSse2 | VornCore::detail::kCpuAvx2},
    {"Sse2", VornCore::detail::kCpuSse2},
    {"Bytes", 0},
};

inline std::string ScanPathName(const ::testing::TestParamInfo<ScanPath>& info) {
  return info.param.name;
}

// Runs each test with only the features of its path, and skips it where the processor lacks
// them. A path whose features the build has no scan for runs the portable scan.
class OnScanPath : public ::testing::TestWithParam<ScanPath> {
protected:
  void SetUp() override {
    if (!VornCore::detail::ForceCpuFeaturesForTesting(GetParam().features))
      GTEST_SKIP() << GetParam().name << " is not available here";
  }
  void TearDown() override {
    VornCore::detail::ForceCpuFeaturesForTesting(VornCore::detail::DetectedCpuFeatures());
  }
};

} // namespace VornTest
