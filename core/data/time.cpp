#include <VornCore/time.h>

#include <cstdio>

namespace VornCore {

CTime::~CTime() = default;

CTime& CTime::operator+=(const CTime& other) {
  // 8-bit fields: the sums wrap at 256 as the stored values do.
  m_second = static_cast<uint8_t>(m_second + other.m_second);
  if (m_second > 59) {
    m_second = static_cast<uint8_t>(m_second - 60);
    m_minute = static_cast<uint8_t>(m_minute + 1);
  }
  m_minute = static_cast<uint8_t>(m_minute + other.m_minute);
  if (m_minute > 59) {
    m_minute = static_cast<uint8_t>(m_minute - 60);
    m_hour = static_cast<uint8_t>(m_hour + 1);
  }
  m_hour = static_cast<uint8_t>(m_hour + other.m_hour);
  if (m_hour > 23) Max();
  return *this;
}

CTime& CTime::operator-=(const CTime& other) {
  int hour = m_hour;
  int minute = m_minute;
  int second = m_second - other.m_second;
  if (second < 0) {
    second += 60;
    --minute;
  }
  minute -= other.m_minute;
  if (minute < 0) {
    minute += 60;
    --hour;
  }
  hour -= other.m_hour;
  if (hour < 0) {
    Null();
  } else {
    Set(static_cast<unsigned char>(hour), static_cast<unsigned char>(minute),
        static_cast<unsigned char>(second));
  }
  return *this;
}

CTime& CTime::operator*=(unsigned int n) {
  // 64 bits hold every product of an 8-bit field and a 32-bit factor, so a large n saturates
  // instead of wrapping back into the day.
  const uint64_t seconds = uint64_t{m_second} * n;
  const uint64_t minutes = uint64_t{m_minute} * n + seconds / 60;
  const uint64_t hours = uint64_t{m_hour} * n + minutes / 60;
  if (hours > 23) {
    Max();
  } else {
    Set(static_cast<unsigned char>(hours), static_cast<unsigned char>(minutes % 60),
        static_cast<unsigned char>(seconds % 60));
  }
  return *this;
}

String CTime::GetPrintableTime() const {
  char text[16];
  std::snprintf(text, sizeof text, "%2d:%2d:%2d", m_hour, m_minute, m_second);
  return String(text);
}

} // namespace VornCore
