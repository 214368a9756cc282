#pragma once
// The operating system's serial device behind the port object. Implementations raise EComPort.
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/platform/advised_error.h"
#include "core/text/bytes.h"

namespace lumtor {

// A process that keeps a port from being opened.
struct PortHolder {
  int pid = 0;
  std::string program;   // its command name, "" when it cannot be seen
  std::string lockFile;  // the lock file that names it, "" when it was seen holding the device itself
};

// What the operating system said about a failed step, and what was known of the port then.
struct SerialFailure {
  int linuxError = 0;
  std::string portName;    // the COM name asked for
  std::string devicePath;  // the device it leads to, "" when it leads nowhere
  // When it leads nowhere through a link of that name: where the link points ("" without one).
  std::string linkTarget;
  int bitsPerSecond = 0;   // the speed being applied, 0 when no speed was involved
  std::string userName;    // whose rights decided a refused open
  std::vector<PortHolder> holders;
  std::string usbVendor;    // the adapter's USB vendor and product ids (four hex digits each),
  std::string usbProduct;   // "" when the device is not on USB
  bool deviceLeft = false;  // the device went away while open
  // A network port: its server as "host:port", and what the name lookup said of an unknown host.
  std::string networkPort{};
  std::string resolverProblem{};
};

// Every failure of the serial layer. The message names the failed step and ends with
// " (win error code: N)", N being the Windows error code of the same failure; the Linux error
// number, the device and the fix go in the advice.
class EComPort : public AdvisedError {
 public:
  EComPort(const std::string& step, SerialFailure failure);
  EComPort(const std::string& step, int linuxError);
  int linuxError() const { return failure_.linuxError; }
  int windowsError() const { return windowsError_; }
  const SerialFailure& failure() const { return failure_; }

 protected:
  EComPort(const std::string& step, SerialFailure failure, int windowsError);
  // A platform that has the Windows error itself explains it in its own words.
  EComPort(const std::string& step, SerialFailure failure, int windowsError, Bytes advice);

 private:
  SerialFailure failure_;
  int windowsError_;
};

// The device went away while open: an adapter pulled out, a far side that hung up, a device node
// that vanished. Every later operation on this opening raises it again. Whatever the Linux error
// that showed it, Windows calls it 1167, a device that is not connected.
class EDeviceGone : public EComPort {
 public:
  EDeviceGone(const std::string& step, SerialFailure failure);
  // The device as the system knows it (/dev/ttyUSB0), to tell the user which one left.
  const std::string& devicePath() const { return failure().devicePath; }

 protected:
  EDeviceGone(const std::string& step, SerialFailure failure, Bytes advice);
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
  // Calls `onNote` on the user-interface thread, at most once per opening, with what the
  // technician must know of the open line to read what follows (a network port whose speed the
  // program cannot set); closing ends it. A local line has nothing to say.
  virtual void watchNotes(std::function<void(const Bytes&)> onNote) { (void)onNote; }
  // The open line runs at a speed of its own that applyLineSettings cannot change (a device
  // server's port without RFC 2217 keeps the server's fixed speed).
  virtual bool speedFixed() const { return false; }
  // A device server that has sent nothing at all since the opening, neither Telnet nor a byte of
  // its line; a local line never says so.
  virtual bool serverSilent() const { return false; }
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
