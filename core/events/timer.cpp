#include "core/events/timer.h"

namespace lumtor {

Timer::Timer(std::string name, EventLoop& loop, int intervalMs)
    : name_(std::move(name)), loop_(loop), interval_(intervalMs) {}

Timer::~Timer() { loop_.forgetTimer(*this); }

void Timer::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (enabled_ && interval_ > 0) {
    loop_.startTimer(*this, interval_);
  } else {
    loop_.stopTimer(*this);
  }
}

void Timer::setInterval(int intervalMs) {
  if (interval_ == intervalMs) return;
  interval_ = intervalMs;
  if (!enabled_) return;
  if (interval_ > 0) {
    loop_.startTimer(*this, interval_);
  } else {
    loop_.stopTimer(*this);
  }
}

void Timer::fire() {
  // The loop re-arms a periodic timer itself; a handler that disables the timer stops it.
  if (enabled_ && interval_ > 0) loop_.startTimer(*this, interval_);
  if (onTimer) onTimer();
}

}  // namespace lumtor
