#pragma once
// Each terminal's state over the session, as the timeline picture shows it: on line, off line or
// unknown (before its first answer, and while test mode does not run).
#include <cstdint>
#include <utility>
#include <vector>

#include "core/diagnostics/bus_statistics.h"

namespace lumtor {

struct Timeline {
  std::int64_t fromMs = 0;
  std::int64_t toMs = 0;
  std::vector<std::vector<StateSince>> rows;  // terminals 00 to 10, their changes in order

  TerminalState stateAt(std::size_t row, std::int64_t atMs) const;
  // The spans of `row` in `state`, as [from, to) pairs on the timeline's clock, within its range.
  std::vector<std::pair<std::int64_t, std::int64_t>> spansOf(std::size_t row, TerminalState state) const;
  bool operator==(const Timeline&) const = default;
};

// The colour a state is drawn in (green on line, red off line, grey unknown), each part 0 to 255.
struct StateColour {
  int red = 0, green = 0, blue = 0;
};
StateColour stateColour(TerminalState state);

// From test mode's first start up to now; empty rows before any start.
Timeline timelineOf(const BusStatistics& statistics);

}  // namespace lumtor
