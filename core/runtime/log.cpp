#include <VornCore/log.h>
#include <VornCore/message_box.h>

#include "log_internal.h"

#include "base/platform_file.h"
#include "base/platform_time.h"

#include <algorithm>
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
// Room behind a message for what its line feeds grow by where a line ends with two bytes: a line
// whose line feeds need more is written in pieces.
constexpr std::size_t kTailRoom = 256;

std::atomic<bool> g_logEnabled{true};
std::atomic<bool> g_boxEnabled{true};
// Set when the system has stopped every other thread of the process (see EndOfOtherThreads).
std::atomic<bool> g_otherThreadsEnded{false};

// Everything below is guarded by g_lineMutex. A line is stamped, opened for and written while it
// is held, so lines reach the file whole, in the order in which they took the lock, and the file is
// opened (and truncated) by one line only. All of it is constant-initialised and needs no
// destruction, so the unload sequence can log after any other static object is gone.
std::mutex g_lineMutex;
detail::NativeFile g_logFile = detail::kNoFile;
// Closed by the unload for good: a line that comes later, from a thread still running, is dropped
// instead of opening (and truncating) the file again.
bool g_logClosed = false;
// The file ends inside a line: a write failed part-way and could not be taken back.
bool g_tailUnended = false;
// The stamp text of one calendar second: built again only when a line comes in a later second.
int64_t g_stampSecond = INT64_MIN;
char g_stampText[kStampCapacity] = "";
std::size_t g_stampLength = 0;

// Holds g_lineMutex, with one exception: once the system has stopped the other threads (Windows
// does so at the exit before it unloads the libraries), a lock that one of them held is never
// given back, and the thread left, the only one, goes on without it.
class LineLock {
public:
  LineLock() : m_lock(g_lineMutex, std::defer_lock) {
    if (g_otherThreadsEnded.load(std::memory_order_acquire)) {
      static_cast<void>(m_lock.try_lock());
    } else {
      m_lock.lock();
    }
  }

private:
  std::unique_lock<std::mutex> m_lock;
};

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

