// The processor features the library's wide paths may use: what the compiler may assume for all
// code (known while compiling) and what the processor running it has (detected once, when the
// library loads). Every choice between a wide path and a portable one asks here.
#pragma once

#include <atomic>
#include <cstdint>

// The compile-time answer for four-float math lanes: the compiler's portable vector extension
// where GCC or Clang offer it, plain arrays elsewhere. VORN_MATH_SCALAR_LANES (set by the build
// that checks both forms give the same bits) asks for plain arrays.
#if defined(__has_builtin) && !defined(VORN_MATH_SCALAR_LANES)
#if __has_builtin(__builtin_shufflevector)
#define VORN_CPU_VECTOR_LANES 1
#endif
#endif

namespace VornCore::detail {

// One bit each, so that a set of them is a mask.
enum CpuFeature : uint32_t {
  kCpuSse2 = 1u << 0,
  kCpuSsse3 = 1u << 1,
  kCpuAvx2 = 1u << 2,
  kCpuBmi2 = 1u << 3,
  kCpuNeon = 1u << 4,
};

// The features every processor the build runs on has, since the compiler was told it may use
// them anywhere.
constexpr uint32_t kBuildCpuFeatures = 0
#if defined(__SSE2__)
                                       | kCpuSse2
#endif
#if defined(__SSSE3__)
                                       | kCpuSsse3
#endif
#if defined(__AVX2__)
                                       | kCpuAvx2
#endif
#if defined(__BMI2__)
                                       | kCpuBmi2
#endif
#if defined(__ARM_NEON)
                                       | kCpuNeon
#endif
    ;

// The features in effect: those detected, or fewer while a test has asked for fewer. Until the
// detection has run (code run by other static initialisers) they are the build's own.
extern std::atomic<uint32_t> g_cpuFeatures;

inline uint32_t CpuFeatures() noexcept { return g_cpuFeatures.load(std::memory_order_relaxed); }

// Whether every feature of mask may be used now.
inline bool HasCpuFeatures(uint32_t mask) noexcept { return (CpuFeatures() & mask) == mask; }

// What the processor has, whatever a test asked for.
uint32_t DetectedCpuFeatures() noexcept;

// Test seam: every later choice sees exactly the features of mask, so that a test can run each
// path on a host that would choose another. False, and nothing changed, when the processor lacks
// one of them; ForceCpuFeaturesForTesting(DetectedCpuFeatures()) goes back. The tests link the
// library's static build, so this is not exported: it is no part of the library's interface.
bool ForceCpuFeaturesForTesting(uint32_t mask) noexcept;

} // namespace VornCore::detail
