// CTime: a time of day of hours, minutes and seconds, with saturating arithmetic.
//
// The fields are unsigned 8-bit and stored as given: the constructors and setters check no range.
// The arithmetic keeps in-range values in range, clamping instead of wrapping around the day:
// += and *= stop at 23:59:59 (Max), -= stops at 00:00:00 (Null).
//
// Example: CTime(10, 50, 40) += CTime(1, 20, 30) gives 12:11:10; CTime(8, 0, 0) *= 3 gives
// 23:59:59.
//
// Objects come from the current allocator (CAllocateable).
#pragma once

#include <VornCore/allocator.h>
#include <VornCore/export.h>
#include <VornCore/string.h>

#include <cstdint>

namespace VornCore {

class VORN_CORE_API CTime : public CAllocateable {
public:
  CTime() : m_hour(0), m_minute(0), m_second(0) {}
  CTime(unsigned char hour, unsigned char minute, unsigned char second)
      : m_hour(hour), m_minute(minute), m_second(second) {}
  CTime(const CTime& other) = default;
  CTime& operator=(const CTime& other) = default;
  virtual ~CTime();

  void Set(unsigned char hour, unsigned char minute, unsigned char second) {
    m_hour = hour;
    m_minute = minute;
    m_second = second;
  }
  void SetHour(unsigned char hour) { m_hour = hour; }
  void SetMinute(unsigned char minute) { m_minute = minute; }
  void SetSecond(unsigned char second) { m_second = second; }
  unsigned char GetHour() const { return m_hour; }
  unsigned char GetMinute() const { return m_minute; }
  unsigned char GetSecond() const { return m_second; }

  void Null() { Set(0, 0, 0); }   // 00:00:00
  void Max() { Set(23, 59, 59); } // 23:59:59

  bool operator==(const CTime& other) const {
    return m_hour == other.m_hour && m_minute == other.m_minute && m_second == other.m_second;
  }
  bool operator!=(const CTime& other) const { return !(*this == other); }

  // Adds field by field with carries; an hour past 23 gives 23:59:59. The fields add as 8-bit
  // values, so out-of-range inputs wrap at 256 before the test.
  CTime& operator+=(const CTime& other);
  // Subtracts with borrows; a negative hour gives 00:00:00.
  CTime& operator-=(const CTime& other);
  // Multiplies with carries; an hour past 23 gives 23:59:59 (for any n, however large).
  CTime& operator*=(unsigned int n);

  // "%2d:%2d:%2d": each number padded to two places with a blank, " 9: 5: 3".
  String GetPrintableTime() const;

private:
  uint8_t m_hour;
  uint8_t m_minute;
  uint8_t m_second;
};

} // namespace VornCore