// This thread's line: kHeadRoom bytes for the stamp and the prefix, the message, then kTailRoom.
// Each thread formats into its own, so only the write itself is serialised.
char* ThreadMessageBuffer() {
  thread_local char line[kHeadRoom + kMessageBufferSize + kTailRoom];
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

// Opens the file on the first line: created or emptied once, then written at its end only, so
// that the whole lines of another process writing the same file fall between this one's instead
// of over them. Programs the process starts do not inherit it. A failed open leaves no file, so
// that the next line retries.
bool OpenLog() {
  if (g_logFile != detail::kNoFile) return true;
  detail::FileOpenMode mode;
  mode.access = detail::FileAccess::kWrite;
  mode.create = true;
  mode.truncate = true;
  mode.append = true;
  mode.inheritable = false;
  g_logFile = detail::OpenFile("Vorn.log", mode).Release();
  return g_logFile != detail::kNoFile;
}

// After a write that failed part-way (a full disk), takes its bytes off the end of the file again,
// so that the file holds whole lines only. Where that cannot be done the part line stays, and the
// next line ends it first. Another process appending at this very moment would meet the same full
// disk.
void CutBack(std::size_t written) {
  uint64_t end = 0;
  if (detail::EndOffset(g_logFile, end) && end >= written &&
      detail::TruncateFile(g_logFile, end - written)) {
    return;
  }
  g_tailUnended = true;
}

// Writes text (size bytes, kTailRoom bytes of room behind them), its line feeds as the platform's
// line ends, in one write where the room allows.
bool WriteText(char* text, std::size_t size, std::size_t& written) {
  const char* const lineEnd = detail::TextLineEnd();
  const std::size_t endLength = std::strlen(lineEnd);
  if (endLength == 1 && lineEnd[0] == '\n') return detail::WriteAll(g_logFile, text, size, written);

  std::size_t feeds = 0;
  for (std::size_t i = 0; i < size; ++i) feeds += text[i] == '\n';
  const std::size_t growth = feeds * (endLength - 1);
  if (growth <= kTailRoom) {
    // Spread out in place from the back: every byte moves by the growth still ahead of it.
    char* to = text + size + growth;
    for (std::size_t i = size; i-- > 0;) {
      if (text[i] == '\n') {
        to -= endLength;
        std::copy(lineEnd, lineEnd + endLength, to);
      } else {
        *--to = text[i];
      }
    }
    return detail::WriteAll(g_logFile, text, size + growth, written);
  }
  // A line of many line feeds: each part, then its line end.
  written = 0;
  for (std::size_t begin = 0; begin < size;) {
    const char* feed = static_cast<const char*>(std::memchr(text + begin, '\n', size - begin));
    const std::size_t part =
        (feed != nullptr ? static_cast<std::size_t>(feed - text) : size) - begin;
    std::size_t done = 0;
    const bool ok = detail::WriteAll(g_logFile, text + begin, part, done);
    written += done;
    if (!ok) return false;
    begin += part;
    if (feed == nullptr) break;
    if (!detail::WriteAll(g_logFile, lineEnd, endLength, done)) {
      written += done;
      return false;
    }
    written += done;
    ++begin;
  }
  return true;
}

// Appends a line (size bytes, kTailRoom bytes of room behind them), after the line end that a
// part line left by an earlier failure lacks.
void AppendLine(char* line, std::size_t size) {
  std::size_t written = 0;
  if (g_tailUnended) {
    const char* const lineEnd = detail::TextLineEnd();
    if (!detail::WriteAll(g_logFile, lineEnd, std::strlen(lineEnd), written)) return;
    g_tailUnended = false;
  }
  if (!WriteText(line, size, written) && written > 0) CutBack(written);
}

// Writes one finished line: stamp, two blanks, prefix and message, in one write, before it
// returns. The message is never formatted again, so a '%' it holds reaches the file unchanged.
// The prefix is copied into the room in front of the message. Every line ends with a line end: a
// message gets one when it has none of its own, or was cut at the buffer's end or at a zero byte.
void WriteLine(const char* prefix, std::size_t prefixLength, char* message, std::size_t length) {
  if (length == 0 || message[length - 1] != '\n') message[length++] = '\n';
  const LineLock lock;
  if (!g_logEnabled.load(std::memory_order_relaxed) || g_logClosed) return;
  const int64_t now = detail::CurrentCalendarTime();
  if (now != g_stampSecond) RefreshStamp(now);
  if (!OpenLog()) return;

  char* line = message - prefixLength - g_stampLength;
  std::memcpy(line, g_stampText, g_stampLength);
  std::memcpy(line + g_stampLength, prefix, prefixLength);
  // Another process appending to the file waits until this line is written, also where the
  // system does not keep two appends apart by itself. At the exit, once the other threads are
  // stopped, one of them may have left it held: then it is not waited for.
  const bool appending =
      detail::LockAppending(g_logFile, !g_otherThreadsEnded.load(std::memory_order_acquire));
  AppendLine(line, g_stampLength + prefixLength + length);
  if (appending) detail::UnlockAppending(g_logFile);
}

void LogCritical(const char* prefix, const char* caption, unsigned int style, const char* format,
                 va_list args) {
  char* message = ThreadMessageBuffer();
  const std::size_t length = FormatMessage(message, format, args);
  const bool box = g_boxEnabled.load(std::memory_order_relaxed);

  // The box shows a copy, taken before the line is written (which adds to the message in place)
  // and shown outside the lock: a handler that logs reuses this thread's buffer, and one that
  // blocks holds up no other thread. Without memory for a long copy the box shows the message's
  // beginning.
  char shortBody[256];
  std::unique_ptr<char[]> longBody;
  char* body = shortBody;
  std::size_t bodyLength = length;
  if (box && length >= sizeof shortBody) {
    longBody.reset(new (std::nothrow) char[length + 1]);
    if (longBody != nullptr) {
      body = longBody.get();
    } else {
      bodyLength = sizeof shortBody - 1;
    }
  }
  if (box) {
    std::memcpy(body, message, bodyLength);
    body[bodyLength] = '\0';
    for (char* c = body; *c != '\0'; ++c) {
      if (*c == '\n') *c = ' ';
    }
  }
  WriteLine(prefix, std::strlen(prefix), message, length);
  if (box) ShowMessageBox(body, caption, style);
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
  const LineLock lock;
  g_logClosed = true;
  if (g_logFile == detail::kNoFile) return;
  detail::CloseNativeFile(g_logFile);
  g_logFile = detail::kNoFile;
}

void detail::EndOfOtherThreads() { g_otherThreadsEnded.store(true, std::memory_order_release); }

} // namespace VornCore
