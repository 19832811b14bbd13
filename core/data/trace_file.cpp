#include "trace_file.h"

#include <VornCore/log.h>

#include "base/numbers.h"
#include "base/platform_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace VornCore::detail {
namespace {

// The text is handed to the file in pieces of about this size.
constexpr std::size_t kWriteChunk = 64 * 1024;

void AppendUnsigned(std::string& out, uint64_t value) {
  char text[kIntegerTextCapacity];
  char* end = FormatUnsigned(text, text + sizeof text, value);
  out.append(text, static_cast<std::size_t>(end - text));
}

// Nanoseconds as microseconds with three decimals, in integers only: exact, and the same text
// whatever the locale.
void AppendMicroseconds(std::string& out, uint64_t nanoseconds) {
  AppendUnsigned(out, nanoseconds / 1000u);
  const unsigned fraction = static_cast<unsigned>(nanoseconds % 1000u);
  const char digits[] = {'.', static_cast<char>('0' + fraction / 100u),
                         static_cast<char>('0' + fraction / 10u % 10u),
                         static_cast<char>('0' + fraction % 10u)};
  out.append(digits, sizeof digits);
}

void AppendEscapedByte(std::string& out, unsigned char byte) {
  static const char kHex[] = "0123456789abcdef";
  const char escape[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 15u]};
  out.append(escape, sizeof escape);
}

// The length of the valid UTF-8 sequence at text (1 to 4 bytes), or 0 when the bytes there are
// none: a stray continuation byte, a sequence cut short, an overlong form, a surrogate, or a
// code point past U+10FFFF.
std::size_t Utf8SequenceLength(const unsigned char* text, std::size_t left) {
  const unsigned char lead = text[0];
  std::size_t length = 0;
  unsigned char low = 0x80; // the bounds of the second byte, which exclude the invalid forms
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (left < length || text[1] < low || text[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (text[i] < 0x80 || text[i] > 0xBF) return 0;
  }
  return length;
}

// Writes the trace's text to an open file piece by piece; remembers the first failure.
class TraceWriter {
public:
  explicit TraceWriter(NativeFile file) : m_file(file) { m_text.reserve(kWriteChunk + 512); }

  std::string& Text() { return m_text; }
  // Hands the text gathered so far to the file once it is a chunk long (always when final).
  bool Flush(bool final) {
    if (m_failed) return false;
    if (m_text.empty() || (!final && m_text.size() < kWriteChunk)) return true;
    std::size_t written = 0;
    if (!WriteAll(m_file, m_text.data(), m_text.size(), written)) m_failed = true;
    m_text.clear();
    return !m_failed;
  }

private:
  NativeFile m_file;
  std::string m_text;
  bool m_failed = false;
};

bool WriteContent(NativeFile file, const std::vector<TraceEntry>& entries,
                  const TraceSummary& summary) {
  TraceWriter writer(file);
  std::string& out = writer.Text();
  out += "{\"traceEvents\":[";
  bool first = true;
  for (const TraceEntry& entry : entries) {
    out += first ? "\n" : ",\n";
    first = false;
    const std::string& name = (*summary.names)[entry.event->name];
    out += "{\"name\":\"";
    AppendJsonString(out, name.data(), name.size());
    out += "\",\"ph\":\"X\",\"ts\":";
    AppendMicroseconds(out, entry.event->start);
    out += ",\"dur\":";
    AppendMicroseconds(out, entry.event->duration);
    out += ",\"pid\":";
    AppendUnsigned(out, summary.process);
    out += ",\"tid\":";
    AppendUnsigned(out, entry.thread);
    out += '}';
    if (!writer.Flush(false)) return false;
  }
  out += "\n],\n\"displayTimeUnit\":\"ms\",\n\"otherData\":{\"maxEvents\":";
  AppendUnsigned(out, summary.maxEvents);
  out += ",\"droppedEvents\":";
  AppendUnsigned(out, summary.dropped);
  out += "}}\n";
  return writer.Flush(true);
}

// Why the last file call failed: the system's name for it where it has one, else errno's text.
const char* LastFailure(int error) {
  const char* name = LastErrorName();
  return name != nullptr ? name : std::strerror(error);
}

} // namespace

void AppendJsonString(std::string& out, const char* name, std::size_t length) {
  const unsigned char* text = reinterpret_cast<const unsigned char*>(name);
  for (std::size_t i = 0; i < length;) {
    const unsigned char c = text[i];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20) {
      AppendEscapedByte(out, c);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      const std::size_t sequence = Utf8SequenceLength(text + i, length - i);
      if (sequence == 0) {
        AppendEscapedByte(out, c); // the Latin-1 character of that value
      } else {
        out.append(name + i, sequence);
        i += sequence;
        continue;
      }
    }
    ++i;
  }
}

bool WriteTraceFile(const char* fileName, std::vector<TraceEntry>& entries,
                    const TraceSummary& summary) {
  if (fileName == nullptr || *fileName == '\0') {
    LogError("StopTrace: no file name given, the trace is lost\n");
    return false;
  }
  // One thread's scopes in the order they began; of two that began together, the longer encloses
  // the other and comes first, as the viewers nest them.
  std::sort(entries.begin(), entries.end(), [](const TraceEntry& a, const TraceEntry& b) {
    if (a.thread != b.thread) return a.thread < b.thread;
    if (a.event->start != b.event->start) return a.event->start < b.event->start;
    return a.event->duration > b.event->duration;
  });

  // Written beside the target, flushed and renamed over it once complete: a failure or a crash
  // leaves an earlier trace of that name as it was.
  FileOpenMode mode;
  mode.access = FileAccess::kWrite;
  mode.create = true;
  mode.truncate = true;
  ReplacingWriter file;
  if (!file.Begin(fileName, mode, true)) {
    LogError("StopTrace: cannot write the trace '%s': %s\n", fileName, LastFailure(errno));
    return false;
  }
  // The reason is taken at once after the failing call: the next call may change it.
  const char* reason = nullptr;
  if (!WriteContent(file.Get(), entries, summary)) reason = LastFailure(errno);
  if (reason == nullptr && !file.Commit()) reason = LastFailure(errno);
  if (reason != nullptr) {
    file.Abandon();
    LogError("StopTrace: cannot write the trace '%s': %s\n", fileName, reason);
    return false;
  }
  return true;
}

} // namespace VornCore::detail
