#pragma once
// The operating system's serial device behind the port object. Implementations raise EComPort.
#include <chrono>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

#include "core/text/bytes.h"

namespace lumtor {

// Every failure of the serial layer. The message names the failed step and ends with
// " (win error code: N)", N being the operating system's error number.
class EComPort : public std::runtime_error {
 public:
  EComPort(const std::string& step, int errorCode);
  int errorCode() const { return errorCode_; }

 private:
  int errorCode_;
};

// The device went away while open: an adapter pulled out, a far side that hung up, a device node
// that vanished. Every later operation on this opening raises it again.
class EDeviceGone : public EComPort {
 public:
  EDeviceGone(const std::string& step, int errorCode, std::string devicePath);
  // The device as the system knows it (/dev/ttyUSB0), to tell the user which one left.
  const std::string& devicePath() const { return devicePath_; }

 private:
  std::string devicePath_;
};

class SerialDevice {
 public:
  virtual ~SerialDevice() = default;
  // Opens the port named `portName` (a COM name) for exclusive reading and writing.
  virtual void open(const std::string& portName) = 0;
  // 8 data bits, no parity, one stop bit, no flow control, DTR and RTS inactive, at `bitsPerSecond`.
  virtual void applyLineSettings(int bitsPerSecond) = 0;
  // Starts handing line events to `onEvent` on the user-interface thread.
  virtual void watch(std::function<void()> onEvent) = 0;
  // Calls `onGone` once, on the user-interface thread and within a second, when the open device
  // goes away; closing ends the watch.
  virtual void watchPresence(std::function<void(const EDeviceGone&)> onGone) = 0;
  // Stops the events and discards what waits in the input and output queues.
  virtual void stopWatching() = 0;
  virtual void close() noexcept = 0;
  // Writes all bytes as one write; returns early with a smaller count when `timeout` runs out.
  virtual std::size_t write(const Bytes& bytes, std::chrono::milliseconds timeout) = 0;
  virtual std::size_t bytesWaiting() = 0;
  // Returns at once with up to `maxCount` bytes that have already arrived.
  virtual Bytes read(std::size_t maxCount) = 0;
};

}  // namespace lumtor
