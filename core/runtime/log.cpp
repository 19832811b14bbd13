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
#include <thread>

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
// whose line feeds need more is written in pieces. One byte more ends the line with a zero for the
// handler.
constexpr std::size_t kTailRoom = 256;
constexpr std::size_t kLineSize = kHeadRoom + kMessageBufferSize + kTailRoom + 1;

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

// The handler and its user pointer, read as a pair by every line. Each installation flips the
// generation; a call counts itself in its generation's counter while the lock is held, so that
// SetLogHandler can wait for the calls of the handler it took out. SetLogHandler calls are
// serialised by g_handlerSetMutex, so at most two generations are alive at once.
struct Handler {
  LogHandler function;
  void* user;
};
Handler g_handler{nullptr, nullptr};
unsigned g_handlerGeneration = 0;
std::atomic<unsigned> g_handlerCalls[2]{{0}, {0}};
std::mutex g_handlerSetMutex;

// Set on a thread while it is inside a call of the handler: the lines it logs then go to the file
// only, and are formatted into a block of their own, since the thread's buffer holds the line that
// the handler is reading.
thread_local bool t_inHandler = false;
thread_local unsigned t_handlerGeneration = 0;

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

// Where a line is formatted: kHeadRoom bytes for the stamp and the prefix, the message, then
// kTailRoom. Each thread formats into its own buffer, so only the write itself is serialised.
// Inside the handler a line takes a block from the heap instead (none without memory: the line is
// lost), so that the line the handler was given stays as it is.
class LineBuffer {
public:
  LineBuffer() {
    if (!t_inHandler) {
      thread_local char line[kLineSize];
      m_message = line + kHeadRoom;
      return;
    }
    m_nested.reset(new (std::nothrow) char[kLineSize]);
    m_message = m_nested != nullptr ? m_nested.get() + kHeadRoom : nullptr;
  }
  char* Message() const { return m_message; }

private:
  std::unique_ptr<char[]> m_nested;
  char* m_message = nullptr;
};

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

// The number of bytes by which the platform's line ends make text longer than its line feeds.
std::size_t LineEndGrowth(const char* text, std::size_t size) {
  const std::size_t endLength = std::strlen(detail::TextLineEnd());
  if (endLength == 1) return 0;
  std::size_t feeds = 0;
  for (std::size_t i = 0; i < size; ++i) feeds += text[i] == '\n';
  return feeds * (endLength - 1);
}

// Copies text (size bytes) to to, every line feed as the platform's line end, and ends it with a
// zero. The two may overlap where to is text itself: every byte moves by the growth still ahead
// of it, so the copy runs from the back.
void SpreadLineEnds(const char* text, std::size_t size, std::size_t growth, char* to) {
  const char* const lineEnd = detail::TextLineEnd();
  const std::size_t endLength = std::strlen(lineEnd);
  char* at = to + size + growth;
  *at = '\0';
  if (growth == 0) {
    if (to != text) std::memmove(to, text, size);
    return;
  }
  for (std::size_t i = size; i-- > 0;) {
    if (text[i] == '\n') {
      at -= endLength;
      std::copy(lineEnd, lineEnd + endLength, at);
    } else {
      *--at = text[i];
    }
  }
}

