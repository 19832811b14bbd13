#include "id_counter.h"

#include <atomic>

namespace VornCore::detail {
namespace {

// Constant-initialised, so it is 0 before any static object of the library is built. Only the
// uniqueness of the values matters, not their order relative to other memory: relaxed suffices.
std::atomic<uint32_t> g_generationCounter{0};

} // namespace

uint32_t TakeGenerationCounter() {
  return g_generationCounter.fetch_add(1, std::memory_order_relaxed);
}

} // namespace VornCore::detail
