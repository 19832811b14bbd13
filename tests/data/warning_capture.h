// Captures the message boxes of LogWarning and LogError for the length of a test, so that the
// warnings of wrong releases can be read back exactly (line feeds show as blanks in a box).
#pragma once

#include <VornCore/message_box.h>

#include <string>
#include <vector>

namespace VornTest {

struct CapturedBox {
  std::string text;
  std::string caption;
  unsigned int style;
};

class BoxCapture {
public:
  BoxCapture() : m_previous(VornCore::SetMessageBoxHandler(&Record)) { Boxes().clear(); }
  ~BoxCapture() { VornCore::SetMessageBoxHandler(m_previous); }
  BoxCapture(const BoxCapture&) = delete;
  BoxCapture& operator=(const BoxCapture&) = delete;

  const std::vector<CapturedBox>& boxes() const { return Boxes(); }

private:
  static std::vector<CapturedBox>& Boxes() {
    static std::vector<CapturedBox> boxes;
    return boxes;
  }
  static void Record(const char* text, const char* caption, unsigned int style) {
    Boxes().push_back({text, caption, style});
  }

  VornCore::MessageBoxHandler m_previous;
};

} // namespace VornTest
