#include <VornCore/message_box.h>

#include "base/platform_dialog.h"

#include <atomic>
#include <cstdio>

namespace VornCore {
namespace {

void WriteBoxToStandardError(const char* text, const char* caption, unsigned int) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
}

// Read by every box, on whichever thread raises it; a handler installed on one thread is used by
// the boxes that any thread raises afterwards.
std::atomic<MessageBoxHandler> g_handler{&WriteBoxToStandardError};

} // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  return g_handler.exchange(handler != nullptr ? handler : &WriteBoxToStandardError);
}

void ShowMessageBox(const char* text, const char* caption, unsigned int style) {
  g_handler.load()(text != nullptr ? text : "", caption != nullptr ? caption : "", style);
}

void SystemMessageBox(const char* text, const char* caption, unsigned int style) {
  const char* shownText = text != nullptr ? text : "";
  const char* shownCaption = caption != nullptr ? caption : "";
  if (!detail::ShowSystemDialog(shownText, shownCaption, style)) {
    WriteBoxToStandardError(shownText, shownCaption, style);
  }
}

} // namespace VornCore
