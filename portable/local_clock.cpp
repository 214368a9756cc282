/*
 * Splits a count of milliseconds since the epoch into local calendar fields, reading the clock
 * once so that the second and its milliseconds belong to the same instant.
 */
#include "portable/local_clock.h"

#include <chrono>

namespace lumtor::portable {

std::tm localTime(std::time_t seconds) {
  std::tm local{};
#ifdef _WIN32
  ::localtime_s(&local, &seconds);
#else
  ::localtime_r(&seconds, &local);
#endif
  return local;
}

CalendarTime calendarTime(std::int64_t epochMs, const std::tm& local) {
  CalendarTime t;
  t.epochMs = epochMs;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  // 1500 gives 500 here, so `local` must have been made from second 1.
  t.millisecond = static_cast<int>(epochMs % 1000);
  return t;
}

CalendarTime localCalendarNow() {
  using namespace std::chrono;
  const std::int64_t ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  return calendarTime(ms, localTime(static_cast<std::time_t>(ms / 1000)));
}

}  // namespace lumtor::portable
