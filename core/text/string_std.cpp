// String's links to the standard library: the stream output and the case-ignoring hash that
// std::hash<String> uses.
#include <VornCore/string.h>

#include "text/string_block.h"

#include "base/ascii.h"

#include <ostream>

namespace VornCore {

std::size_t String::Hash() const noexcept {
  // Equal Strings have equal folded texts up to their first zero byte (the length), so they hash
  // alike.
  const std::size_t length = m_text != nullptr ? detail::TextLength(m_text) : 0;
  return detail::AsciiFoldedFnv1a<std::size_t>(m_text, length);
}

std::ostream& operator<<(std::ostream& out, const String& s) { return out << s.View(); }

} // namespace VornCore
