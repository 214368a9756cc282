#include "core/device/switcher_search.h"

#include <cerrno>

#include "core/device/commands.h"

namespace lumtor {
namespace {

constexpr int kFirstWaitMs = 1000;
constexpr int kLongestWaitMs = 3000;
constexpr int kFirstTickMs = 150;

}  // namespace

SwitcherSearch::SwitcherSearch(SwitcherLine& line, EventLoop& loop, Dispatcher& dispatcher, SessionNotes* notes,
                               SearchProgress& progress, SearchListener& listener)
    : line_(line),
      timer_("tmLocaliza", loop, 1000),
      notes_(notes),
      progress_(progress),
      listener_(listener) {
  static_assert(kLastCheckStep == 2 * kSwitcherSpeeds.size() - 1, "a send step and a check step per speed");
  timer_.onTimer = [this, &dispatcher] { dispatcher.run([this] { tick(); }); };
}

void SwitcherSearch::fresh() {
  idleTickDue_ = false;
  phase_ = Phase::Trying;
  step_ = 0;
  reply_.clear();
  waitMs_ = kFirstWaitMs;
}

void SwitcherSearch::start(bool fixedSpeed) {
  fresh();
  refused_.fill(false);
  active_ = true;
  timer_.setInterval(kFirstTickMs);
  if (!fixedSpeed) {
    timer_.setEnabled(true);
    if (notes_) notes_->note(record::StateChange::SearchStarted, {});
  }
}

void SwitcherSearch::restart() {
  fresh();
  active_ = true;
  timer_.setEnabled(true);
}

void SwitcherSearch::rewind() {
  fresh();
  stopActive();
  timer_.setInterval(kFirstTickMs);
}

void SwitcherSearch::cancel() {
  if (!active_) return;
  stopActive();
  progress_.cancelled();
}

void SwitcherSearch::stopActive() {
  active_ = false;
  idleTickDue_ = timer_.enabled();
}

void SwitcherSearch::arrived(const Bytes& chunk, bool) {
  // A check step reads every byte that came since its identify command.
  reply_.keep(chunk, timer_.enabled());
}

void SwitcherSearch::tick() {
  // Off for the whole tick and on again only at its end: ticks never overlap, and an error that
  // escapes the tick leaves the search stopped where it was.
  timer_.setEnabled(false);
  timer_.setInterval(waitMs_);
  // A tick due when the search stopped ("Parar", "Cancelar", Reset, test mode taking the line)
  // ends it, even where test mode's stop has set the search standing by since: it must not take
  // a reply that came before for a switcher found.
  const bool idle = idleTickDue_;
  idleTickDue_ = false;
  if (!active_ || idle) return;

  try {
    if (phase_ == Phase::Held) {
      holdOver();
    } else if (step_ % 2 == 0) {
      sendIdentify();
    } else {
      checkReply();
    }
  } catch (const EDeviceGone&) {
    throw;  // the port announces the loss, which ends the search and names the adapter
  } catch (...) {
    // A search never ends without a verdict; the error report still shows what the system said.
    listener_.failed(messageOf(std::current_exception()));
    throw;
  }

  if (active_) timer_.setEnabled(true);
}

void SwitcherSearch::sendIdentify() {
  const auto index = static_cast<std::size_t>(step_ / 2);
  const SwitcherSpeed& speed = kSwitcherSpeeds[index];
  // A speed the line refused keeps its place in the pass, with nothing sent: the waits stay as
  // they are for the speeds that remain.
  if (refused_[index]) {
    ++step_;
    reply_.clear();
    return;
  }
  progress_.tryingSpeed(speed);
  try {
    setPortSpeed(line_.port(), speed);
  } catch (const EComPort& failure) {
    if (failure.linuxError() != EINVAL) throw;
    refused_[index] = true;
    if (notes_) notes_->note(record::StateChange::SpeedRefused, std::to_string(speed.bitsPerSecond));
    progress_.speedRefused(speed, failure.what());
    ++step_;
    reply_.clear();
    return;
  }
  if (notes_) notes_->note(record::StateChange::SpeedTried, std::to_string(line_.port().lineSpeed()));
  ++step_;
  reply_.clear();
  line_.send(IdentifyCommand());
}

void SwitcherSearch::checkReply() {
  const Bytes& reply = reply_.bytes();
  if (reply.empty()) {
    if (step_ == kLastCheckStep) {
      endOfPass();
    } else {
      ++step_;
    }
    return;
  }
  progress_.replied(reply);
  if (IsIdentifyReply(reply)) {
    banner_ = reply;
    hit();
  } else {
    // Something answers at this speed, but not a switcher: stop and leave the port as it is.
    cancel();
  }
}

void SwitcherSearch::hit() {
  // At a device server's fixed speed the speed last asked for is not the line's.
  if (notes_) notes_->note(record::StateChange::Found, line_.port().lineSpeedFixed() ? std::string("fixed-speed") : std::to_string(line_.port().lineSpeed()));
  active_ = false;
  listener_.found();
}

void SwitcherSearch::holdForOneWait(bool thenWrite) {
  phase_ = Phase::Held;
  active_ = true;
  writeAfterHold_ = thenWrite;
}

void SwitcherSearch::endOfPass() {
  progress_.passUnanswered();
  step_ = 0;
  waitMs_ += 1000;
  if (waitMs_ <= kLongestWaitMs) return;
  active_ = false;
  listener_.noAnswer();
}

void SwitcherSearch::holdOver() {
  if (writeAfterHold_) {
    // Still held: a write that starts no new search leaves one more tick, which ends it.
    writeAfterHold_ = false;
    listener_.writeDue();
    return;
  }
  active_ = false;
}

}  // namespace lumtor
