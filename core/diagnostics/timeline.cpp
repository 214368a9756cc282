/*
 * Copies the statistics' state changes into one row per polled terminal and finds a row's state at
 * a given moment.
 */
#include "core/diagnostics/timeline.h"

namespace lumtor {

TerminalState Timeline::stateAt(std::size_t row, std::int64_t atMs) const {
  TerminalState state = TerminalState::Unknown;
  for (const StateSince& change : rows.at(row)) {
    // A change at exactly `atMs` already counts; the break relies on rows in time order.
    if (change.atMs > atMs) break;
    state = change.state;
  }
  return state;
}

Timeline timelineOf(const BusStatistics& statistics) {
  Timeline timeline;
  timeline.toMs = statistics.nowMs();
  timeline.fromMs = statistics.firstStartMs().value_or(timeline.toMs);
  for (int address = 0; address < kTerminalsPolled; ++address) timeline.rows.push_back(statistics.timeline(address));
  return timeline;
}

}  // namespace lumtor
