#include <VornCore/log.h>
#include <VornCore/message_box.h>

#include "log_internal.h"

#include "base/platform_file.h"
#include "base/platform_time.h"

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <new>

namespace VornCore {
namespace {

constexpr int kMessageBufferSize = 16384;

// Room in front of a message for the stamp "[MM/DD/YY HH:MM:SS]  " (21 characters) and the
// longest prefix, "WARNING: " (9): the stamp, prefix and message are then one block, which goes
// to the file in one write.
constexpr std::size_t kStampCapacity = 23;
constexpr std::size_t kHeadRoom = 32;
static_assert(kStampCapacity - 1 + sizeof "WARNING: " - 1 <= kHeadRoom, "no room for the head");

std::atomic<bool> g_logEnabled{true};
std::atomic<bool> g_boxEnabled{true};

// Everything below is guarded by g_lineMutex. A line is stamped, opened for and written while it
// is held, so lines reach the file whole, in the order in which they took the lock, and the file is
// opened (and truncated) by one line only. All of it is constant-initialised and needs no
// destruction, so the unload sequence can log after any other static object is gone.
std::mutex g_lineMutex;
detail::NativeFile g_logFile = detail::kNoFile;
// The stamp text of one calendar second: built again only when a line comes in a later second.
int64_t g_stampSecond = INT64_MIN;
char g_stampText[kStampCapacity] = "";
std::size_t g_stampLength = 0;

// The stamp of the second now. A time that cannot be shown as local time gives "[ ]  ", as empty
// date and time texts would.
void RefreshStamp(int64_t second) {
  char date[16] = "";
  char time[16] = "";
  std::tm local{};
  if (detail::ToLocalTime(second, local)) {
    std::strftime(date, sizeof date, "%m/%d/%y", &local);
    std::strftime(time, sizeof time, "%H:%M:%S", &local);
  }
  const int length = std::snprintf(g_stampText, sizeof g_stampText, "[%s %s]  ", date, time);
  g_stampLength = length > 0 ? std::strlen(g_stampText) : 0;
  g_stampSecond = second;
}

// This thread's line: kHeadRoom bytes for the stamp and the prefix, then the message. Each thread
// formats into its own, so only the write itself is serialised.
char* ThreadMessageBuffer() {
  thread_local char line[kHeadRoom + kMessageBufferSize];
  return line + kHeadRoom;
}

// Formats into message (kMessageBufferSize bytes, kHeadRoom bytes of room before it) and returns
// the message's length up to its first zero, which is where a text printed with "%s" would end.
// vsnprintf cuts the message at the buffer's size, which is the limit of a message.
std::size_t FormatMessage(char* message, const char* format, va_list args) {
  if (format == nullptr || std::vsnprintf(message, kMessageBufferSize, format, args) < 0) {
    message[0] = '\0';
    return 0;
  }
  return std::strlen(message);
}

// Writes one finished line: stamp, two blanks, prefix and message, in one write, before it
// returns. The message is never formatted again, so a '%' it holds reaches the file unchanged.
// The prefix is copied into the room in front of the message.
void WriteLine(const char* prefix, std::size_t prefixLength, char* message, std::size_t length) {
  if (!g_logEnabled.load(std::memory_order_relaxed)) return;
  const std::lock_guard<std::mutex> lock(g_lineMutex);
  const int64_t now = detail::CurrentCalendarTime();
  if (now != g_stampSecond) RefreshStamp(now);

  // Opened lazily; a failed open leaves no file, so that the next line retries.
  if (g_logFile == detail::kNoFile) {
    detail::FileOpenMode mode;
    detail::StreamOpenMode("w", mode);
    g_logFile = detail::OpenFile("Vorn.log", mode).Release();
    if (g_logFile == detail::kNoFile) return;
  }
  char* line = message - prefixLength - g_stampLength;
  std::memcpy(line, g_stampText, g_stampLength);
  std::memcpy(line + g_stampLength, prefix, prefixLength);
  std::size_t written = 0;
  detail::WriteAll(g_logFile, line, g_stampLength + prefixLength + length, written);
}

void LogCritical(const char* prefix, const char* caption, unsigned int style, const char* format,
                 va_list args) {
  char* message = ThreadMessageBuffer();
  const std::size_t length = FormatMessage(message, format, args);
  WriteLine(prefix, std::strlen(prefix), message, length);
  if (!g_boxEnabled.load(std::memory_order_relaxed)) return;

  // The box shows a copy, outside the lock: a handler that logs reuses this thread's buffer, and
  // one that blocks holds up no other thread.
  char shortBody[256];
  std::unique_ptr<char[]> longBody;
  char* body = shortBody;
  if (length >= sizeof shortBody) {
    longBody.reset(new (std::nothrow) char[length + 1]);
    // Without memory for the copy the box shows the buffer itself.
    body = longBody != nullptr ? longBody.get() : message;
  }
  if (body != message) std::memcpy(body, message, length + 1);
  for (char* c = body; *c != '\0'; ++c) {
    if (*c == '\n') *c = ' ';
  }
  ShowMessageBox(body, caption, style);
}

} // namespace

void Log(const char* format, ...) {
  if (!g_logEnabled.load(std::memory_order_relaxed)) return;
  char* message = ThreadMessageBuffer();
  va_list args;
  va_start(args, format);
  const std::size_t length = FormatMessage(message, format, args);
  va_end(args);
  WriteLine("", 0, message, length);
}

void LogError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogCritical("ERROR: ", "VornERROR", 16, format, args);
  va_end(args);
}

void LogWarning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogCritical("WARNING: ", "VornWARNING", 48, format, args);
  va_end(args);
}

void EnableLog() { g_logEnabled.store(true, std::memory_order_relaxed); }
void DisableLog() { g_logEnabled.store(false, std::memory_order_relaxed); }
bool IsLogEnabled() { return g_logEnabled.load(std::memory_order_relaxed); }

void EnableMessageBoxOnCriticalLog() { g_boxEnabled.store(true, std::memory_order_relaxed); }
void DisableMessageBoxOnCriticalLog() { g_boxEnabled.store(false, std::memory_order_relaxed); }
bool IsEnabledMessageBoxOnCriticalLog() { return g_boxEnabled.load(std::memory_order_relaxed); }

void detail::CloseLogStream() {
  const std::lock_guard<std::mutex> lock(g_lineMutex);
  if (g_logFile == detail::kNoFile) return;
  detail::CloseNativeFile(g_logFile);
  g_logFile = detail::kNoFile;
}

} // namespace VornCore
