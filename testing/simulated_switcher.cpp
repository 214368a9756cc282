#include "testing/simulated_switcher.h"

namespace lumtor::doubles {

SimulatedSwitcher::SimulatedSwitcher(FakeSerialDevice& line, VirtualEventLoop& loop) : line_(line), loop_(loop) {
  line_.attach(this);
}

SimulatedSwitcher::~SimulatedSwitcher() { line_.attach(nullptr); }

void SimulatedSwitcher::received(const Bytes& bytes, int bitsPerSecond) {
  // The adapter's echo is at the host's own speed, whatever the switcher's.
  if (model.echo) line_.arrive(bytes, 0);
  send(model.receive(bytes, bitsPerSecond), model.replyDelayMs);
}

// Keys are not answers: a late switcher still relays them at once.
void SimulatedSwitcher::typeKeys(int terminal, const Bytes& keys) { send(model.typeKeys(terminal, keys), 0); }

void SimulatedSwitcher::send(const Bytes& bytes, int delayMs) {
  if (bytes.empty()) return;
  // The host's speed is looked at when the bytes get there, not when they leave.
  loop_.post(delayMs, [this, bytes] {
    Bytes heard = model.hostReads(bytes, line_.speed());
    if (!heard.empty()) line_.arrive(heard, 0);
  });
}

}  // namespace lumtor::doubles
