#include "trace.h"

#include <VornCore/log.h>
#include <VornCore/string.h>

#include "base/platform_process.h"
#include "trace_file.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace VornCore::detail {

std::atomic<uint32_t> g_runningTrace{0};

namespace {

// A thread's first block holds this many events; each further block twice as many, up to the
// largest. Small first blocks keep the events that short-lived threads leave unused few.
constexpr uint32_t kFirstBlockEvents = 64;
constexpr uint32_t kLargestBlockEvents = 8192;

// Names of profilers that have none.
constexpr char kUnnamed[] = "(unnamed)";

// A run of one thread's events. Filled by its thread alone; read when the trace stops.
struct Block {
  Block* next = nullptr; // the trace's list of blocks
  uint64_t thread = 0;
  uint32_t capacity = 0;
  uint32_t used = 0;
  std::unique_ptr<TraceEvent[]> events;
};

struct Trace {
  uint32_t number = 0;
  uint64_t maxEvents = 0;
  uint64_t unallotted = 0; // events of the budget not yet handed to a block
  std::atomic<uint64_t> dropped{0};
  Block* blocks = nullptr;
  std::vector<std::string> names;

  ~Trace() {
    while (blocks != nullptr) {
      Block* next = blocks->next;
      delete blocks;
      blocks = next;
    }
  }
};

// What a thread knows of the trace; only its own thread reads or writes it. Plain data without
// a destructor: nothing has to happen when a thread ends, since its blocks belong to the trace.
struct ThreadState {
  uint32_t trace = 0;     // the trace that block and spent belong to
  Block* block = nullptr; // the block being filled; null when none
  bool spent = false;     // the budget ran out for this thread
  uint32_t nextBlockEvents = kFirstBlockEvents;
  bool known = false; // thread and stripe are set
  uint64_t thread = 0;
  uint32_t stripe = 0;
};

// Counts of the threads that are between their check of the running trace and the end of their
// store, spread over cache lines by thread so that threads seldom share one. TraceStop waits
// until each is 0.
constexpr uint32_t kStripes = 64;
struct alignas(64) Stripe {
  std::atomic<uint32_t> storing{0};
};
Stripe g_stripes[kStripes];
std::atomic<uint32_t> g_nextStripe{0};

// The trace's state below is guarded by g_lock, except what the blocks hold. Every object here
// is constant-initialised, so the trace works from the first static constructor on.
std::mutex g_lock;
Trace* g_trace = nullptr;
uint32_t g_lastTraceNumber = 0;

thread_local ThreadState t_state;

// Gives the thread a new block of the running trace, number. False when the trace has ended or
// its budget is spent, which then counts the event as dropped.
bool TakeBlock(ThreadState& state, uint32_t number) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_trace == nullptr || g_trace->number != number) return false;
  if (state.trace != number) {
    state.trace = number;
    state.block = nullptr;
    state.spent = false;
    state.nextBlockEvents = kFirstBlockEvents;
  }
  const uint64_t capacity = std::min<uint64_t>(state.nextBlockEvents, g_trace->unallotted);
  Block* block = capacity != 0 ? new (std::nothrow) Block : nullptr;
  if (block != nullptr) {
    block->events.reset(new (std::nothrow) TraceEvent[capacity]);
    if (!block->events) {
      delete block;
      block = nullptr;
    }
  }
  if (block == nullptr) {
    // The budget is spent (or, rarely, the heap): this thread drops the rest of its events.
    state.block = nullptr;
    state.spent = true;
    g_trace->dropped.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  block->thread = state.thread;
  block->capacity = static_cast<uint32_t>(capacity);
  block->next = g_trace->blocks;
  g_trace->blocks = block;
  g_trace->unallotted -= capacity;
  state.block = block;
  state.nextBlockEvents = std::min(state.nextBlockEvents * 2, kLargestBlockEvents);
  return true;
}

// The index of the profiler's name in the running trace, number; false when it has ended.
bool TakeName(TraceName& name, const String& profilerName, uint32_t number) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_trace == nullptr || g_trace->number != number) return false;
  const char* text = profilerName.Get();
  try {
    g_trace->names.emplace_back(text != nullptr && *text != '\0' ? text : kUnnamed);
  } catch (...) { // std::bad_alloc, the one exception a copy of a text can raise
    g_trace->dropped.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  name.trace = number;
  name.index = static_cast<uint32_t>(g_trace->names.size() - 1);
  return true;
}

