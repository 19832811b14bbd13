// The process-wide generation counter that every new identity draws from.
#pragma once

#include <cstdint>

namespace VornCore::detail {

// The counter's value, which the caller stamps into a new identity; the counter then moves on by
// one, wrapping after 4294967295. It starts at 0 when the library is loaded and is never saved.
// No lock: identities are generated from one thread at a time.
uint32_t TakeGenerationCounter();

} // namespace VornCore::detail
