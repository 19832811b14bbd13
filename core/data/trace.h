// The process's trace of profiled scopes, inside the library only.
//
// While a trace runs, each thread records its events into blocks of its own: a block is taken
// from the trace's budget of maxEvents events under a lock, and then filled without one, so an
// event costs a few stores and no allocation. When the budget is spent, further events are
// dropped and counted. Blocks belong to the trace, not to their threads: a thread that ends
// leaves its events behind, and they are written with the others.
//
// TraceStop waits for every thread that is between its check of the running trace and the end
// of its store, then takes the trace whole; a thread that checks after that sees no trace. So
// a trace is never written or freed while a thread still fills it.
#pragma once

#include <atomic>
#include <cstdint>

namespace VornCore {

class String;

namespace detail {

// What one profiler remembers of the trace: the trace it last recorded into and its name there.
// A profiler's name is taken when it first records into a trace and names all its events in it.
struct TraceName {
  uint32_t trace = 0;
  uint32_t index = 0;
};

// The running trace's number, 0 when none runs. Read on every End, so kept apart from the rest.
extern std::atomic<uint32_t> g_runningTrace;

inline bool TraceRunning() { return g_runningTrace.load(std::memory_order_relaxed) != 0; }

// Records one event from start to end (monotonic nanoseconds) on the calling thread, named by the
// profiler's name; nothing when no trace runs.
void TraceRecord(TraceName& name, const String& profilerName, uint64_t start, uint64_t end);

// Starts a trace of at most maxEvents events. False, and a warning, while one runs or for 0.
bool TraceStart(unsigned maxEvents);

// Ends the running trace and writes it to fileName in the trace event format. False, and a
// warning, when none runs; false, and an error, when the file cannot be written (the trace is
// ended all the same).
bool TraceStop(const char* fileName);

// Ends the running trace, if any, without writing it.
void TraceDiscard();

} // namespace detail
} // namespace VornCore
