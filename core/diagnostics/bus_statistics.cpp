/*
 * Turns test mode's polls, answers, keys and dropped bytes into counts, state timelines, reply
 * times and round times. A poll stays in waitingPoll_ until a status answer, the next poll or a
 * stop, and the reply, unanswered and silence figures depend on it. Figures add up over successive
 * runs until they are cleared.
 */
#include "core/diagnostics/bus_statistics.h"

#include <algorithm>

namespace lumtor {

std::optional<double> TerminalFigures::availability() const {
  const int answers = onAnswers + offAnswers;
  // Unanswered polls don't count here. Three on-line answers and one off-line give 0.75; no
  // answers give nothing instead of a division by zero.
  if (answers == 0) return std::nullopt;
  return static_cast<double>(onAnswers) / answers;
}

BusStatistics::BusStatistics(std::function<std::int64_t()> nowMs) : nowMs_(std::move(nowMs)) {}

void BusStatistics::testModeStarted() {
  const std::int64_t now = nowMs_();
  if (running_) return;
  running_ = true;
  if (!firstStartMs_) firstStartMs_ = now;
  startedMs_ = now;
  quietSinceMs_ = now;
  waitingPoll_.reset();
  roundStartMs_.reset();
}

void BusStatistics::testModeStopped() {
  // Test mode can report a stop twice or while idle; without this check the same run would be
  // added to ranMs_ again.
  if (!running_) return;
  const std::int64_t now = nowMs_();
  if (waitingPoll_) longestSilenceMs_ = std::max(longestSilenceMs_, now - quietSinceMs_);
  running_ = false;
  ranMs_ += now - startedMs_;
  waitingPoll_.reset();
  roundStartMs_.reset();
  forgetStates(now);
}

void BusStatistics::pollSent(int terminal) {
  const std::int64_t now = nowMs_();
  // An answer arriving after this is timed from the newer poll, because pollSentMs_ is
  // overwritten.
  if (waitingPoll_) ++unansweredPolls_;
  waitingPoll_ = terminal;
  pollSentMs_ = now;
  if (isPolledTerminal(terminal)) ++terminals_[static_cast<std::size_t>(terminal)].polls;

  // A round is 00 to 10 in order; anything else (a rewind to 00, a restart) begins a new one.
  if (terminal == 0) {
    // The next poll of 00 closes a round, so its time includes the wait after terminal 10. A
    // rewind after 04 leaves nextInRound_ at 5 and records nothing.
    if (roundStartMs_ && nextInRound_ == kTerminalsPolled) rounds_.push_back(now - *roundStartMs_);
    roundStartMs_ = now;
    nextInRound_ = 1;
  } else if (roundStartMs_ && terminal == nextInRound_) {
    ++nextInRound_;
  } else {
    roundStartMs_.reset();
  }
}

void BusStatistics::statusRead(int terminal, bool onLine) {
  const std::int64_t now = nowMs_();
  // The answer's address is not compared with the polled one; a second answer to the same poll
  // adds no reply time.
  if (waitingPoll_) {
    replies_.push_back(now - pollSentMs_);
    waitingPoll_.reset();
  }
  longestSilenceMs_ = std::max(longestSilenceMs_, now - quietSinceMs_);
  quietSinceMs_ = now;
  if (!isPolledTerminal(terminal)) return;

  const auto at = static_cast<std::size_t>(terminal);
  TerminalFigures& figures = terminals_[at];
  if (onLine) {
    ++figures.onAnswers;
    figures.lastSeenMs = now;
  } else {
    ++figures.offAnswers;
    // lastAnswers_ outlives a stop, so on line before it and off line after a restart is still a
    // drop.
    if (lastAnswers_[at] == true) ++figures.drops;
  }
  lastAnswers_[at] = onLine;
  setState(terminal, onLine ? TerminalState::OnLine : TerminalState::OffLine, now);
}

void BusStatistics::keyRead(int terminal) {
  if (!isPolledTerminal(terminal)) return;
  // A key shows the terminal is there, whatever its last answer said; only a poll's answer
  // changes its state.
  TerminalFigures& figures = terminals_[static_cast<std::size_t>(terminal)];
  ++figures.keys;
  figures.lastSeenMs = nowMs_();
}

void BusStatistics::bytesThrownAway(std::size_t count) { thrownAway_ += count; }

void BusStatistics::clear() {
  const std::int64_t now = nowMs_();
  terminals_ = {};
  for (auto& timeline : timelines_) timeline.clear();
  lastAnswers_ = {};
  rounds_.clear();
  replies_.clear();
  unansweredPolls_ = 0;
  thrownAway_ = 0;
  ranMs_ = 0;
  longestSilenceMs_ = 0;
  firstStartMs_.reset();
  roundStartMs_.reset();
  // A run under way goes on, counted from now; a poll still waiting keeps its send time.
  if (running_) {
    firstStartMs_ = now;
    startedMs_ = now;
    quietSinceMs_ = now;
  }
}

std::int64_t BusStatistics::testModeMs() const { return ranMs_ + (running_ ? nowMs_() - startedMs_ : 0); }

std::optional<std::int64_t> BusStatistics::silenceMs() const {
  if (!running_ || !waitingPoll_) return std::nullopt;
  const std::int64_t quiet = nowMs_() - quietSinceMs_;
  if (quiet < kSilenceMs) return std::nullopt;
  return quiet;
}

std::int64_t BusStatistics::longestSilenceMs() const {
  if (!running_ || !waitingPoll_) return longestSilenceMs_;
  return std::max(longestSilenceMs_, nowMs_() - quietSinceMs_);
}

Durations BusStatistics::durationsOf(const std::vector<std::int64_t>& all) {
  if (all.empty()) return {};
  std::vector<std::int64_t> sorted = all;
  // For 10, 20, 30, 40 the upper middle is 30 and the largest value before it 20, giving 25.
  auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
  std::nth_element(sorted.begin(), middle, sorted.end());
  std::int64_t median = *middle;
  if (sorted.size() % 2 == 0) median = (median + *std::max_element(sorted.begin(), middle)) / 2;
  return {all.size(), all.back(), median, *std::max_element(all.begin(), all.end())};
}

void BusStatistics::setState(int address, TerminalState state, std::int64_t now) {
  const auto at = static_cast<std::size_t>(address);
  // Repeated answers add nothing, so a timeline holds only changes.
  if (terminals_[at].state == state) return;
  terminals_[at].state = state;
  timelines_[at].push_back({now, state});
}

void BusStatistics::forgetStates(std::int64_t now) {
  for (int address = 0; address < kTerminalsPolled; ++address) setState(address, TerminalState::Unknown, now);
}

}  // namespace lumtor
