#pragma once
// Counts of what happened on the bus while test mode ran: per terminal its polls, answers, drops
// and keys, and for the line the time of a round of polls, the switcher's reply time, its
// silences and the bytes that were noise. Plain counters fed by test mode (or by a session
// record read again), so keeping them costs next to nothing; the figures are worked out only
// when someone asks.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/device/polled_terminals.h"
#include "core/device/test_mode.h"
#include "core/device/bus_observer.h"

namespace lumtor {

enum class TerminalState : std::uint8_t { Unknown, OnLine, OffLine };

struct TerminalFigures {
  int polls = 0;
  int onAnswers = 0;
  int offAnswers = 0;
  int drops = 0;  // an "OFF" answer after an "ON" one
  int keys = 0;
  std::optional<std::int64_t> lastSeenMs;  // the last "ON" answer or key
  TerminalState state = TerminalState::Unknown;
  // "ON" answers among all answers; none before the first answer.
  std::optional<double> availability() const;
};

struct StateSince {
  std::int64_t atMs = 0;
  TerminalState state = TerminalState::Unknown;
  bool operator==(const StateSince&) const = default;
};

// Durations of one kind: how many, the last, the median and the longest; all 0 while none.
struct Durations {
  std::size_t count = 0;
  std::int64_t lastMs = 0;
  std::int64_t medianMs = 0;
  std::int64_t longestMs = 0;
};

inline constexpr int kTerminalsPolled = kLastPolledTerminal + 1;

class BusStatistics : public BusObserver {
 public:
  // No answer for this long means the switcher has gone quiet, as test mode itself says it.
  static constexpr std::int64_t kSilenceMs = TestMode::kSilenceMs;

  // `nowMs` tells the time of each event: the loop's clock, or a record's.
  explicit BusStatistics(std::function<std::int64_t()> nowMs);

  void testModeStarted() override;
  void testModeStopped() override;
  void pollSent(int terminal) override;
  void statusRead(int terminal, bool onLine) override;
  void keyRead(int terminal) override;
  void bytesThrownAway(std::size_t count) override;

  // Everything forgotten; a test mode that runs goes on counting from now.
  void clear();

  std::int64_t nowMs() const { return nowMs_(); }
  bool running() const { return running_; }
  // The first start since the last clear, where the timelines begin.
  std::optional<std::int64_t> firstStartMs() const { return firstStartMs_; }
  // How long test mode has run in all, up to now.
  std::int64_t testModeMs() const;

  const TerminalFigures& terminal(int address) const { return terminals_.at(static_cast<std::size_t>(address)); }
  // Each change of a terminal's state, in order; it is Unknown before the first.
  const std::vector<StateSince>& timeline(int address) const { return timelines_.at(static_cast<std::size_t>(address)); }

  // From one poll of terminal 00 to the next, when all of 01 to 10 went out in between.
  Durations rounds() const { return durationsOf(rounds_); }
  // From a poll to the status event read after it.
  Durations replies() const { return durationsOf(replies_); }
  // Polls followed by another poll before their answer came.
  int unansweredPolls() const { return unansweredPolls_; }
  std::size_t thrownAwayBytes() const { return thrownAway_; }
  // While a poll waits and the switcher has not answered for kSilenceMs or longer: the time
  // since its last answer (or since test mode started, when it has not answered yet).
  std::optional<std::int64_t> silenceMs() const;
  // The terminal whose poll waits for its answer.
  std::optional<int> waitingPoll() const { return waitingPoll_; }
  // The longest time test mode went without an answer, up to now.
  std::int64_t longestSilenceMs() const;

 private:
  static Durations durationsOf(const std::vector<std::int64_t>& all);
  void setState(int address, TerminalState state, std::int64_t now);
  void forgetStates(std::int64_t now);

  std::function<std::int64_t()> nowMs_;
  std::array<TerminalFigures, kTerminalsPolled> terminals_{};
  std::array<std::vector<StateSince>, kTerminalsPolled> timelines_{};
  std::array<std::optional<bool>, kTerminalsPolled> lastAnswers_{};  // survives a stop, for drops
  std::vector<std::int64_t> rounds_;
  std::vector<std::int64_t> replies_;
  int unansweredPolls_ = 0;
  std::size_t thrownAway_ = 0;
  bool running_ = false;
  std::optional<std::int64_t> firstStartMs_;
  std::int64_t startedMs_ = 0;
  std::int64_t ranMs_ = 0;  // of the runs that have ended
  std::optional<int> waitingPoll_;
  std::int64_t pollSentMs_ = 0;
  std::int64_t quietSinceMs_ = 0;  // the last answer, or the start
  std::int64_t longestSilenceMs_ = 0;
  std::optional<std::int64_t> roundStartMs_;
  int nextInRound_ = 0;
};

}  // namespace lumtor
