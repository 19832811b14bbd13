/*
 * Reduces a String to the 16-bit folded key of its text.
 */
#include "text/name_key.h"

#include "text/string_block.h"

namespace VornCore::detail {

uint16_t NameKey(const String& name) noexcept { return FoldedKey(name.Get()); }

} // namespace VornCore::detail
