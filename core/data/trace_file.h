// A finished trace written as a file of the trace event format, inside the library only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VornCore::detail {

// One profiled scope: monotonic nanoseconds, and the index of its name in the trace's names.
struct TraceEvent {
  uint64_t start;
  uint64_t duration;
  uint32_t name;
};

// An event and the thread that recorded it.
struct TraceEntry {
  uint64_t thread;
  const TraceEvent* event;
};

// Everything a trace file holds besides its events.
struct TraceSummary {
  const std::vector<std::string>* names;
  uint64_t process;
  uint64_t maxEvents;
  uint64_t dropped;
};

// Sorts entries by thread, then by start, an enclosing scope before the scopes it holds, and
// writes them as one JSON object: {"traceEvents": [...], "otherData": {...}}, each event a
// complete event ("ph": "X") with its name, "ts" and "dur" in microseconds, "pid" and "tid".
// The file is written beside fileName and renamed over it once whole, so a reader never sees it
// half written and a failure leaves an earlier file of that name as it was. False, and an error
// in the log naming the file and the reason, when it cannot be written.
bool WriteTraceFile(const char* fileName, std::vector<TraceEntry>& entries,
                    const TraceSummary& summary);

// The JSON string text of name, quotes excluded, appended to out: quotes, backslashes and control
// characters escaped; valid UTF-8 sequences kept, and any other byte taken as the Latin-1
// character of its value, so that every name gives valid JSON.
void AppendJsonString(std::string& out, const char* name, std::size_t length);

} // namespace VornCore::detail
