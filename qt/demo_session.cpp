/*
 * Plays rounds of polls over the terminals into the statistics, moving the caller's clock before
 * each poll and each status so that they get made-up times.
 */
#include "qt/demo_session.h"

namespace lumtor::qt_ui {

void playDemoSession(BusStatistics& statistics, std::int64_t& nowMs) {
  constexpr std::int64_t kSessionMs = 4 * 60 * 1000;
  constexpr int kTerminalNeverOn = 9;
  constexpr int kTerminalThatDrops = 5;
  nowMs = 0;
  statistics.testModeStarted();
  // Time is checked only between rounds, so the last one is completed. With eleven terminals at
  // 100 or 150 ms each, round 200 starts shortly before the end.
  for (int round = 0; nowMs < kSessionMs; ++round) {
    for (int terminal = 0; terminal <= kLastPolledTerminal; ++terminal) {
      nowMs += 50;
      statistics.pollSent(terminal);
      // Terminal 05 is off line twice, for a while each time; the line is noisy once.
      const bool droppedOut = terminal == kTerminalThatDrops && ((round >= 60 && round < 85) || (round >= 150 && round < 160));
      nowMs += (terminal + round) % 7 == 0 ? 100 : 50;
      statistics.statusRead(terminal, terminal != kTerminalNeverOn && !droppedOut);
      if (terminal == 2 && round % 40 == 5) statistics.keyRead(terminal);
      if (round == 200 && terminal == 0) statistics.bytesThrownAway(6);
    }
  }
}

}  // namespace lumtor::qt_ui
