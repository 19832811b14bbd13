// String's links to the standard library: the stream output and the case-ignoring hash that
// std::hash<String> uses.
#include <VornCore/string.h>

#include "text/string_block.h"

#include "base/ascii.h"

#include <cstdint>
#include <ostream>

namespace VornCore {

std::size_t String::Hash() const noexcept {
  // FNV-1a over the folded bytes, in the width of size_t. Equal Strings have equal folded texts
  // up to their first zero byte (the length), so they hash alike.
  constexpr bool kWide = sizeof(std::size_t) >= 8;
  constexpr std::size_t kBasis =
      kWide ? static_cast<std::size_t>(14695981039346656037ull) : std::size_t{2166136261u};
  constexpr std::size_t kPrime =
      kWide ? static_cast<std::size_t>(1099511628211ull) : std::size_t{16777619u};
  std::size_t hash = kBasis;
  if (m_text == nullptr) return hash;
  const std::size_t length = detail::TextLength(m_text);
  for (std::size_t i = 0; i < length; ++i) {
    hash ^= static_cast<unsigned char>(detail::AsciiToLower(m_text[i]));
    hash *= kPrime;
  }
  return hash;
}

std::ostream& operator<<(std::ostream& out, const String& s) { return out << s.View(); }

} // namespace VornCore
