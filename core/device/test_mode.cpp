#include "core/device/test_mode.h"

#include "core/device/terminal_keys.h"

#include <algorithm>
#include <optional>

namespace lumtor {
namespace {

void note(SessionNotes* notes, record::StateChange change) {
  if (notes) notes->note(change, {});
}

}  // namespace

TestMode::TestMode(SwitcherLine& line, EventLoop& loop, Dispatcher& dispatcher, const Bytes& displayFill,
                   SessionNotes* notes, TestModeProgress& progress, TestModeListener& listener)
    : line_(line),
      loop_(loop),
      timer_("tmPrograma", loop, 50),
      fill_(displayFill),
      notes_(notes),
      progress_(progress),
      listener_(listener) {
  timer_.onTimer = [this, &dispatcher] { dispatcher.run([this] { tick(); }); };
}

void TestMode::start() {
  pollDue_ = true;
  pollOutstanding_ = false;
  nextPoll_ = 0;
  heardAtMs_ = loop_.nowMs();
  silent_ = false;
  events_.clear();
  searchStarted_ = false;
  const bool open = line_.open();
  timer_.setEnabled(open);
  if (open) note(notes_, record::StateChange::TestModeStarted);
  if (open && observer_) observer_->testModeStarted();
  phase_ = open ? Phase::Running : Phase::WaitingForPort;
  progress_.shownRunning(true);
}

void TestMode::stop() {
  if (phase_ != Phase::Idle) note(notes_, record::StateChange::TestModeStopped);
  if (observer_) observer_->testModeStopped();
  timer_.setEnabled(false);
  clearMonitor();
  phase_ = Phase::Idle;
  progress_.shownRunning(false);
}

bool TestMode::abandon() {
  if (phase_ == Phase::Idle) return false;
  timer_.setEnabled(false);
  finish();
  return true;
}

void TestMode::portClosed() {
  if (observer_) observer_->testModeStopped();
  phase_ = Phase::Idle;
  progress_.shownRunning(false);
}

void TestMode::rewind() {
  pollDue_ = true;
  nextPoll_ = 0;
}

void TestMode::clearMonitor() {
  statuses_.fill(Status::Unknown);
  progress_.monitorCleared();
}

void TestMode::select(Bytes terminal) {
  selection_ = std::move(terminal);
  progress_.selected(selection_);
}

long long TestMode::selectedTerminal() const { return integerOr(selection_, 0); }

void TestMode::arrived(const Bytes& chunk, bool) {
  // A running test mode reads every event; what a stopped one kept is emptied by its start.
  events_.keep(chunk, timer_.enabled());
}

void TestMode::tick() {
  // The loop looks at a busy line only now and then; without what has arrived meanwhile, the
  // first half of a status event could pass for the ESC 2.0 answer. Taken while the timer still
  // runs, so that all of it is kept for this tick.
  line_.port().AnnounceWaiting();
  timer_.setEnabled(false);

  if (olderFormatAnswered()) {
    listener_.olderFormat();
    return;
  }

  // Nothing arrives during the tick (arrivals are handled between handlers), so the passes walk
  // the bytes with a cursor and the used bytes go in one erase. No pass writes, so none can fail:
  // the keys' echoes leave together after the passes.
  Bytes& received = events_.bytes();
  std::size_t at = readTerminalEvents(received, *this);
  received.erase(0, at);
  waitingAtPoll_ -= std::min(waitingAtPoll_, at);
  sendEchoes();

  sayWhenSilent();
  pollAgainIfUnanswered();
  if (pollDue_) sendPoll();

  // Never again on a closed port: a tick due when "Parar" closed it, with the page shown again
  // meanwhile, would otherwise go on polling nothing while the buttons say test mode stopped.
  if (!searchStarted_ && pageShown_ && line_.open()) {
    timer_.setEnabled(true);
    return;
  }
  finish();
}

bool TestMode::olderFormatAnswered() const {
  // A lone ESC in noise, or one left over from an event, is not an answer: only the two bytes
  // that came after a poll and nothing else.
  return pollOutstanding_ && waitingAtPoll_ == 0 && EventAtFront(events_.bytes()).kind == FrontEventKind::Esc20Marker;
}

void TestMode::pollAgainIfUnanswered() {
  if (pollOutstanding_ && loop_.nowMs() - polledAtMs_ >= kReplyTimeMs) pollDue_ = true;
}

void TestMode::sendPoll() {
  line_.send(StatusPollCommand(nextPoll_));
  if (observer_) observer_->pollSent(nextPoll_);
  pollDue_ = false;
  pollOutstanding_ = true;
  polledAtMs_ = loop_.nowMs();
  waitingAtPoll_ = events_.bytes().size();
  nextPoll_ = nextPoll_ >= kLastPolledTerminal ? 0 : nextPoll_ + 1;
}

void TestMode::heard() {
  heardAtMs_ = loop_.nowMs();
  if (!silent_) return;
  silent_ = false;
  progress_.switcherAnswering();
}

void TestMode::sayWhenSilent() {
  if (silent_ || loop_.nowMs() - heardAtMs_ < kSilenceMs) return;
  silent_ = true;
  progress_.switcherSilent();
  // What the grid showed is no longer known: none of the terminals has been heard from since.
  clearMonitor();
}

void TestMode::finish() {
  note(notes_, record::StateChange::TestModeStopped);
  if (observer_) observer_->testModeStopped();
  phase_ = Phase::Idle;
  listener_.finished();
  progress_.shownRunning(false);
  clearMonitor();
}

void TestMode::statusEvent(std::optional<int> address, bool onLine) {
  // Whatever its address, an answer frees the poll: the next terminal is polled at the end of
  // the tick.
  pollDue_ = true;
  pollOutstanding_ = false;
  if (!address) return;
  heard();
  if (observer_) observer_->statusRead(*address, onLine);
  // Addresses above 10 have no row: the monitor and the selection stay as they are.
  if (isPolledTerminal(*address)) showStatus(*address, onLine);
}

void TestMode::showStatus(int terminal, bool onLine) {
  statuses_[static_cast<std::size_t>(terminal)] = onLine ? Status::OnLine : Status::OffLine;
  progress_.statusRead(terminal, onLine);
  if (!onLine) return;
  // Follow a terminal coming on line when the selected one is known to be off.
  long long selected = selectedTerminal();
  if (isPolledTerminal(selected) && statuses_[static_cast<std::size_t>(selected)] == Status::OffLine) {
    select(zeroPadded(terminal, 2));
  }
}

void TestMode::keyEvent(int address, char key, std::size_t at) {
  heard();
  if (observer_) observer_->keyRead(address);
  progress_.keyRead(address, key, events_.bytes().substr(at + 2, 4));
  echoKey(address, key);
}

void TestMode::thrownAway(std::size_t count) {
  if (observer_) observer_->bytesThrownAway(count);
}

void TestMode::sendEchoes() {
  if (echoes_.empty()) return;
  Bytes echoes = std::move(echoes_);
  echoes_.clear();
  // A failed echo is no reason to stop: the keys stay shown and test mode goes on. A device that
  // has left says so from the loop, and stopping then replaces the log anyway.
  try {
    line_.send(echoes);
  } catch (const EComPort& failure) {
    if (notes_) notes_->note(record::StateChange::QuietFailure, failure.what());
    progress_.echoFailed(failure.what());
  }
}

void TestMode::echoKey(int address, char key) {
  switch (terminalKeyOf(key)) {
    case TerminalKey::Backspace:
      echoes_ += CursorBackCommand(address, fill_);
      echoes_ += DisplayCharCommand(address, ' ', fill_);
      echoes_ += CursorBackCommand(address, fill_);
      break;
    case TerminalKey::Enter:
      echoes_ += DisplayCharCommand(address, 'C', fill_);
      echoes_ += DisplayCharCommand(address, 'r', fill_);
      break;
    case TerminalKey::Clear: echoes_ += ClearDisplayCommand(address, fill_); break;
    case TerminalKey::Plain: echoes_ += DisplayCharCommand(address, key, fill_); break;
  }
}

}  // namespace lumtor
