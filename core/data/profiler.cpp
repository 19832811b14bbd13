#include <VornCore/log.h>
#include <VornCore/profiler.h>

#include "base/array_instantiation.h"
#include "clock.h"
#include "text/name_key.h"
#include "trace.h"

#include <algorithm>
#include <cstddef>
#include <memory>

namespace VornCore {

VORN_ARRAY_INSTANTIATIONS_BEGIN
template class VORN_CORE_API Array<CProfiler*>;
template class VORN_CORE_API CDataManager<CProfiler>;
VORN_ARRAY_INSTANTIATIONS_END

CProfilerManager* ProfilerManager = nullptr;

namespace {

// Milliseconds to seconds: the count as a float, divided in double precision, rounded to float.
float MillisecondsToSeconds(uint32_t milliseconds) {
  return static_cast<float>(static_cast<double>(static_cast<float>(milliseconds)) / 1000.0);
}

} // namespace

// The sample arrays are held by locals until nothing more can fail: the destructor, which frees
// them otherwise, does not run for a constructor that throws.
CProfiler::CProfiler(int windowSize)
    : m_windowSize(std::max(windowSize, 1)), m_timeSamples(nullptr), m_cycleSamples(nullptr),
      m_microSamples(nullptr) {
  const std::size_t size = static_cast<std::size_t>(m_windowSize);
  std::unique_ptr<float[]> timeSamples(new float[size]());
  std::unique_ptr<uint32_t[]> cycleSamples(new uint32_t[size]());
  std::unique_ptr<uint64_t[]> microSamples(new uint64_t[size]());
  // Entered into the list only once fully built, so a failed allocation leaves no stale entry.
  if (ProfilerManager != nullptr) ProfilerManager->GetDataList().Add(this);
  m_timeSamples = timeSamples.release();
  m_cycleSamples = cycleSamples.release();
  m_microSamples = microSamples.release();
}

CProfiler::CProfiler(const CProfiler& other)
    : CData(other), m_windowSize(other.m_windowSize), m_timeIndex(other.m_timeIndex),
      m_lastTime(other.m_lastTime), m_timeSamples(nullptr), m_cycleIndex(other.m_cycleIndex),
      m_cycleStart(other.m_cycleStart), m_cycleSamples(nullptr), m_microIndex(other.m_microIndex),
      m_microCount(other.m_microCount), m_microStarted(other.m_microStarted),
      m_microStart(other.m_microStart), m_microSamples(nullptr) {
  const std::size_t size = static_cast<std::size_t>(m_windowSize);
  std::unique_ptr<float[]> timeSamples(new float[size]);
  std::unique_ptr<uint32_t[]> cycleSamples(new uint32_t[size]);
  std::unique_ptr<uint64_t[]> microSamples(new uint64_t[size]);
  m_timeSamples = timeSamples.release();
  m_cycleSamples = cycleSamples.release();
  m_microSamples = microSamples.release();
  CopySamples(other);
}

void CProfiler::CopySamples(const CProfiler& other) {
  std::copy(other.m_timeSamples, other.m_timeSamples + m_windowSize, m_timeSamples);
  std::copy(other.m_cycleSamples, other.m_cycleSamples + m_windowSize, m_cycleSamples);
  std::copy(other.m_microSamples, other.m_microSamples + m_windowSize, m_microSamples);
}

CProfiler& CProfiler::operator=(const CProfiler& other) {
  if (this == &other) return *this;
  // Arrays for another window size are made first and taken only after the CData part, whose
  // copy can fail too, so that a refused allocation leaves the samples as they were.
  std::unique_ptr<float[]> timeSamples;
  std::unique_ptr<uint32_t[]> cycleSamples;
  std::unique_ptr<uint64_t[]> microSamples;
  if (m_windowSize != other.m_windowSize) {
    const std::size_t size = static_cast<std::size_t>(other.m_windowSize);
    timeSamples.reset(new float[size]);
    cycleSamples.reset(new uint32_t[size]);
    microSamples.reset(new uint64_t[size]);
  }
  CData::operator=(other);
  if (timeSamples) {
    delete[] m_timeSamples;
    delete[] m_cycleSamples;
    delete[] m_microSamples;
    m_timeSamples = timeSamples.release();
    m_cycleSamples = cycleSamples.release();
    m_microSamples = microSamples.release();
    m_windowSize = other.m_windowSize;
  }
  m_timeIndex = other.m_timeIndex;
  m_lastTime = other.m_lastTime;
  m_cycleIndex = other.m_cycleIndex;
  m_cycleStart = other.m_cycleStart;
  m_microIndex = other.m_microIndex;
  m_microCount = other.m_microCount;
  m_microStarted = other.m_microStarted;
  m_microStart = other.m_microStart;
  // The name was taken again with the CData part: it is looked up afresh in a running trace.
  m_traceNumber = 0;
  CopySamples(other);
  return *this;
}

CProfiler::~CProfiler() {
  if (ProfilerManager != nullptr) ProfilerManager->GetDataList().Delete(this);
  delete[] m_timeSamples;
  delete[] m_cycleSamples;
  delete[] m_microSamples;
}

void CProfiler::BeginProfileTIME() {
  detail::ReadTimeClocks(m_lastTime, m_microStart);
  m_microStarted = true;
}

void CProfiler::EndProfileTIME() {
  uint32_t now = 0;
  uint64_t nanoseconds = 0;
  detail::ReadTimeClocks(now, nanoseconds);
  if (m_lastTime == 0) m_lastTime = now;
  m_timeSamples[m_timeIndex] = MillisecondsToSeconds(now - m_lastTime);
  m_lastTime = now;
  m_timeIndex = (m_timeIndex + 1) % m_windowSize;

  if (m_microStarted) {
    m_microSamples[m_microIndex] = nanoseconds - m_microStart;
    m_microIndex = (m_microIndex + 1) % m_windowSize;
    if (m_microCount < m_windowSize) ++m_microCount;
    if (detail::TraceRunning()) {
      detail::TraceName name{m_traceNumber, m_traceName};
      detail::TraceRecord(name, m_name, m_microStart, nanoseconds);
      m_traceNumber = name.trace;
      m_traceName = name.index;
    }
  }
  // As for the millisecond time, the End starts the next measurement.
  m_microStart = nanoseconds;
  m_microStarted = true;
}

float CProfiler::GetAverageTIME() const {
  float sum = 0.0f;
  for (int32_t i = 0; i < m_windowSize; ++i) sum += m_timeSamples[i];
  return sum / static_cast<float>(m_windowSize);
}

// Summed in 64 bits of nanoseconds, which a window of samples of under 2^64 ns in all never passes.
double CProfiler::GetAverageMicroseconds() const {
  if (m_microCount == 0) return 0.0;
  uint64_t sum = 0;
  for (int32_t i = 0; i < m_microCount; ++i) sum += m_microSamples[i];
  return static_cast<double>(sum) / static_cast<double>(m_microCount) / 1000.0;
}

void CProfiler::BeginProfileCYCLE() { m_cycleStart = detail::ReadCycles(); }

void CProfiler::EndProfileCYCLE() {
  m_cycleStart = detail::ReadCycles() - m_cycleStart;
  m_cycleSamples[m_cycleIndex] = m_cycleStart;
  m_cycleIndex = (m_cycleIndex + 1) % m_windowSize;
}

// Summed in 64 bits: 256 samples of an ordinary frame (some 17 million cycles each) already pass
// 2^32. The mean of 32-bit samples fits 32 bits again.
unsigned long CProfiler::GetAverageCYCLE() const {
  uint64_t sum = 0;
  for (int32_t i = 0; i < m_windowSize; ++i) sum += m_cycleSamples[i];
  return static_cast<unsigned long>(sum / static_cast<uint64_t>(m_windowSize));
}

CData* CProfiler::GetCopy() { return nullptr; }

CProfilerManager::CProfilerManager() { Log("Initializing ProfilerManager\n"); }

// As the general look-up: names compared as operator== compares them, the highest version winning
// and the earliest entry among equal versions. Two texts equal without regard to case have the
// same folded key, so an entry whose key differs from the name's cannot match; a key of 0 (an
// empty text, or one changed through a writable accessor) settles nothing.
int CProfilerManager::GetDataIndex(const String& name) const {
  const uint16_t wanted = detail::NameKey(name);
  int found = -1;
  for (int i = 0; i < m_dataList.Size(); ++i) {
    CProfiler* data = m_dataList.GetEntry(i);
    if (data == nullptr) continue;
    const String& candidate = data->GetName();
    if (wanted != 0) {
      const uint16_t key = detail::NameKey(candidate);
      if (key != 0 && key != wanted) continue;
    }
    if (!(candidate == name)) continue;
    if (found < 0 || data->GetVersion() > m_dataList.GetEntry(found)->GetVersion()) found = i;
  }
  return found;
}

CProfiler* CProfilerManager::GetData(const String& name) const {
  const int index = GetDataIndex(name);
  return index >= 0 ? m_dataList.GetEntry(index) : nullptr;
}

bool CProfilerManager::StartTrace(unsigned maxEvents) { return detail::TraceStart(maxEvents); }

bool CProfilerManager::StopTrace(const char* fileName) { return detail::TraceStop(fileName); }

CProfilerManager::~CProfilerManager() {
  // The trace's events name profilers that are about to go; the global manager's end ends it.
  if (this == ProfilerManager) detail::TraceDiscard();
  Log("Releasing ProfilerManager\n");
  // Released here rather than by the base destructor, so that the profilers' destructors, which
  // look themselves up through ProfilerManager, still find a whole CProfilerManager.
  ReleaseAllData();
}

float GetTimePassed(unsigned long* timeStamp) {
  // Only the low 32 bits hold a timer reading: a stamp whose low half is 0 has none yet.
  if (static_cast<uint32_t>(*timeStamp) == 0) *timeStamp = detail::ReadMilliseconds();
  uint32_t now = detail::ReadMilliseconds();
  uint32_t elapsed = now - static_cast<uint32_t>(*timeStamp);
  *timeStamp = now;
  return MillisecondsToSeconds(elapsed);
}

} // namespace VornCore
