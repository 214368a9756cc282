#pragma once
// A serial device on virtual time. What the program writes goes to an attached far side; what the
// far side sends reaches the input queue after a delay and is announced as one line event, however
// many arrivals came before the program took its pending events.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/platform/serial_device.h"
#include "testing/virtual_event_loop.h"

namespace lumtor::doubles {

class FakeSerialDevice : public SerialDevice {
 public:
  // The device on the other end of the line.
  class FarSide {
   public:
    virtual ~FarSide() = default;
    // Bytes the program wrote, at the line speed the program has set.
    virtual void received(const Bytes& bytes, int bitsPerSecond) = 0;
  };

  explicit FakeSerialDevice(VirtualEventLoop& loop) : loop_(loop) {}

  void open(const std::string& portName) override;
  void applyLineSettings(int bitsPerSecond) override;
  void watch(std::function<void()> onEvent) override;
  void watchPresence(std::function<void(const EDeviceGone&)> onGone) override;
  void stopWatching() override;
  void close() noexcept override;
  std::size_t write(const Bytes& bytes, std::chrono::milliseconds timeout) override;
  std::size_t bytesWaiting() override;
  Bytes read(std::size_t maxCount) override;

  // The far side sends `bytes`; they arrive `delayMs` from now.
  void arrive(const Bytes& bytes, std::int64_t delayMs = 0);
  // Bytes that are in the input queue now, their line event not yet run: a loop that lets a
  // busy line rest looks at it only later.
  void arriveUnannounced(const Bytes& bytes) { input_ += bytes; }
  void attach(FarSide* farSide) { farSide_ = farSide; }
  // The far side goes away `delayMs` from now, as the far side of a pseudo-terminal does: one
  // last line event and the device's loss are announced, then counting, reading and writing raise
  // EDeviceGone (EIO) until the port is reopened.
  void hangUp(std::int64_t delayMs = 0);
  // The adapter is pulled out `delayMs` from now: the line hangs up and its name opens nothing
  // (ENOENT) until plugIn() puts it back.
  void unplug(std::int64_t delayMs = 0);
  void plugIn() { unplugged_.clear(); }

  bool isOpen() const { return open_; }
  bool isWatching() const { return watching_; }
  bool isWatchingPresence() const { return onGone_ != nullptr; }
  const std::string& openedName() const { return openedName_; }
  int speed() const { return speed_; }
  // Every speed applied, in order.
  const std::vector<int>& speedHistory() const { return speedHistory_; }
  // Each write, in order, and all written bytes run together.
  const std::vector<Bytes>& writes() const { return writes_; }
  Bytes written() const;
  void clearWrites() { writes_.clear(); }
  int openCount() const { return openCount_; }

  // COM names that exist ("COM7"), each reached by any spelling of its name; empty means every name opens.
  std::set<std::string> existingPorts;
  // The device behind every existing port, and who runs the program, as failures tell them.
  std::string devicePath = "/dev/ttyUSB0";
  std::string userName = "tecnico";
  // errno to fail with (0 = succeed).
  int openError = 0;
  int settingsError = 0;
  int writeError = 0;
  int readError = 0;
  int countError = 0;
  // Speeds the port cannot run, as a built-in UART refuses 230400 bit/s (EINVAL).
  std::set<int> refusedSpeeds;
  // How many bytes of each write go out before its time runs out (a short count); none: all.
  std::optional<std::size_t> writeTakes;

 private:
  SerialFailure failure(int linuxError, const std::string& portName, int bitsPerSecond = 0) const;

  VirtualEventLoop& loop_;
  FarSide* farSide_ = nullptr;
  bool open_ = false;
  bool watching_ = false;
  bool notificationPending_ = false;
  bool hungUp_ = false;
  std::set<std::string> unplugged_;
  std::function<void(const EDeviceGone&)> onGone_;
  std::uint64_t openingId_ = 0;
  std::string openedName_;
  int speed_ = 0;
  std::vector<int> speedHistory_;
  Bytes input_;
  std::vector<Bytes> writes_;
  int openCount_ = 0;
  std::function<void()> onEvent_;

  void goAway();
  void announceGone();
  EDeviceGone gone(const char* step) const { return EDeviceGone(step, failure(EIO, openedName_)); }
};

}  // namespace lumtor::doubles
