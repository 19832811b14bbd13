// The key of a name for the look-ups of the layers above text, which need not know how a String
// keeps it.
#pragma once

#include <VornCore/string.h>

#include <cstdint>

namespace VornCore::detail {

// A 16-bit hash of the text with A-Z folded to a-z, kept with the text once computed: names that
// compare equal have the same key, so two different keys settle that two names differ. 0 settles
// nothing (an empty text, or one changed through a writable accessor).
uint16_t NameKey(const String& name) noexcept;

} // namespace VornCore::detail
