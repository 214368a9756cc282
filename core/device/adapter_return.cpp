/*
 * Keeps one lost port and its deadline, and compares them with each port list handed in. No timer
 * runs here, so a return or an expiry is noticed only when portsListed is called.
 */
#include "core/device/adapter_return.h"

#include <algorithm>

namespace lumtor {

AdapterReturnWatch::AdapterReturnWatch(EventLoop& loop, AdapterReturnListener& listener)
    : loop_(loop), listener_(listener) {}

void AdapterReturnWatch::adapterLeft(const Bytes& port, bool awaited) {
  lostPort_ = port;
  awaited_ = awaited;
  resumeUntilMs_ = loop_.nowMs() + kResumeWithinMs;
}

void AdapterReturnWatch::portsListed(const std::vector<Bytes>& portNames) {
  if (!awaited_) return;
  if (!listener_.stillWaitingFor(lostPort_) || loop_.nowMs() > resumeUntilMs_) {
    awaited_ = false;
    return;
  }
  if (std::find(portNames.begin(), portNames.end(), lostPort_) == portNames.end()) return;
  // Cleared before the call, so a new loss reported from inside returned() stays awaited.
  awaited_ = false;
  listener_.returned(lostPort_);
}

}  // namespace lumtor
