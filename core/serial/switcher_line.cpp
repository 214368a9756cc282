/*
 * Bytes the port accepts are remembered by the echo filter, and each arriving chunk passes through
 * that filter before what is left goes, up to a bound, into the buffer the readers empty.
 */
#include "core/serial/switcher_line.h"

namespace lumtor {

void SetStandardBaud(ComPort& port, BaudRate rate) { port.setBaudRate(rate); }

void SetCustomBaud(ComPort& port, int bitsPerSecond) {
  port.setCustomBaudRate(bitsPerSecond);
  port.setBaudRate(BaudRate::brCustom);
}

std::size_t SwitcherLine::send(const Bytes& bytes) {
  std::size_t written = port_.SendBytes(bytes);
  // Only the part the port took can come back as an echo, so an unsent tail is left out.
  echo_.sent(bytes.substr(0, written), loop_.nowMs(), port_.lineSpeed());
  return written;
}

Bytes SwitcherLine::arrived(Bytes chunk) {
  if (echo_.strip(chunk, loop_.nowMs()) && !echoTold_) {
    echoTold_ = true;
    if (onEchoRecognised) onEchoRecognised();
  }
  keep(chunk);
  return chunk;
}

void SwitcherLine::opened() {
  echo_.forget();
  echoTold_ = false;
}

void SwitcherLine::keep(const Bytes& chunk) {
  constexpr std::size_t kKeptWhileUnread = 4096;
  if ((everyByteWanted && everyByteWanted()) || received_.size() + chunk.size() <= kKeptWhileUnread) {
    received_ += chunk;
  } else if (received_.size() < kKeptWhileUnread) {
    // The oldest bytes win: with 4000 kept and a chunk of 200, the first 96 go in and 104 are
    // dropped.
    received_.append(chunk, 0, kKeptWhileUnread - received_.size());
  }
}

}  // namespace lumtor
