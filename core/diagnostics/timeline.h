#pragma once
// Each terminal's state over the session, as the timeline picture shows it: on line, off line or
// unknown (before its first answer, and while test mode does not run).
#include <cstdint>
#include <vector>

#include "core/diagnostics/bus_statistics.h"

namespace lumtor {

struct Timeline {
  std::int64_t fromMs = 0;
  std::int64_t toMs = 0;
  std::vector<std::vector<StateSince>> rows;  // terminals 00 to 10, their changes in order

  TerminalState stateAt(std::size_t row, std::int64_t atMs) const;
  bool operator==(const Timeline&) const = default;
};

// From test mode's first start up to now; empty rows before any start.
Timeline timelineOf(const BusStatistics& statistics);

}  // namespace lumtor