enum class Stored { kStored, kNoRoom, kEnded };

// Stores the event in the thread's block for trace number, if that trace still runs. The count
// of the thread's stripe and the second look at the running trace pair with StopRecording's:
// either StopRecording sees the count and waits, or this thread sees the trace gone and stores
// nothing.
Stored Store(ThreadState& state, uint32_t number, const TraceEvent& event) {
  std::atomic<uint32_t>& storing = g_stripes[state.stripe].storing;
  storing.fetch_add(1, std::memory_order_seq_cst);
  Stored result = Stored::kEnded;
  if (g_runningTrace.load(std::memory_order_seq_cst) == number) {
    Block* block = state.block;
    if (state.spent) {
      g_trace->dropped.fetch_add(1, std::memory_order_relaxed);
      result = Stored::kStored; // counted: nothing more to do
    } else if (block != nullptr && block->used < block->capacity) {
      block->events[block->used++] = event;
      result = Stored::kStored;
    } else {
      result = Stored::kNoRoom;
    }
  }
  storing.fetch_sub(1, std::memory_order_release);
  return result;
}

void StopRecording() {
  // Under g_lock: no block is handed out meanwhile.
  g_runningTrace.store(0, std::memory_order_seq_cst);
  for (Stripe& stripe : g_stripes) {
    while (stripe.storing.load(std::memory_order_seq_cst) != 0) std::this_thread::yield();
  }
}

} // namespace

void TraceRecord(TraceName& name, const String& profilerName, uint64_t start, uint64_t end) {
  const uint32_t number = g_runningTrace.load(std::memory_order_relaxed);
  if (number == 0) return;
  if (name.trace != number && !TakeName(name, profilerName, number)) return;
  ThreadState& state = t_state;
  if (!state.known) {
    state.thread = CurrentThreadId();
    state.stripe = g_nextStripe.fetch_add(1, std::memory_order_relaxed) % kStripes;
    state.known = true;
  }
  if (state.trace != number && !TakeBlock(state, number)) return;
  const TraceEvent event{start, end - start, name.index};
  if (Store(state, number, event) != Stored::kNoRoom) return;
  if (TakeBlock(state, number)) Store(state, number, event);
}

bool TraceStart(unsigned maxEvents) {
  if (maxEvents == 0) {
    LogWarning("StartTrace: a trace of 0 events records nothing; no trace started\n");
    return false;
  }
  std::unique_ptr<Trace> trace(new (std::nothrow) Trace);
  if (!trace) {
    LogError("StartTrace: no memory for a trace\n");
    return false;
  }
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_trace == nullptr) {
      // 0 stands for no trace: the numbers skip it when they wrap.
      if (++g_lastTraceNumber == 0) ++g_lastTraceNumber;
      trace->number = g_lastTraceNumber;
      trace->maxEvents = maxEvents;
      trace->unallotted = maxEvents;
      g_trace = trace.release();
      g_runningTrace.store(g_trace->number, std::memory_order_seq_cst);
      return true;
    }
  }
  LogWarning("StartTrace: a trace is running already; it goes on unchanged\n");
  return false;
}

bool TraceStop(const char* fileName) {
  std::unique_ptr<Trace> trace;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_trace != nullptr) {
      StopRecording();
      trace.reset(g_trace);
      g_trace = nullptr;
    }
  }
  if (!trace) {
    LogWarning("StopTrace: no trace is running\n");
    return false;
  }
  std::vector<TraceEntry> entries;
  entries.reserve(static_cast<std::size_t>(trace->maxEvents - trace->unallotted));
  for (const Block* block = trace->blocks; block != nullptr; block = block->next) {
    for (uint32_t i = 0; i < block->used; ++i)
      entries.push_back({block->thread, &block->events[i]});
  }
  const uint64_t dropped = trace->dropped.load(std::memory_order_relaxed);
  if (dropped != 0) {
    Log("StopTrace: the trace was full: %llu events dropped\n",
        static_cast<unsigned long long>(dropped));
  }
  const TraceSummary summary{&trace->names, CurrentProcessId(), trace->maxEvents, dropped};
  return WriteTraceFile(fileName, entries, summary);
}

void TraceDiscard() {
  std::unique_ptr<Trace> trace;
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_trace == nullptr) return;
  StopRecording();
  trace.reset(g_trace);
  g_trace = nullptr;
}

} // namespace VornCore::detail
