#include <VornCore/message_box.h>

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

} // namespace VornCore
