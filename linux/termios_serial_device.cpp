#include "linux/termios_serial_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "linux/line_speed.h"
#include "core/platform/serial_steps.h"
#include "linux/sysfs_usb.h"
#include "linux/user_name.h"

namespace lumtor::linux_platform {

namespace {

constexpr int kPresenceCheckMs = 1000;

// What a line says when its device has left: the adapter was pulled out, the far side of a
// pseudo-terminal closed, the driver let go of it.
bool meansDeviceLeft(int error) { return error == EIO || error == ENODEV || error == ENXIO; }

// The speeds the terminal interface names with a constant; others go through setLineSpeed.
bool standardSpeed(int bitsPerSecond, speed_t& code) {
  static const std::pair<int, speed_t> table[] = {
      {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
      {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
      {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
      {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
      {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
      {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
      {3500000, B3500000}, {4000000, B4000000},
  };
  for (const auto& [bps, constant] : table) {
    if (bps == bitsPerSecond) {
      code = constant;
      return true;
    }
  }
  return false;
}

// 8 data bits, no parity, one stop bit, every byte passed as it is, reads never wait.
void makeRaw(termios& settings) {
  settings.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
  settings.c_oflag &= ~OPOST;
  settings.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  settings.c_cflag |= CS8 | CLOCAL | CREAD;
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
}

}  // namespace

TermiosSerialDevice::TermiosSerialDevice(EventLoop& loop, ComNameBook& names, HolderRoots holderRoots)
    : TermiosSerialDevice(loop, nullptr, &names, std::move(holderRoots)) {}

TermiosSerialDevice::TermiosSerialDevice(EventLoop& loop, std::string prefix, DeviceRoots roots, HolderRoots holderRoots)
    : TermiosSerialDevice(loop, std::make_unique<ComNameBook>(std::move(prefix), std::move(roots)), nullptr,
                          std::move(holderRoots)) {}

TermiosSerialDevice::TermiosSerialDevice(EventLoop& loop, std::unique_ptr<ComNameBook> ownNames,
                                         ComNameBook* sharedNames, HolderRoots holderRoots)
    : loop_(loop),
      ownNames_(std::move(ownNames)),
      names_(ownNames_ ? ownNames_.get() : sharedNames),
      holderRoots_(std::move(holderRoots)),
      presenceCheck_("presenceCheck", loop, kPresenceCheckMs) {
  presenceCheck_.onTimer = [this] { checkPresence(); };
}

SerialFailure TermiosSerialDevice::failure(int linuxError, int bitsPerSecond) const {
  SerialFailure failure;
  failure.linuxError = linuxError;
  failure.portName = portName_;
  failure.devicePath = devicePath_;
  failure.bitsPerSecond = bitsPerSecond;
  return failure;
}

void TermiosSerialDevice::failOpen(SerialFailure failure) const {
  if (failure.linuxError == EACCES || failure.linuxError == EPERM) failure.userName = currentUserName();
  if (failure.linuxError == EBUSY || failure.linuxError == EAGAIN) {
    failure.holders = findPortHolders(failure.devicePath, holderRoots_);
    // The fix for a prober that holds the port names the adapter by its USB ids.
    if (auto ids = usbIdsOf(failure.devicePath, names_->roots().sys)) {
      failure.usbVendor = ids->vendor;
      failure.usbProduct = ids->product;
    }
  }
  throw EComPort(serial_steps::kOpen, std::move(failure));
}

TermiosSerialDevice::~TermiosSerialDevice() { close(); }

void TermiosSerialDevice::open(const std::string& portName) {
  close();
  SerialFailure opening;
  opening.portName = portName;
  opening.devicePath = names_->resolve(portName);
  const std::string& path = opening.devicePath;
  auto refuse = [&](int error) {
    opening.linuxError = error;
    failOpen(std::move(opening));
  };
  if (path.empty()) {
    opening.linkTarget = names_->linkTarget(portName);
    refuse(ENOENT);
  }
  // A program that announces its use with a lock file may not hold the device in any other way.
  if (lockFileHolder(path, holderRoots_)) refuse(EBUSY);
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) refuse(errno);
  // TIOCEXCL keeps other users out, but not root; the lock also stops a second opener that runs
  // as root or in this same process.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int error = errno;
    ::close(fd);
    refuse(error);
  }
  if (::ioctl(fd, TIOCEXCL) != 0) {
    int error = errno;  // ENOTTY: a device that is no terminal
    ::close(fd);
    refuse(error);
  }
  if (::fstat(fd, &node_) != 0) {
    int error = errno;
    ::close(fd);
    refuse(error);
  }
  fd_ = fd;
  portName_ = portName;
  devicePath_ = path;
}

void TermiosSerialDevice::applyLineSettings(int bitsPerSecond) {
  if (fd_ < 0) throw EComPort(serial_steps::kSettings, failure(EBADF, bitsPerSecond));
  if (gone_) throw goneError(serial_steps::kSettings);
  if (bitsPerSecond <= 0) throw EComPort(serial_steps::kSettings, failure(EINVAL, bitsPerSecond));
  termios settings{};
  if (::tcgetattr(fd_, &settings) != 0) fail(serial_steps::kSettings, errno, bitsPerSecond);
  makeRaw(settings);
  speed_t code = 0;
  bool standard = standardSpeed(bitsPerSecond, code);
  if (standard && (::cfsetispeed(&settings, code) != 0 || ::cfsetospeed(&settings, code) != 0)) {
    fail(serial_steps::kSettings, errno, bitsPerSecond);
  }
  if (::tcsetattr(fd_, TCSANOW, &settings) != 0) fail(serial_steps::kSettings, errno, bitsPerSecond);
  if (standard) {
    // tcsetattr succeeds when any part was taken: make sure the speed was.
    termios applied{};
    if (::tcgetattr(fd_, &applied) != 0) fail(serial_steps::kSettings, errno, bitsPerSecond);
    if (::cfgetospeed(&applied) != code) throw EComPort(serial_steps::kSettings, failure(EINVAL, bitsPerSecond));
  } else if (!setLineSpeed(fd_, bitsPerSecond)) {
    fail(serial_steps::kSettings, errno, bitsPerSecond);
  }
  // A pseudo-terminal has no modem lines; a real port must not signal the far side.
  int lines = TIOCM_DTR | TIOCM_RTS;
  if (::ioctl(fd_, TIOCMBIC, &lines) != 0 && errno != ENOTTY && errno != EINVAL) {
    fail(serial_steps::kSettings, errno, bitsPerSecond);
  }
}

void TermiosSerialDevice::watch(std::function<void()> onEvent) {
  if (fd_ < 0) throw EComPort(serial_steps::kWatch, failure(EBADF));
  onEvent_ = std::move(onEvent);
  watching_ = true;
  loop_.watchReadable(fd_, [this] { lineEvent(); });
  placePresenceCheck();
}

void TermiosSerialDevice::lineEvent() {
  if (!watching_ || fd_ < 0) return;
  // The holder may stop watching or close from inside; keep the callback alive while it runs.
  std::function<void()> onEvent = onEvent_;
  bytesSeen_ = false;
  onEvent();
  // A line whose far side is gone stays "readable" for ever with nothing to read; stop here even
  // when the holder went on watching, so the loop does not spin.
  if (watching_ && fd_ >= 0 && !bytesSeen_ && farSideGone()) {
    loop_.unwatch(fd_);
    watching_ = false;
    markGone(EIO);
  }
}

void TermiosSerialDevice::watchPresence(std::function<void(const EDeviceGone&)> onGone) {
  if (fd_ < 0) throw EComPort(serial_steps::kWatch, failure(EBADF));
  onGone_ = std::move(onGone);
  if (!gone_) nodeWatch_ = std::make_unique<NodeFolderWatch>(loop_, devicePath_, [this] { noticeLoss(); });
  placePresenceCheck();
}

void TermiosSerialDevice::placePresenceCheck() {
  if (!onGone_) return;
  if (gone_) {
    presenceCheck_.setInterval(1);
    presenceCheck_.setEnabled(true);
    return;
  }
  // A watched line shows a hang-up among its events and the folder tells of its node: an open
  // port on which nothing arrives then wakes nobody.
  const bool told = watching_ && nodeWatch_ && nodeWatch_->active();
  presenceCheck_.setInterval(kPresenceCheckMs);
  presenceCheck_.setEnabled(!told);
}

bool TermiosSerialDevice::noticeLoss() {
  if (!gone_) {
    if (int error = lossError(); error != 0) markGone(error);
  }
  return gone_;
}

void TermiosSerialDevice::checkPresence() {
  if (fd_ < 0) {
    presenceCheck_.setEnabled(false);
    return;
  }
  if (!noticeLoss()) return;
  presenceCheck_.setEnabled(false);
  nodeWatch_.reset();
  if (watching_) {
    loop_.unwatch(fd_);  // a line whose device has left is readable for ever
    watching_ = false;
  }
  // Once per opening; the holder may close the device from inside.
  std::function<void(const EDeviceGone&)> onGone = std::move(onGone_);
  onGone_ = nullptr;
  if (onGone) onGone(goneError(serial_steps::kPresence));
}

int TermiosSerialDevice::lossError() const {
  struct stat now {};
  if (::stat(devicePath_.c_str(), &now) != 0) {
    return (errno == ENOENT || errno == ENOTDIR) ? ENODEV : 0;
  }
  if (now.st_dev != node_.st_dev || now.st_ino != node_.st_ino) return ENODEV;  // a new node in its place
  return farSideGone() ? EIO : 0;
}

void TermiosSerialDevice::markGone(int error) {
  if (gone_) return;
  gone_ = true;
  goneErrno_ = error;
  // Announced from the loop, never from inside the operation that found it.
  placePresenceCheck();
}

EDeviceGone TermiosSerialDevice::goneError(const char* step) const { return EDeviceGone(step, failure(goneErrno_)); }

void TermiosSerialDevice::fail(const char* step, int error, int bitsPerSecond) {
  if (!meansDeviceLeft(error)) throw EComPort(step, failure(error, bitsPerSecond));
  markGone(error);
  throw goneError(step);
}

bool TermiosSerialDevice::farSideGone() const {
  pollfd probe{fd_, POLLIN, 0};
  if (::poll(&probe, 1, 0) <= 0) return false;
  if (!(probe.revents & (POLLHUP | POLLERR | POLLNVAL))) return false;
  int waiting = 0;
  return ::ioctl(fd_, FIONREAD, &waiting) != 0 || waiting == 0;
}

void TermiosSerialDevice::stopWatching() {
  if (watching_) {
    loop_.unwatch(fd_);
    watching_ = false;
  }
  placePresenceCheck();
  // On a line that has failed this fails too; the bytes are gone either way.
  if (fd_ >= 0) ::tcflush(fd_, TCIOFLUSH);
}

void TermiosSerialDevice::close() noexcept {
  if (fd_ < 0) return;
  if (watching_) {
    loop_.unwatch(fd_);
    watching_ = false;
  }
  // Unsent output would hold close() until it drains; exclusivity would outlive us on a
  // pseudo-terminal whose master stays open.
  ::tcflush(fd_, TCOFLUSH);
  ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);
  fd_ = -1;
  portName_.clear();
  devicePath_.clear();
  presenceCheck_.setEnabled(false);
  nodeWatch_.reset();
  onGone_ = nullptr;
  gone_ = false;
  goneErrno_ = 0;
}

std::size_t TermiosSerialDevice::write(const Bytes& bytes, std::chrono::milliseconds timeout) {
  if (fd_ < 0) throw EComPort(serial_steps::kWrite, failure(EBADF));
  if (gone_) throw goneError(serial_steps::kWrite);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + timeout;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN) fail(serial_steps::kWrite, errno);
    // The output queue is full: wait for room until the time-out, then give up on the rest.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd room{fd_, POLLOUT, 0};
    int ready = ::poll(&room, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) throw EComPort(serial_steps::kWrite, failure(errno));
    if (ready == 0) break;
    if (!(room.revents & POLLOUT)) fail(serial_steps::kWrite, EIO);  // hung up while the queue was full
  }
  if (done > 0 && watching_) loop_.answerDue(fd_);
  return done;
}

std::size_t TermiosSerialDevice::bytesWaiting() {
  if (fd_ < 0) throw EComPort(serial_steps::kCount, failure(EBADF));
  if (gone_) throw goneError(serial_steps::kCount);
  int waiting = 0;
  if (::ioctl(fd_, FIONREAD, &waiting) != 0) fail(serial_steps::kCount, errno);
  if (waiting == 0 && farSideGone()) fail(serial_steps::kCount, EIO);
  if (waiting > 0) bytesSeen_ = true;
  return static_cast<std::size_t>(waiting);
}

Bytes TermiosSerialDevice::read(std::size_t maxCount) {
  if (fd_ < 0) throw EComPort(serial_steps::kRead, failure(EBADF));
  if (gone_) throw goneError(serial_steps::kRead);
  Bytes taken(maxCount, '\0');
  std::size_t got = 0;
  while (got < maxCount) {
    ssize_t n = ::read(fd_, taken.data() + got, maxCount - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno == EAGAIN) break;
    if (got > 0) break;  // hand over what came; the error shows on the next call
    fail(serial_steps::kRead, errno);
  }
  taken.resize(got);
  if (got > 0) bytesSeen_ = true;
  return taken;
}

}  // namespace lumtor::linux_platform
