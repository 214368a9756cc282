/*
 * Turns a terminal's list of state changes into the state at one moment or into spans for drawing.
 * A state holds from its change until the next one, and a row starts as Unknown. The changes must
 * be in time order.
 */
#include "core/diagnostics/timeline.h"

#include <algorithm>

namespace lumtor {

TerminalState Timeline::stateAt(std::size_t row, std::int64_t atMs) const {
  TerminalState state = TerminalState::Unknown;
  for (const StateSince& change : rows.at(row)) {
    if (change.atMs > atMs) break;
    state = change.state;
  }
  return state;
}

// With ON at 10 and OFF at 60 in a range of 0 to 100, OnLine gives [10, 60) and OffLine gives [60,
// 100), which the last close ends at toMs.
std::vector<std::pair<std::int64_t, std::int64_t>> Timeline::spansOf(std::size_t row, TerminalState wanted) const {
  std::vector<std::pair<std::int64_t, std::int64_t>> spans;
  TerminalState state = TerminalState::Unknown;
  std::int64_t since = fromMs;
  auto close = [&](std::int64_t until) {
    if (state == wanted && until > since) spans.emplace_back(since, until);
  };
  for (const StateSince& change : rows.at(row)) {
    const std::int64_t at = std::clamp(change.atMs, fromMs, toMs);
    close(at);
    state = change.state;
    since = at;
  }
  close(toMs);
  return spans;
}

StateColour stateColour(TerminalState state) {
  switch (state) {
    case TerminalState::OnLine: return {30, 150, 60};
    case TerminalState::OffLine: return {205, 40, 40};
    case TerminalState::Unknown: break;
  }
  return {215, 215, 215};
}

Timeline timelineOf(const BusStatistics& statistics) {
  Timeline timeline;
  timeline.toMs = statistics.nowMs();
  // Without a start the range is empty: fromMs equals toMs.
  timeline.fromMs = statistics.firstStartMs().value_or(timeline.toMs);
  for (int address = 0; address < kTerminalsPolled; ++address) timeline.rows.push_back(statistics.timeline(address));
  return timeline;
}

}  // namespace lumtor
