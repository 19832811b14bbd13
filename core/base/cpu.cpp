// Detection of the processor's features, once, while the library loads.
#include "base/cpu.h"

namespace VornCore::detail {
namespace {

uint32_t Detect() noexcept {
  uint32_t features = kBuildCpuFeatures;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  // The compiler's own reading of CPUID, the operating system's support of the wide registers
  // included.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("sse2") != 0) features |= kCpuSse2;
  if (__builtin_cpu_supports("ssse3") != 0) features |= kCpuSsse3;
  if (__builtin_cpu_supports("avx2") != 0) features |= kCpuAvx2;
  if (__builtin_cpu_supports("bmi2") != 0) features |= kCpuBmi2;
#endif
  // Elsewhere the build's features are all there is: AArch64 always has NEON.
  return features;
}

} // namespace

// Constant-initialised, so it holds the build's features before any dynamic initialiser runs.
std::atomic<uint32_t> g_cpuFeatures{kBuildCpuFeatures};

uint32_t DetectedCpuFeatures() noexcept {
  static const uint32_t detected = Detect();
  return detected;
}

namespace {
// Replaces the build's features by the detected ones as the library loads.
bool PublishDetected() noexcept {
  g_cpuFeatures.store(DetectedCpuFeatures(), std::memory_order_relaxed);
  return true;
}
const bool g_published = PublishDetected();
} // namespace

bool ForceCpuFeaturesForTesting(uint32_t mask) noexcept {
  if ((mask & ~DetectedCpuFeatures()) != 0) return false;
  g_cpuFeatures.store(mask, std::memory_order_relaxed);
  return true;
}

} // namespace VornCore::detail
