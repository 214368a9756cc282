/*
 * Waits for a lost port to be listed again and tells the listener once. The timer runs until the
 * port returns, the listener no longer waits or the time is up.
 */
#include "core/device/adapter_return.h"

namespace lumtor {

AdapterReturnWatch::AdapterReturnWatch(SerialPortSource& ports, EventLoop& loop, Dispatcher& dispatcher, AdapterReturnListener& listener)
    : ports_(ports), loop_(loop), timer_("returnWatch", loop, 1000), listener_(listener) {
  // The dispatcher is captured by reference, so it must outlive the timer.
  timer_.onTimer = [this, &dispatcher] { dispatcher.run([this] { tick(); }); };
}

void AdapterReturnWatch::adapterLeft(const Bytes& port, bool resume) {
  lostPort_ = port;
  // With resume false this also ends a watch left from an earlier loss.
  timer_.setEnabled(resume);
  resumeUntilMs_ = loop_.nowMs() + kResumeWithinMs;
}

void AdapterReturnWatch::tick() {
  if (!listener_.stillWaitingFor(lostPort_) || loop_.nowMs() > resumeUntilMs_) {
    timer_.setEnabled(false);
    return;
  }
  if (!listed(lostPort_)) return;
  timer_.setEnabled(false);
  listener_.returned(lostPort_);
}

bool AdapterReturnWatch::listed(const Bytes& port) const {
  try {
    for (const SerialPortEntry& entry : ports_.listPorts()) {
      if (entry.portName == port) return true;
    }
  } catch (...) {
    // A list that cannot be read now may be readable at the next look.
  }
  return false;
}

}  // namespace lumtor
