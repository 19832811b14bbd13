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
// written and outside the lock: a box handler that blocks stops only its own thread, and a box
// handler may itself log. The switches may be flipped from any thread; a call reads them when it
// runs.
//
// The log handler (an in-game console, a remote viewer) sees every line that the log takes: with
// the log switch on and before the unload closes the log, also a line that the file could not
// take (no file could be opened, or the disk is full). See SetLogHandler.
#pragma once

#include <VornCore/export.h>
#include <VornCore/printf_format.h>

namespace VornCore {

VORN_CORE_API void Log(const char* format, ...) VORN_PRINTF_FORMAT(1, 2);
VORN_CORE_API void LogError(const char* format, ...) VORN_PRINTF_FORMAT(1, 2);
VORN_CORE_API void LogWarning(const char* format, ...) VORN_PRINTF_FORMAT(1, 2);

// The log switch: while off, nothing is formatted, opened, written or handed to the log handler.
// On at load.
VORN_CORE_API void EnableLog();
VORN_CORE_API void DisableLog();
VORN_CORE_API bool IsLogEnabled();

// The box switch for LogError and LogWarning. On at load; unattended hosts turn it off.
VORN_CORE_API void EnableMessageBoxOnCriticalLog();
VORN_CORE_API void DisableMessageBoxOnCriticalLog();
VORN_CORE_API bool IsEnabledMessageBoxOnCriticalLog();

// Receives one line of the log: length bytes from line on, the stamp, the prefix, the message and
// its line ends exactly as the file holds them (on Windows each a carriage return and a line feed;
// a message with line feeds inside comes in one call, all its lines together). A zero follows the
// line, not counted in length. The bytes are valid for the call only.
typedef void (*LogHandler)(const char* line, unsigned length, void* user);

// Installs handler, with user handed to every call; a null handler removes it. Each line is
// handed over after it is written to the file, on the thread that logged it, outside the log's
// lock: the handler may take locks of its own and may log, but it is called by several threads
// at once when several log, so it must be safe for that. Each thread's lines reach it whole and in
// that thread's order; lines of different threads may reach it in another order than the file's.
// A line that the handler logs itself, on its own thread, goes to the file only and is not handed
// to the handler again (other threads' lines are).
//
// SetLogHandler may be called from any thread, also from inside the handler. When it returns, no
// thread is still inside a call of the handler it replaced (except the calling thread's own call,
// when it is called from inside the handler) and none will start one: the old user data may then
// be freed. So it waits for those calls: it must not be called while holding anything that a
// running handler waits for. The handler sees the lines of the unload sequence too: one whose data
// goes away earlier (with main) is removed before.
VORN_CORE_API void SetLogHandler(LogHandler handler, void* user);

} // namespace VornCore
