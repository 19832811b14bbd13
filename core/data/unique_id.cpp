#include <VornCore/log.h>
#include <VornCore/unique_id.h>

#include "base/array_instantiation.h"
#include "base/platform_time.h"
#include "id_counter.h"

#include <cstdio>
#include <ctime>

namespace VornCore {

UniqueID::~UniqueID() = default;

void UniqueID::Generate() {
  m_creationTime = detail::CurrentCalendarTime();
  m_counter = detail::TakeGenerationCounter();
}

String UniqueID::GetPrintableTime() const {
  static const char kDays[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm local{};
  // The fixed form holds a four-digit year; earlier than 1970 counts as no time at all.
  if (m_creationTime < 0 || !detail::ToLocalTime(m_creationTime, local) ||
      local.tm_year > 9999 - 1900) {
    LogError("ctime_s failed due to an invalid argument.");
    return String("ERROR: ctime_s failed due to an invalid argument");
  }
  // The C library's asctime layout: "Www Mmm dd hh:mm:ss yyyy\n".
  char text[64];
  std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", kDays[local.tm_wday],
                kMonths[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                local.tm_year + 1900);
  return String(text);
}

VORN_ARRAY_INSTANTIATIONS_BEGIN
template class VORN_CORE_API Array<UniqueID>;
VORN_ARRAY_INSTANTIATIONS_END

} // namespace VornCore
