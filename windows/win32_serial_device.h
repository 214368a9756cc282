#pragma once
// The serial port on Windows' comm API, reached by its COM name (\\.\COMn, COM10 and above
// too): opened exclusively, 8N1 without flow control, DTR and RTS held inactive, queues purged.
// One overlapped ReadFile is always pending on an event that the loop waits for: of one byte
// while the input queue is empty, of what the queue holds otherwise; what it brings is kept here
// and announced on the loop's thread, so a notification never runs inside a handler, and the
// bytes that arrived together come as one. (Wine's serial reads keep no read time-outs of the
// "return what has come" kind, and WaitCommEvent does not work on its pseudo-terminals.)
// A device that leaves (the adapter pulled out) is announced once, as soon as an operation or a
// read shows it, and a look at the line's state once a second while its loss is watched.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/platform/serial_device.h"
#include "windows/win32_event_loop.h"

namespace lumtor::windows_platform {

// The Win32 calls the device makes, so that a test can give it the errors that Wine cannot
// produce (a refused open, a removed device).
class CommApi {
 public:
  using Handle = void*;
  virtual ~CommApi() = default;
  // Each returns false (or an invalid handle) and leaves the error for lastError() on failure.
  virtual Handle open(const std::wstring& path) = 0;
  virtual bool close(Handle port) = 0;
  virtual bool setup(Handle port) = 0;             // queue sizes, time-outs, purge
  virtual bool setSpeed(Handle port, int bitsPerSecond) = 0;
  virtual bool startRead(Handle port, void* overlapped, char* buffer, unsigned long size) = 0;
  virtual bool readResult(Handle port, void* overlapped, unsigned long& got, bool wait) = 0;
  virtual bool write(Handle port, const char* bytes, unsigned long size, std::chrono::milliseconds timeout,
                     unsigned long& written) = 0;
  virtual bool cancel(Handle port, void* overlapped) = 0;
  virtual bool purge(Handle port) = 0;
  // ClearCommError: the bytes in the input queue; false once the device has left.
  virtual bool queued(Handle port, unsigned long& count) = 0;
  virtual unsigned long lastError() = 0;
};

// The real calls.
std::unique_ptr<CommApi> systemCommApi();

class Win32SerialDevice : public SerialDevice {
 public:
  explicit Win32SerialDevice(Win32EventLoop& loop);
  Win32SerialDevice(Win32EventLoop& loop, std::unique_ptr<CommApi> api);
  Win32SerialDevice(const Win32SerialDevice&) = delete;
  Win32SerialDevice& operator=(const Win32SerialDevice&) = delete;
  ~Win32SerialDevice() override;

  void open(const std::string& portName) override;
  void applyLineSettings(int bitsPerSecond) override;
  void watch(std::function<void()> onEvent) override;
  void watchPresence(std::function<void(const EDeviceGone&)> onGone) override;
  void stopWatching() override;
  void close() noexcept override;
  std::size_t write(const Bytes& bytes, std::chrono::milliseconds timeout) override;
  std::size_t bytesWaiting() override;
  Bytes read(std::size_t maxCount) override;

  bool isOpen() const;
  bool isWatching() const { return watching_; }
  // "\\.\COM5" behind the open port ("" when closed).
  const std::string& devicePath() const { return devicePath_; }

  // "\\.\COM5" for COM5, com5 and 5.
  static std::string pathOf(const std::string& portName);

 private:
  struct Reading;
  SerialFailure failure(int bitsPerSecond = 0) const;
  [[noreturn]] void fail(const char* step, unsigned long error, int bitsPerSecond = 0);
  void startReading();
  void readCompleted();
  // Collects what the pending read brought and starts the next one, until one stays pending.
  void collect();
  void markGone(unsigned long error);
  void announceGone();
  void stopReading();
  void throwIfGone(const char* step) const;
  void lookAtLine();

  Win32EventLoop& loop_;
  std::unique_ptr<CommApi> api_;
  void* port_;
  std::string portName_;
  std::string devicePath_;
  std::unique_ptr<Reading> reading_;
  Bytes received_;
  bool watching_ = false;
  std::function<void()> onEvent_;
  bool gone_ = false;
  unsigned long goneError_ = 0;
  bool goneAnnounced_ = false;
  std::function<void(const EDeviceGone&)> onGone_;
  bool looking_ = false;  // the once-a-second look is posted
  // Bumped at each opening, so that an announcement posted for an earlier one stays silent.
  std::uint64_t opening_ = 0;
  // Expires with the device: what it posted to the loop then does nothing.
  std::shared_ptr<char> life_ = std::make_shared<char>();
};

}  // namespace lumtor::windows_platform
