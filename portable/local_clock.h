#pragma once
// The computer's clock as the session records and the reports stamp it: local date and time, to
// the millisecond.
#include <cstdint>
#include <ctime>

#include "core/platform/session_files.h"

namespace lumtor::portable {

std::tm localTime(std::time_t seconds);
// `epochMs` with its second's local date and time `local`.
CalendarTime calendarTime(std::int64_t epochMs, const std::tm& local);
CalendarTime localCalendarNow();

}  // namespace lumtor::portable
