#pragma once
// The line to the switcher: its port, and what arrived on it that no reader has taken yet.
#include <functional>

#include "core/platform/event_loop.h"
#include "core/serial/adapter_echo.h"
#include "core/serial/com_port.h"

namespace lumtor {

void SetStandardBaud(ComPort& port, BaudRate rate);
void SetCustomBaud(ComPort& port, int bitsPerSecond);

class SwitcherLine {
 public:
  SwitcherLine(ComPort& port, EventLoop& loop) : port_(port), loop_(loop) {}

  ComPort& port() { return port_; }
  bool open() const { return port_.Connected(); }
  std::size_t send(const Bytes& bytes);

  // Received bytes in arrival order; readers take from the front.
  Bytes& received() { return received_; }
  // A received chunk: the adapter's echo of what was just sent goes, the rest is kept for the
  // readers and returned.
  Bytes arrived(Bytes chunk);
  // The port has just opened, maybe on another adapter: nothing sent before is awaited back.
  void opened();
  // Asked at every chunk: does a reader (a search, a running test mode) wait for every byte?
  std::function<bool()> everyByteWanted;
  // The first echo recognised since the port opened.
  std::function<void()> onEchoRecognised;

 private:
  // While no reader waits for every byte, the bytes past a bound are of no use to anyone: every
  // later reader empties the buffer first or reads its first byte only.
  void keep(const Bytes& chunk);

  ComPort& port_;
  EventLoop& loop_;
  Bytes received_;
  AdapterEcho echo_;
  bool echoTold_ = false;
};

}  // namespace lumtor
