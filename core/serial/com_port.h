#pragma once
// The serial port object ComPort1: a named port with a speed choice, opened exclusively with a
// fixed framing, whose received bytes are announced on the user-interface thread.
#include <cstddef>
#include <exception>
#include <functional>
#include <string>

#include "core/platform/serial_device.h"
#include "core/serial/line_events.h"
#include "core/text/notifier.h"

namespace lumtor {

enum class BaudRate {
  br110, br300, br600, br1200, br2400, br4800, br9600, br14400, br19200, br38400,
  br56000, br57600, br115200, br128000, br256000, brCustom
};

int bitsPerSecond(BaudRate rate, int customBaudRate);

class ComPort {
 public:
  explicit ComPort(SerialDevice& device) : device_(device) {}
  ComPort(const ComPort&) = delete;
  ComPort& operator=(const ComPort&) = delete;

  std::string Port = "COM1";

  BaudRate baudRate() const { return baudRate_; }
  void setBaudRate(BaudRate rate);
  int customBaudRate() const { return customBaudRate_; }
  void setCustomBaudRate(int bitsPerSecond);
  int lineSpeed() const { return bitsPerSecond(baudRate_, customBaudRate_); }
  // The open line keeps a speed of its own whatever lineSpeed() asks (a device server's fixed one).
  bool lineSpeedFixed() const { return connected_ && device_.speedFixed(); }

  bool Connected() const { return connected_; }
  void OpenPort();
  void ClosePort();
  std::size_t SendBytes(const Bytes& bytes);
  Bytes ReadBytes(std::size_t count);
  // Runs the receive notification now if bytes wait on the line: a reader that must see all
  // that has arrived does not depend on when the loop next looks at the line.
  void AnnounceWaiting() { lineEvent(); }

  std::function<void()> OnAfterOpen;
  std::function<void()> OnBeforeClose;
  std::function<void(std::size_t)> OnRxChar;
  // The open device went away (adapter pulled out, far side closed); the port stays open, silent,
  // until it is closed.
  std::function<void(const EDeviceGone&)> OnDeviceGone;
  // Receiving failed, in the device or in OnRxChar: no more is announced until the port is
  // opened again.
  std::function<void(const std::exception_ptr&)> OnReceiveFailed;
  // What the device says of the open line, for the log.
  std::function<void(const Bytes&)> OnNote;

  // Told with true once the port has opened, and with false as it is about to close.
  Notifier<bool> openChanged;

  // Told of what passes on the line; null for nobody.
  void setLineEvents(LineEvents* events) { lineEvents_ = events; }

 private:
  void lineEvent();
  void applySpeed();
  void deviceGone(const EDeviceGone& gone);
  SerialDevice& device_;
  LineEvents* lineEvents_ = nullptr;
  BaudRate baudRate_ = BaudRate::br9600;
  int customBaudRate_ = 9600;
  bool connected_ = false;
  bool notificationsDead_ = false;
};

}  // namespace lumtor
