// Message boxes.
//
// The library raises a modal box for error and warning log lines (while the box switch of the log
// is on) and for a few fatal conditions. Every box goes through one process-wide handler. The
// default handler writes "caption: text" as one line to standard error and returns at once, so an
// unattended host is never blocked; a GUI host installs a handler that shows a real dialog, such
// as the system's own box that SystemMessageBox shows:
//   VornCore::SetMessageBoxHandler(&VornCore::SystemMessageBox);
//
// The style values keep their Windows meaning: 0 plain OK box, 16 OK with the error icon,
// 48 OK with the warning icon.
//
// Threads: a box is shown on the thread that raises it, through the handler installed last; the
// handler may be replaced from any thread and must itself be safe to call from several threads.
#pragma once

#include <VornCore/export.h>

namespace VornCore {

typedef void (*MessageBoxHandler)(const char* text, const char* caption, unsigned int style);

// Installs handler and returns the previous one; a null handler restores the default.
VORN_CORE_API MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Shows a box through the current handler. Null texts are shown as empty texts.
VORN_CORE_API void ShowMessageBox(const char* text, const char* caption, unsigned int style);

// A ready handler: the system's modal box (MessageBoxA without owner window on Windows), which
// blocks the calling thread until it is closed. Where the system has no box of its own (POSIX), it
// writes the line the default handler writes.
VORN_CORE_API void SystemMessageBox(const char* text, const char* caption, unsigned int style);

} // namespace VornCore
