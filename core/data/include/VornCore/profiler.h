// Profilers and the global profiler manager.
//
// A CProfiler measures wall-clock time in seconds and processor cycles, each over a circular window
// of its most recent samples (256 by default), and reports their averages:
//
//   CProfiler* frame = new CProfiler(64);
//   frame->SetName("frame");
//   ...
//   frame->EndProfileTIME();          // once per frame: the time since the previous call
//   float seconds = frame->GetAverageTIME();
//
// Time comes from a millisecond timer and cycles from the processor's time-stamp counter (on other
// processors than x86, a nanosecond clock), both read as unsigned 32-bit values; differences are
// taken modulo 2^32, so one wrap between two readings still measures right. Each End call fills
// the next slot of its window and the window size-th call wraps to slot 0. An average sums the
// whole window and divides by its size: until the window has been filled once, the slots not yet
// written count as 0. A window size below 1 behaves as a window of 1.
//
// Every profiler constructed enters the list of the global manager, ProfilerManager, and leaves it
// when destroyed (the last entry then fills its slot). The manager is created when the library is
// loaded and destroyed, with the profilers still in its list, when it is unloaded; ProfilerManager
// is null before and after, and a profiler constructed or destroyed then is simply in no list.
// A copy of a profiler is in no list either; it takes its source's window, samples and state into
// arrays of its own.
//
// Beside the millisecond time, every Begin/End pair of the time measurement is also measured with
// the monotonic clock in nanoseconds, over a window of the same size; GetAverageMicroseconds is
// the mean of the samples recorded so far (at most a window of them), so a 1 us scope measures
// 1 us where the millisecond time measures 0.
//
// Tracing: between ProfilerManager->StartTrace(maxEvents) and StopTrace(fileName), every time
// measurement of every profiler (CProfileScope's included) on every thread is recorded as an
// event, and StopTrace writes them as a trace event file that Perfetto, the Chrome trace viewer
// and speedscope open:
//
//   ProfilerManager->StartTrace(100000);
//   RunFrame();                              // profilers and scopes timed as usual
//   ProfilerManager->StopTrace("frame.json");
//
// An event spans the nanosecond measurement: from the Begin (or the previous End) to the End.
// A profiler's events carry the name it has when it first records into the trace ("(unnamed)"
// for none). Each thread fills blocks of its own, taken from the trace's budget of maxEvents;
// once the budget is spent, further events are dropped and counted (the file's
// "otherData"/"droppedEvents"). Events of threads that have ended are kept. Cycle measurements
// are not traced.
//
// Threads: single-threaded by design where the global manager is involved: profilers are created
// and destroyed on one thread at a time, since each enters or leaves the manager's list. The
// timing calls touch only their own profiler, so separate profilers may be timed on separate
// threads at once. StartTrace and StopTrace are safe from any thread, while other threads time
// and trace.
#pragma once

#include <VornCore/array.h>
#include <VornCore/data.h>
#include <VornCore/data_manager.h>
#include <VornCore/export.h>

#include <cstdint>

namespace VornCore {

class VORN_CORE_API CProfiler : public CData {
public:
  explicit CProfiler(int windowSize = 256);
  CProfiler(const CProfiler& other);
  CProfiler& operator=(const CProfiler& other);
  // Leaves the global manager's list, then frees the samples.
  ~CProfiler() override;

  // Starts a time measurement.
  void BeginProfileTIME();
  // Records the seconds since the last Begin (or End) call, at millisecond resolution, and starts
  // the next measurement, so that End alone once per frame times whole frames. The very first
  // call without a Begin records about 0.
  void EndProfileTIME();
  // Mean of the time window, in seconds.
  float GetAverageTIME() const;
  // Mean of the nanosecond measurements of the time window, in microseconds: over the samples
  // recorded (up to the window's size), 0 before the first. An End with nothing to measure from
  // (the very first, without a Begin) records no sample here.
  double GetAverageMicroseconds() const;

  // Starts a cycle measurement; each measurement needs its own Begin.
  void BeginProfileCYCLE();
  // Records the cycles since BeginProfileCYCLE.
  void EndProfileCYCLE();
  // Mean of the cycle window, rounded down (summed in 64 bits, so a full window never wraps).
  unsigned long GetAverageCYCLE() const;

