// The log: one process-wide text file, "Vorn.log", in the directory that is current when the
// first line is written. It is created (truncated) by the first line of a process, written at its
// end from then on, and every line is in the file when the call returns, so nothing is lost if the
// process dies. Two processes that log into one directory interleave whole lines. Programs
// the process starts do not inherit the file. When the library unloads, the log is closed for
// good: a thread that logs on afterwards writes nothing.
//
// Each line is "[MM/DD/YY HH:MM:SS]  message" in local time. Messages are printf formats and carry
// their own line end; one that has none (or is cut at 16383 characters, or at a zero byte that
// "%c" printed) gets one, so every line ends. On Windows the file is text: every line end is
// written as a carriage return and a line feed. A write that fails part-way (a full disk) is taken
// back, so the file holds whole lines only.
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
