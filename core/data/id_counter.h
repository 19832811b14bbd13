// The process-wide generation counter that every new identity draws from.
#pragma once

#include <cstdint>

namespace VornCore::detail {

// The counter's value, which the caller stamps into a new identity; the counter then moves on by
// one, wrapping after 4294967295. It starts at 0 when the library is loaded and is never saved.
// Taken atomically: no two calls, on any threads, receive the same value (until it wraps).
uint32_t TakeGenerationCounter();

} // namespace VornCore::detail