  // Null: profilers are not duplicated through their base.
  CData* GetCopy() override;

protected:
  // The three windows of other, which has the same window size.
  void CopySamples(const CProfiler& other);

  int32_t m_windowSize;
  int32_t m_timeIndex = 0;
  uint32_t m_lastTime = 0; // timer reading at which the current measurement began; 0 for none
  float* m_timeSamples;
  int32_t m_cycleIndex = 0;
  uint32_t m_cycleStart = 0; // after EndProfileCYCLE, the measured difference
  uint32_t* m_cycleSamples;
  int32_t m_microIndex = 0;
  int32_t m_microCount = 0;    // samples recorded, up to the window size
  bool m_microStarted = false; // m_microStart holds a reading
  uint64_t m_microStart = 0;   // monotonic nanoseconds at which the measurement began
  uint64_t* m_microSamples;    // nanoseconds
  uint32_t m_traceNumber = 0;  // the trace this profiler's name was taken for
  uint32_t m_traceName = 0;    // and the name's index there
};

// Times one scope with a profiler: BeginProfileTIME when made, EndProfileTIME when destroyed, so
// every way out of the scope (a return, an exception) records the sample.
//
//   void DrawFrame(CProfiler* drawing) {
//     CProfileScope timed(drawing); // a null profiler times nothing
//     ...
//   }
//
// The profiler must outlive the guard. Not copied or moved: one guard, one measurement.
class CProfileScope {
public:
  explicit CProfileScope(CProfiler* profiler) : m_profiler(profiler) {
    if (m_profiler != nullptr) m_profiler->BeginProfileTIME();
  }
  explicit CProfileScope(CProfiler& profiler) : CProfileScope(&profiler) {}
  ~CProfileScope() {
    if (m_profiler != nullptr) m_profiler->EndProfileTIME();
  }
  CProfileScope(const CProfileScope&) = delete;
  CProfileScope& operator=(const CProfileScope&) = delete;

private:
  CProfiler* m_profiler;
};

VORN_CORE_EXTERN_TEMPLATE(Array<CProfiler*>);
VORN_CORE_EXTERN_TEMPLATE(CDataManager<CProfiler>);

// The process's profiler manager: writes "Initializing ProfilerManager" when constructed and
// "Releasing ProfilerManager" when destroyed, before it deletes the profilers left in its list.
// Its copies are those of CDataManager and write nothing.
class VORN_CORE_API CProfilerManager : public CDataManager<CProfiler> {
public:
  CProfilerManager();
  CProfilerManager(const CProfilerManager& other) = default;
  CProfilerManager& operator=(const CProfilerManager& other) = default;
  ~CProfilerManager() override;

  // The name look-up gives what CDataManager's gives (the highest version, the earliest entry
  // among equal ones), but sets most names aside by a hash of their folded text, kept with the
  // characters, without reading them.
  using CDataManager<CProfiler>::GetData;
  using CDataManager<CProfiler>::GetDataIndex;
  CProfiler* GetData(const String& name) const;
  int GetDataIndex(const String& name) const;

  // Starts the process's trace of at most maxEvents events (see CProfiler). False, with a
  // warning in the log, while a trace runs (which goes on unchanged) or for 0.
  bool StartTrace(unsigned maxEvents);
  // Ends the trace and writes it to fileName, replacing the file whole: it is written beside it
  // and renamed over it once complete. True when the file was written. False, with a warning,
  // when no trace runs; false, with an error naming the reason, when the file cannot be written
  // (or no name is given): the trace has ended then all the same and its events are lost.
  // A trace still running when the global manager is destroyed is discarded.
  bool StopTrace(const char* fileName);
};

// The global profiler manager, from library load to unload; null before, after, or if it could
// not be created, so every user allows for null.
extern VORN_CORE_API CProfilerManager* ProfilerManager;

// Seconds since the time stored in *timeStamp, which then takes the current time. A caller keeps
// one stamp per clock, starting at 0: the first call stores the time and returns about 0, every
// later call the seconds since the previous one. Only the low 32 bits of the stamp are used.
VORN_CORE_API float GetTimePassed(unsigned long* timeStamp);

} // namespace VornCore
