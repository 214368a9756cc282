/*
 * Forwards each call to one of two devices, chosen anew at each open() and kept after close(). A
 * callback goes only to the device active when it is set, so watch(), watchPresence() and
 * watchNotes() belong after the open() that makes the choice; set earlier, they may stay with the
 * other device.
 */
#pragma once
// The program's one serial device: a COM name that the network port book declares opens a port
// on a device server, every other name a serial device of this machine.
#include "core/platform/serial_device.h"
#include "portable/network_port_book.h"
#include "portable/rfc2217_serial_device.h"

namespace lumtor::portable {

class EitherSerialDevice : public SerialDevice {
 public:
  EitherSerialDevice(SerialDevice& local, Rfc2217SerialDevice& network, NetworkPortBook& ports)
      : local_(local), network_(network), ports_(ports) {}

  void open(const std::string& portName) override;
  void applyLineSettings(int bitsPerSecond) override { active().applyLineSettings(bitsPerSecond); }
  void watch(std::function<void()> onEvent) override { active().watch(std::move(onEvent)); }
  void watchPresence(std::function<void(const EDeviceGone&)> onGone) override { active().watchPresence(std::move(onGone)); }
  void watchNotes(std::function<void(const Bytes&)> onNote) override { active().watchNotes(std::move(onNote)); }
  // While the local device is active this is false whatever the network device still reports.
  bool speedFixed() const override { return networkActive_ && network_.speedFixed(); }
  bool serverSilent() const override { return networkActive_ && network_.serverSilent(); }
  void stopWatching() override { active().stopWatching(); }
  void close() noexcept override { active().close(); }
  std::size_t write(const Bytes& bytes, std::chrono::milliseconds timeout) override { return active().write(bytes, timeout); }
  std::size_t bytesWaiting() override { return active().bytesWaiting(); }
  Bytes read(std::size_t maxCount) override { return active().read(maxCount); }

 private:
  SerialDevice& active() { return networkActive_ ? static_cast<SerialDevice&>(network_) : local_; }

  // Held by reference, not owned: all three must outlive this object.
  SerialDevice& local_;
  Rfc2217SerialDevice& network_;
  NetworkPortBook& ports_;
  // False until an open() finds an address, so earlier calls reach the local device.
  bool networkActive_ = false;
};

}  // namespace lumtor::portable
