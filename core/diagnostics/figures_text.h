#pragma once
// The statistics as a technician reads them, in Portuguese: the terminals' table and the line's
// figures, the same in the "Diagnóstico" window and in the report. Texts are UTF-8.
#include <cstdint>
#include <string>
#include <vector>

#include "core/diagnostics/bus_statistics.h"
#include "core/platform/event_loop.h"
#include "core/platform/session_files.h"

namespace lumtor {

// One moment on the statistics' clock with its time of day, so that earlier moments can be
// given as times of day too.
struct ClockReading {
  std::int64_t nowMs = 0;
  TimeOfDay timeOfDay;
};

// The statistics' clock now, with its time of day.
inline ClockReading readClock(EventLoop& loop) { return {loop.nowMs(), loop.timeOfDay()}; }

struct Figure {
  std::string name;
  std::string value;
};

// "85 ms", "1,3 s", "2 min 05 s", "1 h 02 min".
std::string durationText(std::int64_t ms);
// "14/12/2026 10:05:32", local time.
std::string dateTimeText(const CalendarTime& at);
// "hh:mm:ss" of a moment before `now`.
std::string timeOfDayText(std::int64_t atMs, const ClockReading& now);

// "Terminal", "Consultas", "ON", "OFF", "Quedas", "Teclas", "Visto por último", "Disponibilidade".
const std::vector<std::string>& terminalColumns();
// One row per terminal 00 to 10, under those columns.
std::vector<std::vector<std::string>> terminalRows(const BusStatistics& statistics, const ClockReading& now);
inline constexpr int kLineFigureCount = 6;
// The line's figures: rounds, replies, silences, noise, how long test mode ran.
std::vector<Figure> lineFigures(const BusStatistics& statistics);
// While the switcher is silent, one sentence that says so and what test mode does meanwhile;
// empty otherwise.
std::string silenceSentence(const BusStatistics& statistics);

}  // namespace lumtor
