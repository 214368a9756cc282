#pragma once
// The line to the switcher: its port, the adapter's echo taken off what arrives, and the one
// reader that holds the line and gets what arrives on it.
#include <functional>

#include "core/platform/event_loop.h"
#include "core/serial/adapter_echo.h"
#include "core/serial/com_port.h"

namespace lumtor {

void SetStandardBaud(ComPort& port, BaudRate rate);
void SetCustomBaud(ComPort& port, int bitsPerSecond);

// The reader that holds the line: the search, the settings exchange or test mode.
class LineHolder {
 public:
  virtual ~LineHolder() = default;
  // A chunk from the switcher, echo removed. `onScreen`: the communication page shows it too.
  virtual void arrived(const Bytes& chunk, bool onScreen) = 0;
  // The line went to another reader: nothing this one had not read yet is of use to it.
  virtual void lineTaken() {}
  // Bytes typed by hand on the communication page are about to go out.
  virtual void typedByHand(const Bytes& bytes) { (void)bytes; }
};

// The communication page's screen: shows every chunk that arrives while it is up.
class LineScreen {
 public:
  virtual ~LineScreen() = default;
  virtual void show(const Bytes& chunk) = 0;
};

class SwitcherLine {
 public:
  SwitcherLine(ComPort& port, EventLoop& loop);

  ComPort& port() { return port_; }
  bool open() const { return port_.Connected(); }
  // All of `bytes`, or an EComPort: a write cut short when the port's time ran out fails too.
  void send(const Bytes& bytes);
  // Typed on the communication page: the holder hears of it before it goes out.
  void sendTyped(const Bytes& bytes);

  // The one way the line changes hands; null leaves it to nobody.
  void handTo(LineHolder* holder);
  LineHolder* holder() const { return holder_; }
  bool heldBy(const LineHolder& reader) const { return holder_ == &reader; }
  // The communication page is up (or, with null, gone): it shows what arrives, beside the holder.
  void showOn(LineScreen* screen) { screen_ = screen; }
  // The port has just opened, maybe on another adapter: nothing sent before is awaited back.
  void opened();
  // The first echo recognised since the port opened.
  std::function<void()> onEchoRecognised;

 private:
  void receive(std::size_t count);

  ComPort& port_;
  EventLoop& loop_;
  LineHolder* holder_ = nullptr;
  LineScreen* screen_ = nullptr;
  AdapterEcho echo_;
  bool echoTold_ = false;
};

// What a reader keeps of what arrived: everything while it waits for every byte, else no more
// than a bound, since every later use empties it first or reads its first byte only.
class ReceivedBytes {
 public:
  void keep(const Bytes& chunk, bool everyByte);
  Bytes& bytes() { return bytes_; }
  const Bytes& bytes() const { return bytes_; }
  void clear() { bytes_.clear(); }

 private:
  Bytes bytes_;
};

}  // namespace lumtor
