// Captures the message boxes that the library raises (LogWarning, LogError, the file layer's
// errors) for the length of a test, so that their texts can be read back exactly (line feeds show
// as blanks in a box).
#pragma once

#include <VornCore/message_box.h>

#include <ostream>
#include <string>
#include <vector>

namespace VornTest {

struct Box {
  std::string text;
  std::string caption;
  unsigned int style;
  bool operator==(const Box& other) const {
    return text == other.text && caption == other.caption && style == other.style;
  }
};

inline std::ostream& operator<<(std::ostream& out, const Box& box) {
  return out << box.caption << " " << box.style << " [" << box.text << "]";
}

// Collects the message boxes raised while it lives, in place of the handler that was set.
class BoxCapture {
public:
  BoxCapture() : m_previous(VornCore::SetMessageBoxHandler(&Capture)) { Boxes().clear(); }
  ~BoxCapture() { VornCore::SetMessageBoxHandler(m_previous); }
  BoxCapture(const BoxCapture&) = delete;
  BoxCapture& operator=(const BoxCapture&) = delete;

  const std::vector<Box>& Raised() const { return Boxes(); }

private:
  static std::vector<Box>& Boxes() {
    static std::vector<Box> boxes;
    return boxes;
  }
  static void Capture(const char* text, const char* caption, unsigned int style) {
    Boxes().push_back({text, caption, style});
  }

  VornCore::MessageBoxHandler m_previous;
};

} // namespace VornTest
