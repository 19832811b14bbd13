#include <VornCore/message_box.h>

#include "base/platform_dialog.h"

#include <cstdio>

namespace VornCore {
namespace {

void WriteBoxToStandardError(const char* text, const char* caption, unsigned int) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
}

MessageBoxHandler g_handler = &WriteBoxToStandardError;

} // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  MessageBoxHandler previous = g_handler;
  g_handler = handler != nullptr ? handler : &WriteBoxToStandardError;
  return previous;
}

void ShowMessageBox(const char* text, const char* caption, unsigned int style) {
  g_handler(text != nullptr ? text : "", caption != nullptr ? caption : "", style);
}

void SystemMessageBox(const char* text, const char* caption, unsigned int style) {
  const char* shownText = text != nullptr ? text : "";
  const char* shownCaption = caption != nullptr ? caption : "";
  if (!detail::ShowSystemDialog(shownText, shownCaption, style)) {
    WriteBoxToStandardError(shownText, shownCaption, style);
  }
}

} // namespace VornCore
