#pragma once
// A made-up session of test mode for the manual's pictures of the "Diagnóstico" window and the
// report: eleven terminals for four minutes, one of them dropping twice, one never on line.
#include "core/diagnostics/bus_statistics.h"

namespace lumtor::qt_ui {

// Feeds `statistics`, whose clock reads `nowMs`, with the session; leaves `nowMs` at its end.
void playDemoSession(BusStatistics& statistics, std::int64_t& nowMs);

}  // namespace lumtor::qt_ui
