#pragma once
// The program's one serial device: a COM name that the network port book declares opens a port
// on a device server, every other name a terminal device of this machine.
#include "core/platform/serial_device.h"
#include "linux/network_port_book.h"
#include "linux/rfc2217_serial_device.h"
#include "linux/termios_serial_device.h"

namespace lumtor::linux_platform {

class EitherSerialDevice : public SerialDevice {
 public:
  EitherSerialDevice(TermiosSerialDevice& local, Rfc2217SerialDevice& network, NetworkPortBook& ports)
      : local_(local), network_(network), ports_(ports) {}

  void open(const std::string& portName) override;
  void applyLineSettings(int bitsPerSecond) override { active().applyLineSettings(bitsPerSecond); }
  void watch(std::function<void()> onEvent) override { active().watch(std::move(onEvent)); }
  void watchPresence(std::function<void(const EDeviceGone&)> onGone) override { active().watchPresence(std::move(onGone)); }
  void watchNotes(std::function<void(const Bytes&)> onNote) override { active().watchNotes(std::move(onNote)); }
  void stopWatching() override { active().stopWatching(); }
  void close() noexcept override { active().close(); }
  std::size_t write(const Bytes& bytes, std::chrono::milliseconds timeout) override { return active().write(bytes, timeout); }
  std::size_t bytesWaiting() override { return active().bytesWaiting(); }
  Bytes read(std::size_t maxCount) override { return active().read(maxCount); }

 private:
  SerialDevice& active() { return networkActive_ ? static_cast<SerialDevice&>(network_) : local_; }

  TermiosSerialDevice& local_;
  Rfc2217SerialDevice& network_;
  NetworkPortBook& ports_;
  bool networkActive_ = false;
};

// The devices behind one port object: a terminal of this machine and a device server's port,
// the COM name choosing between them. The names are the book shared with the port list.
struct AnyPortDevice {
  AnyPortDevice(EventLoop& loop, ComNameBook& names, NetworkPortBook& networkPorts)
      : local(loop, names), network(loop, networkPorts), either(local, network, networkPorts) {}
  TermiosSerialDevice local;
  Rfc2217SerialDevice network;
  EitherSerialDevice either;
};

}  // namespace lumtor::linux_platform
