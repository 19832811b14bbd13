// The log: one process-wide text file, "Vorn.log", in the directory that is current when the
// first line is written. It is created (truncated) by the first line of a process and flushed after
// every line, so nothing is lost if the process dies.
//
// Each line is "[MM/DD/YY HH:MM:SS]  message" in local time. Messages are printf formats and carry
// their own line end: none is added. A formatted message is cut at 16383 characters.
//
// LogError and LogWarning prefix the line with "ERROR: " or "WARNING: " and, while the box switch
// is on, also raise a message box (captions "VornERROR" style 16, "VornWARNING" style 48) whose
// body is the message with every line feed turned into a blank. The log line is written first.
//
// Threads: Log, LogError and LogWarning may be called from any number of threads at once. Each
// thread formats into a buffer of its own; the stamp and the write of a line are serialised, so
// every line reaches the file whole, none is lost, the lines of one thread keep their order, and
// the file is opened (and truncated) by one line only. The box is raised after the line is
// written and outside the lock: a handler that blocks stops only its own thread, and a handler
// may itself log. The switches may be flipped from any thread; a call reads them when it runs.
#pragma once

#include <VornCore/export.h>
#include <VornCore/printf_format.h>

namespace VornCore {

VORN_CORE_API void Log(const char* format, ...) VORN_PRINTF_FORMAT(1, 2);
VORN_CORE_API void LogError(const char* format, ...) VORN_PRINTF_FORMAT(1, 2);
VORN_CORE_API void LogWarning(const char* format, ...) VORN_PRINTF_FORMAT(1, 2);

// The log switch: while off, nothing is formatted, opened or written. On at load.
VORN_CORE_API void EnableLog();
VORN_CORE_API void DisableLog();
VORN_CORE_API bool IsLogEnabled();

// The box switch for LogError and LogWarning. On at load; unattended hosts turn it off.
VORN_CORE_API void EnableMessageBoxOnCriticalLog();
VORN_CORE_API void DisableMessageBoxOnCriticalLog();
VORN_CORE_API bool IsEnabledMessageBoxOnCriticalLog();

} // namespace VornCore
