/*
 * Carries bytes between the port and whichever reader holds the line. What is sent is noted in the
 * echo filter, and what arrives passes through that filter before the screen and the holder see
 * it. opened() has to be called at each opening, or echoes awaited from the last one would still
 * be looked for.
 */
#include "core/serial/switcher_line.h"

#include <cerrno>
#include <string>

namespace lumtor {

void SetStandardBaud(ComPort& port, BaudRate rate) { port.setBaudRate(rate); }

void SetCustomBaud(ComPort& port, int bitsPerSecond) {
  // The number goes in first, so the port never turns custom with the previous custom speed.
  port.setCustomBaudRate(bitsPerSecond);
  port.setBaudRate(BaudRate::brCustom);
}

SwitcherLine::SwitcherLine(ComPort& port, EventLoop& loop) : port_(port), loop_(loop) {
  // The handler keeps `this`, so the object must outlive the port's use of it.
  port_.OnRxChar = [this](std::size_t count) { receive(count); };
}

void SwitcherLine::send(const Bytes& bytes) {
  const std::size_t written = port_.SendBytes(bytes);
  // Only the part written can come back as echo, and it is noted even when the send then fails.
  echo_.sent(bytes.substr(0, written), loop_.nowMs(), port_.lineSpeed());
  if (written < bytes.size()) {
    // The port gave up on the rest when its time ran out: the command never reached the switcher.
    SerialFailure failure;
    failure.linuxError = ETIMEDOUT;
    failure.portName = port_.Port;
    throw EComPort("Unable to write to com port: " + std::to_string(written) + " of " + std::to_string(bytes.size()) +
                       " bytes sent",
                   failure);
  }
}

void SwitcherLine::sendTyped(const Bytes& bytes) {
  if (holder_) holder_->typedByHand(bytes);
  send(bytes);
}

void SwitcherLine::handTo(LineHolder* holder) {
  if (holder == holder_) return;
  LineHolder* previous = holder_;
  // The new holder is in place before the old one is told, so heldBy() is already false for it
  // inside lineTaken().
  holder_ = holder;
  if (previous) previous->lineTaken();
}

void SwitcherLine::receive(std::size_t count) {
  Bytes chunk = port_.ReadBytes(count);
  // strip() stands first so that it runs on every chunk, also after the echo was announced.
  if (echo_.strip(chunk, loop_.nowMs()) && !echoTold_) {
    echoTold_ = true;
    if (onEchoRecognised) onEchoRecognised();
  }
  // A chunk that was nothing but the echo of what was sent shows nothing and answers nothing.
  if (chunk.empty()) return;
  if (screen_) screen_->show(chunk);
  if (holder_) holder_->arrived(chunk, screen_ != nullptr);
}

void SwitcherLine::opened() {
  echo_.forget();
  echoTold_ = false;
}

// With 4090 bytes kept and 10 arriving, 6 are added. A buffer already past the bound is left
// alone, which also keeps the subtraction from wrapping.
void ReceivedBytes::keep(const Bytes& chunk, bool everyByte) {
  constexpr std::size_t kKeptWhileUnread = 4096;
  if (everyByte || bytes_.size() + chunk.size() <= kKeptWhileUnread) {
    bytes_ += chunk;
  } else if (bytes_.size() < kKeptWhileUnread) {
    bytes_.append(chunk, 0, kKeptWhileUnread - bytes_.size());
  }
}

}  // namespace lumtor
