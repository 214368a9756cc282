#pragma once
// The line to the switcher: its port, and what arrived on it that no reader has taken yet.
#include <functional>

#include "core/serial/com_port.h"

namespace lumtor {

void SetStandardBaud(ComPort& port, BaudRate rate);
void SetCustomBaud(ComPort& port, int bitsPerSecond);

class SwitcherLine {
 public:
  explicit SwitcherLine(ComPort& port) : port_(port) {}

  ComPort& port() { return port_; }
  bool open() const { return port_.Connected(); }
  std::size_t send(const Bytes& bytes) { return port_.SendBytes(bytes); }

  // Received bytes in arrival order; readers take from the front.
  Bytes& received() { return received_; }
  // Keeps a received chunk. While no reader waits for every byte, the bytes past a bound are of
  // no use to anyone: every later reader empties the buffer first or reads its first byte only.
  void keep(const Bytes& chunk);
  // Asked at every chunk: does a reader (a search, a running test mode) wait for every byte?
  std::function<bool()> everyByteWanted;

 private:
  ComPort& port_;
  Bytes received_;
};

}  // namespace lumtor
