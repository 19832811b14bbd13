#include <VornCore/log.h>
#include <VornCore/message_box.h>

#include "log_internal.h"

#include "base/platform_time.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace VornCore {
namespace {

constexpr int kMessageBufferSize = 16384;

bool g_logEnabled = true;
bool g_boxEnabled = true;
FILE* g_logStream = nullptr;

char g_plainBuffer[kMessageBufferSize];
char g_errorBuffer[kMessageBufferSize];
char g_warningBuffer[kMessageBufferSize];

// Writes one finished line: stamp, two blanks, prefix and message, then flushes. The message is
// never formatted again, so a '%' it holds reaches the file unchanged.
void WriteLine(const char* prefix, const char* message) {
  if (!g_logEnabled) return;

  char date[16] = "";
  char time[16] = "";
  std::tm local{};
  if (detail::ToLocalTime(detail::CurrentCalendarTime(), local)) {
    std::strftime(date, sizeof date, "%m/%d/%y", &local);
    std::strftime(time, sizeof time, "%H:%M:%S", &local);
  }

  // Opened lazily; a failed open leaves the stream null so that the next line retries.
  if (g_logStream == nullptr) {
    g_logStream = std::fopen("Vorn.log", "w");
    if (g_logStream == nullptr) return;
  }
  std::fprintf(g_logStream, "[%s %s]  %s%s", date, time, prefix, message);
  std::fflush(g_logStream);
}

void FormatInto(char* buffer, const char* format, va_list args) {
  if (format == nullptr) {
    buffer[0] = '\0';
    return;
  }
  // vsnprintf cuts the message at the buffer's size, which is the limit of a message.
  if (std::vsnprintf(buffer, kMessageBufferSize, format, args) < 0) buffer[0] = '\0';
}

void LogCritical(char* buffer, const char* prefix, const char* caption, unsigned int style) {
  WriteLine(prefix, buffer);
  if (!g_boxEnabled) return;
  for (char* c = buffer; *c != '\0'; ++c) {
    if (*c == '\n') *c = ' ';
  }
  ShowMessageBox(buffer, caption, style);
}

} // namespace

void Log(const char* format, ...) {
  if (!g_logEnabled) return;
  va_list args;
  va_start(args, format);
  FormatInto(g_plainBuffer, format, args);
  va_end(args);
  WriteLine("", g_plainBuffer);
}

void LogError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatInto(g_errorBuffer, format, args);
  va_end(args);
  LogCritical(g_errorBuffer, "ERROR: ", "VornERROR", 16);
}

void LogWarning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatInto(g_warningBuffer, format, args);
  va_end(args);
  LogCritical(g_warningBuffer, "WARNING: ", "VornWARNING", 48);
}

void EnableLog() { g_logEnabled = true; }
void DisableLog() { g_logEnabled = false; }
bool IsLogEnabled() { return g_logEnabled; }

void EnableMessageBoxOnCriticalLog() { g_boxEnabled = true; }
void DisableMessageBoxOnCriticalLog() { g_boxEnabled = false; }
bool IsEnabledMessageBoxOnCriticalLog() { return g_boxEnabled; }

void detail::CloseLogStream() {
  if (g_logStream == nullptr) return;
  std::fclose(g_logStream);
  g_logStream = nullptr;
}

} // namespace VornCore
