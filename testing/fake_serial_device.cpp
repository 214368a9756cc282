/*
 * Plays a serial port in memory, driven by the virtual loop. Each successful open takes a new
 * opening number; arrivals, hang-ups and notifications remember theirs and do nothing once the
 * port is closed or opened again. Arriving bytes join one input queue, and a pending flag folds
 * their announcements into a single line event. Losing the device empties the queue, makes later
 * input and output throw, and is told through both the line event and the presence callback.
 */
#include "testing/fake_serial_device.h"

#include <cerrno>

namespace lumtor::doubles {

namespace {

// The name a real port is known by: "com7", "Com7" and "7" all reach COM7.
std::string comName(const std::string& portName) {
  // Folds ASCII letters only, whatever the locale. "com7" gives "COM7" and "7" gives "COM7", while
  // "/dev/ttyUSB0" stays as it is.
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  if (portName.size() >= 3 && lower(portName[0]) == 'c' && lower(portName[1]) == 'o' && lower(portName[2]) == 'm') {
    return "COM" + portName.substr(3);
  }
  bool digits = !portName.empty() && portName.find_first_not_of("0123456789") == std::string::npos;
  return digits ? "COM" + portName : portName;
}

}  // namespace

SerialFailure FakeSerialDevice::failure(int linuxError, const std::string& portName, int bitsPerSecond) const {
  SerialFailure failure;
  failure.linuxError = linuxError;
  failure.portName = portName;
  // The device path is given only for a name that exists, so a failure for an unknown port carries
  // none.
  bool exists = existingPorts.empty() || existingPorts.count(comName(portName));
  if (exists) failure.devicePath = devicePath;
  failure.bitsPerSecond = bitsPerSecond;
  failure.userName = userName;
  return failure;
}

void FakeSerialDevice::open(const std::string& portName) {
  // Both throws come before any member changes, so a failed open leaves the previous state and
  // opening number alone.
  if (openError) throw EComPort("Unable to open com port", failure(openError, portName));
  if ((!existingPorts.empty() && !existingPorts.count(comName(portName))) || unplugged_.count(comName(portName))) {
    throw EComPort("Unable to open com port", failure(ENOENT, portName));
  }
  open_ = true;
  ++openingId_;
  ++openCount_;
  openedName_ = portName;
  input_.clear();
  hungUp_ = false;
}

void FakeSerialDevice::applyLineSettings(int bitsPerSecond) {
  if (hungUp_) throw gone("Unable to apply the line settings");
  if (refusedSpeeds.count(bitsPerSecond) != 0) {
    throw EComPort("Unable to apply the line settings", failure(EINVAL, openedName_, bitsPerSecond));
  }
  if (settingsError) {
    throw EComPort("Unable to apply the line settings", failure(settingsError, openedName_, bitsPerSecond));
  }
  // Reached only when nothing refused the speed, so the history holds applied speeds and no failed
  // attempts.
  speed_ = bitsPerSecond;
  speedHistory_.push_back(bitsPerSecond);
}

void FakeSerialDevice::watch(std::function<void()> onEvent) {
  watching_ = true;
  std::uint64_t opening = openingId_;
  // Deliver through the loop so a notification never runs inside a handler that does not pump.
  auto deliver = [this, opening, onEvent] {
    // Cleared before the checks: a notification that comes too late must still release the flag,
    // or no later arrival would be announced.
    notificationPending_ = false;
    if (!watching_ || !open_ || opening != openingId_) return;
    onEvent();
    // A line whose far side is gone has nothing more to announce.
    if (hungUp_ && open_ && opening == openingId_) watching_ = false;
  };
  onEvent_ = deliver;
  // Input queued before watching began gets its event through an empty arrival, which adds nothing
  // but finds the queue filled.
  if (!input_.empty()) arrive({}, 0);
}

void FakeSerialDevice::watchPresence(std::function<void(const EDeviceGone&)> onGone) {
  onGone_ = std::move(onGone);
  // A handler registered after the loss is still told of it.
  if (hungUp_) announceGone();
}

void FakeSerialDevice::announceGone() {
  std::uint64_t opening = openingId_;
  loop_.post(0, [this, opening] {
    if (!open_ || opening != openingId_ || !onGone_) return;
    // Taken out before the call, so the handler can register a new one without it being wiped
    // afterwards.
    auto onGone = std::move(onGone_);  // once per opening
    onGone_ = nullptr;
    onGone(gone("The com port's device was removed"));
  });
}

void FakeSerialDevice::stopWatching() {
  watching_ = false;
  input_.clear();
}

void FakeSerialDevice::close() noexcept {
  open_ = false;
  watching_ = false;
  onGone_ = nullptr;
  input_.clear();
}

std::size_t FakeSerialDevice::write(const Bytes& bytes, std::chrono::milliseconds) {
  if (!open_) throw EComPort("Unable to write to com port", EBADF);
  if (hungUp_) throw gone("Unable to write to com port");
  if (writeError) throw EComPort("Unable to write to com port", failure(writeError, openedName_));
  // With writeTakes at 3, a write of 10 bytes records, delivers and returns 3; the rest is
  // dropped.
  const Bytes sent = bytes.substr(0, writeTakes.value_or(bytes.size()));
  writes_.push_back(sent);
  if (farSide_) farSide_->received(sent, speed_);
  return sent.size();
}

std::size_t FakeSerialDevice::bytesWaiting() {
  if (!open_) throw EComPort("Unable to count the waiting bytes", EBADF);
  if (hungUp_) throw gone("Unable to count the waiting bytes");
  if (countError) throw EComPort("Unable to count the waiting bytes", failure(countError, openedName_));
  return input_.size();
}

Bytes FakeSerialDevice::read(std::size_t maxCount) {
  if (!open_) throw EComPort("Unable to read from com port", EBADF);
  if (hungUp_) throw gone("Unable to read from com port");
  if (readError) throw EComPort("Unable to read from com port", failure(readError, openedName_));
  // Asking for more than is waiting takes what is there.
  Bytes taken = input_.substr(0, maxCount);
  input_.erase(0, taken.size());
  return taken;
}

void FakeSerialDevice::arrive(const Bytes& bytes, std::int64_t delayMs) {
  std::uint64_t opening = openingId_;
  loop_.post(delayMs, [this, bytes, opening] {
    if (!open_ || opening != openingId_ || hungUp_) return;  // the line was closed meanwhile
    input_ += bytes;
    // Arrivals handled before the posted event runs only add bytes, so the program sees them all
    // in one event.
    if (watching_ && !notificationPending_ && !input_.empty()) {
      notificationPending_ = true;
      loop_.post(0, onEvent_);
    }
  });
}

void FakeSerialDevice::hangUp(std::int64_t delayMs) {
  std::uint64_t opening = openingId_;
  loop_.post(delayMs, [this, opening] {
    if (open_ && opening == openingId_) goAway();
  });
}

void FakeSerialDevice::unplug(std::int64_t delayMs) {
  loop_.post(delayMs, [this] {
    // Not bound to an opening: the name is the one last opened when the delay ends, and it is
    // blocked even if the port is closed by then.
    unplugged_.insert(comName(openedName_));
    if (open_) goAway();
  });
}

void FakeSerialDevice::goAway() {
  // A hang-up followed by an unplug announces the loss once.
  if (hungUp_) return;
  hungUp_ = true;
  input_.clear();
  // Posted directly because arrive() ignores a line that has hung up; an event already pending
  // serves as the last one.
  if (watching_ && !notificationPending_) {
    notificationPending_ = true;
    loop_.post(0, onEvent_);
  }
  announceGone();
}

Bytes FakeSerialDevice::written() const {
  Bytes all;
  for (const auto& w : writes_) all += w;
  return all;
}

}  // namespace lumtor::doubles
