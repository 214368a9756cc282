#pragma once
// The serial port on a Linux terminal device, reached by its COM name: opened exclusively, raw
// 8N1 without flow control, DTR and RTS held low, its input announced through the event loop.
#include <functional>
#include <string>

#include "core/platform/event_loop.h"
#include "core/platform/serial_device.h"
#include "linux/com_names.h"

namespace lumtor::linux_platform {

class TermiosSerialDevice : public SerialDevice {
 public:
  TermiosSerialDevice(EventLoop& loop, std::string prefix, DeviceRoots roots = {});
  TermiosSerialDevice(const TermiosSerialDevice&) = delete;
  TermiosSerialDevice& operator=(const TermiosSerialDevice&) = delete;
  ~TermiosSerialDevice() override;

  void open(const std::string& portName) override;
  void applyLineSettings(int bitsPerSecond) override;
  void watch(std::function<void()> onEvent) override;
  // Never throws: it also runs while a failed line is being given up.
  void stopWatching() override;
  void close() noexcept override;
  std::size_t write(const Bytes& bytes, std::chrono::milliseconds timeout) override;
  std::size_t bytesWaiting() override;
  Bytes read(std::size_t maxCount) override;

  bool isOpen() const { return fd_ >= 0; }
  bool isWatching() const { return watching_; }
  // The device path behind the open port ("" when closed).
  const std::string& devicePath() const { return devicePath_; }

 private:
  void lineEvent();
  bool farSideGone() const;

  EventLoop& loop_;
  std::string prefix_;
  DeviceRoots roots_;
  int fd_ = -1;
  std::string devicePath_;
  bool watching_ = false;
  std::function<void()> onEvent_;
};

}  // namespace lumtor::linux_platform
