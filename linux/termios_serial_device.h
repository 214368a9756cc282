#pragma once
// The serial port on a Linux terminal device, reached by its COM name: opened exclusively, raw
// 8N1 without flow control, DTR and RTS held low, its input announced through the event loop.
// A device that leaves (hang-up, EIO or ENODEV, its node gone) is announced once: at once when
// an operation, the line's events or its node's folder show it. Only a line whose events are
// not watched, or whose folder cannot be, is looked at once a second.
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>

#include "core/events/timer.h"
#include "core/platform/event_loop.h"
#include "core/platform/serial_device.h"
#include "linux/com_name_book.h"
#include "linux/node_folder_watch.h"
#include "linux/port_holders.h"

namespace lumtor::linux_platform {

class TermiosSerialDevice : public SerialDevice {
 public:
  // Port names as `names` gives them, shared with the port list so both agree for the whole run.
  TermiosSerialDevice(EventLoop& loop, ComNameBook& names, HolderRoots holderRoots = {});
  // A device on its own, with a book of its own.
  TermiosSerialDevice(EventLoop& loop, std::string prefix, DeviceRoots roots = {}, HolderRoots holderRoots = {});
  TermiosSerialDevice(const TermiosSerialDevice&) = delete;
  TermiosSerialDevice& operator=(const TermiosSerialDevice&) = delete;
  ~TermiosSerialDevice() override;

  void open(const std::string& portName) override;
  void applyLineSettings(int bitsPerSecond) override;
  void watch(std::function<void()> onEvent) override;
  void watchPresence(std::function<void(const EDeviceGone&)> onGone) override;
  // Never throws: it also runs while a failed line is being given up.
  void stopWatching() override;
  void close() noexcept override;
  std::size_t write(const Bytes& bytes, std::chrono::milliseconds timeout) override;
  std::size_t bytesWaiting() override;
  Bytes read(std::size_t maxCount) override;

  bool isOpen() const { return fd_ >= 0; }
  bool isWatching() const { return watching_; }
  bool isCheckingPresence() const { return presenceCheck_.enabled(); }
  // The device path behind the open port ("" when closed).
  const std::string& devicePath() const { return devicePath_; }

 private:
  TermiosSerialDevice(EventLoop& loop, std::unique_ptr<ComNameBook> ownNames, ComNameBook* sharedNames,
                      HolderRoots holderRoots);
  void lineEvent();
  bool farSideGone() const;
  // errno of the loss when the device has left (its node gone or replaced, a hang-up), else 0.
  int lossError() const;
  // Notes the loss and has the presence check announce it at once.
  void markGone(int error);
  EDeviceGone goneError(const char* step) const;
  // What is known of the port for a failure with `linuxError`.
  SerialFailure failure(int linuxError, int bitsPerSecond = 0) const;
  // Raises the loss for `step` when `error` says the device has left, else the plain error.
  [[noreturn]] void fail(const char* step, int error, int bitsPerSecond = 0);
  [[noreturn]] void failOpen(SerialFailure failure) const;
  void checkPresence();
  // Runs the once-a-second look only while nothing else would tell of a loss, and the
  // announcement once the loss is known.
  void placePresenceCheck();
  // Looks at the node and the line for a loss not yet known; true once the device has left.
  bool noticeLoss();

  EventLoop& loop_;
  std::unique_ptr<ComNameBook> ownNames_;
  ComNameBook* names_;
  HolderRoots holderRoots_;
  int fd_ = -1;
  std::string portName_;
  std::string devicePath_;
  bool watching_ = false;
  std::function<void()> onEvent_;
  // Whether the event being handled found bytes: a line that had some is not hung up then.
  bool bytesSeen_ = false;
  struct stat node_ {};  // the node opened, to tell when the path leads elsewhere or nowhere
  bool gone_ = false;
  int goneErrno_ = 0;
  std::function<void(const EDeviceGone&)> onGone_;
  Timer presenceCheck_;
  std::unique_ptr<NodeFolderWatch> nodeWatch_;
};

}  // namespace lumtor::linux_platform
