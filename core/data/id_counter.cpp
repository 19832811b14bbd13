#include "id_counter.h"

namespace VornCore::detail {
namespace {

// Constant-initialised, so it is 0 before any static object of the library is built.
uint32_t g_generationCounter = 0;

} // namespace

uint32_t TakeGenerationCounter() { return g_generationCounter++; }

} // namespace VornCore::detail
