#include <VornCore/message_box.h>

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

} // namespace VornCore