// Writes text (size bytes) in parts, each line feed as the platform's line end: for a line whose
// line ends need more room than there is behind it.
bool WriteInParts(const char* text, std::size_t size, std::size_t& written) {
  const char* const lineEnd = detail::TextLineEnd();
  const std::size_t endLength = std::strlen(lineEnd);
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

// Appends a line (size bytes, its line ends already the platform's where spread, else plain
// line feeds), after the line end that a part line left by an earlier failure lacks.
void AppendLine(const char* line, std::size_t size, bool spread) {
  std::size_t written = 0;
  if (g_tailUnended) {
    const char* const lineEnd = detail::TextLineEnd();
    if (!detail::WriteAll(g_logFile, lineEnd, std::strlen(lineEnd), written)) return;
    g_tailUnended = false;
  }
  const bool ok =
      spread ? detail::WriteAll(g_logFile, line, size, written) : WriteInParts(line, size, written);
  if (!ok && written > 0) CutBack(written);
}

// Hands a line to the handler, outside the log's lock. A line whose line ends could not be spread
// in place is spread into a copy (without memory for it the handler gets its plain line feeds).
// The call is taken off its generation's counter however it ends.
void CallHandler(const Handler& handler, unsigned generation, const char* line, std::size_t size,
                 bool spread) {
  std::unique_ptr<char[]> copy;
  if (!spread) {
    const std::size_t growth = LineEndGrowth(line, size);
    copy.reset(new (std::nothrow) char[size + growth + 1]);
    if (copy != nullptr) {
      SpreadLineEnds(line, size, growth, copy.get());
      line = copy.get();
      size += growth;
    }
  }
  struct InHandler {
    explicit InHandler(unsigned generation) : m_generation(generation) {
      t_inHandler = true;
      t_handlerGeneration = generation;
    }
    InHandler(const InHandler&) = delete;
    InHandler& operator=(const InHandler&) = delete;
    ~InHandler() {
      t_inHandler = false;
      g_handlerCalls[m_generation].fetch_sub(1, std::memory_order_release);
    }
    unsigned m_generation;
  };
  const InHandler inside(generation);
  handler.function(line, static_cast<unsigned>(size), handler.user);
}

// Writes one finished line: stamp, two blanks, prefix and message, in one write, before it
// returns, then hands it to the handler. The message is never formatted again, so a '%' it holds
// reaches the file unchanged. The prefix is copied into the room in front of the message. Every
// line ends with a line end: a message gets one when it has none of its own, or was cut at the
// buffer's end or at a zero byte. The handler gets every line that the log takes, also when the
// file cannot be opened or written.
void WriteLine(const char* prefix, std::size_t prefixLength, char* message, std::size_t length) {
  if (length == 0 || message[length - 1] != '\n') message[length++] = '\n';
  char* line = nullptr;
  std::size_t size = 0;
  bool spread = false;
  Handler handler{nullptr, nullptr};
  unsigned generation = 0;
  {
    const LineLock lock;
    if (!g_logEnabled.load(std::memory_order_relaxed) || g_logClosed) return;
    const int64_t now = detail::CurrentCalendarTime();
    if (now != g_stampSecond) RefreshStamp(now);

    line = message - prefixLength - g_stampLength;
    std::memcpy(line, g_stampText, g_stampLength);
    std::memcpy(line + g_stampLength, prefix, prefixLength);
    size = g_stampLength + prefixLength + length;
    const std::size_t growth = LineEndGrowth(line, size);
    spread = growth <= kTailRoom;
    if (spread) {
      SpreadLineEnds(line, size, growth, line);
      size += growth;
    } else {
      line[size] = '\0';
    }
    if (g_handler.function != nullptr && !t_inHandler) {
      handler = g_handler;
      generation = g_handlerGeneration;
      g_handlerCalls[generation].fetch_add(1, std::memory_order_relaxed);
    }

    if (OpenLog()) {
      // Another process appending to the file waits until this line is written, also where the
      // system does not keep two appends apart by itself. At the exit, once the other threads are
      // stopped, one of them may have left it held: then it is not waited for.
      const bool appending =
          detail::LockAppending(g_logFile, !g_otherThreadsEnded.load(std::memory_order_acquire));
      AppendLine(line, size, spread);
      if (appending) detail::UnlockAppending(g_logFile);
    }
  }
  if (handler.function != nullptr) CallHandler(handler, generation, line, size, spread);
}

void LogCritical(const char* prefix, const char* caption, unsigned int style, const char* format,
                 va_list args) {
  const LineBuffer buffer;
  char* message = buffer.Message();
  if (message == nullptr) return;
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
  const LineBuffer buffer;
  char* message = buffer.Message();
  if (message == nullptr) return;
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

void SetLogHandler(LogHandler handler, void* user) {
  const std::lock_guard<std::mutex> setting(g_handlerSetMutex);
  unsigned retired = 0;
  {
    const LineLock lock;
    retired = g_handlerGeneration;
    g_handler = Handler{handler, handler != nullptr ? user : nullptr};
    g_handlerGeneration ^= 1u;
  }
  // The calls that took the handler out before the swap end on their own threads; a call of this
  // thread (SetLogHandler from inside the handler) is left running. Threads the system has stopped
  // at the exit never end theirs.
  const unsigned own = t_inHandler && t_handlerGeneration == retired ? 1u : 0u;
  while (g_handlerCalls[retired].load(std::memory_order_acquire) > own &&
         !g_otherThreadsEnded.load(std::memory_order_acquire)) {
    std::this_thread::yield();
  }
}

void detail::CloseLogStream() {
  const LineLock lock;
  g_logClosed = true;
  if (g_logFile == detail::kNoFile) return;
  detail::CloseNativeFile(g_logFile);
  g_logFile = detail::kNoFile;
}

void detail::EndOfOtherThreads() { g_otherThreadsEnded.store(true, std::memory_order_release); }

} // namespace VornCore
