#pragma once
// One serial device with a far side the test controls, on the device's own kind of time:
// the fake on virtual time, the terminal device on a real pseudo-terminal, the network port on
// a real pseudo-terminal behind ser2net; on Windows the Win32 device on a COM name that Wine
// links to a pseudo-terminal (tests/windows/far_line_harness.h).
#include <cerrno>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "testing/fake_serial_device.h"
#include "testing/virtual_event_loop.h"

namespace lumtor::doubles {

class SerialHarness {
 public:
  virtual ~SerialHarness() = default;
  virtual SerialDevice& device() = 0;
  virtual EventLoop& loop() = 0;
  // A name that opens the line to the far side, and one that opens nothing.
  virtual std::string portName() const { return "COM7"; }
  virtual std::string missingPortName() const { return "COM8"; }
  // What opening the port's name gives once its adapter has been pulled out.
  virtual int unpluggedOpenError() const { return ENOENT; }
  virtual void farSends(const Bytes& bytes) = 0;
  // Everything the far side has received so far.
  virtual Bytes farReceived() = 0;
  // The line speed as the far side sees it.
  virtual int farSeesSpeed() = 0;
  virtual void farHangsUp() = 0;
  // The adapter is pulled out: the line hangs up and the port's name opens nothing.
  virtual void unplug() = 0;
  // The same adapter is plugged in again under the same name, with a fresh far side.
  virtual void plugBackIn() = 0;
  virtual bool deviceWatching() const = 0;
  // Lets what the far side sent reach the device's input queue without handing out events,
  // as while the user-interface thread is busy.
  virtual void letArrive(std::size_t count) = 0;
  virtual bool runUntil(const std::function<bool()>& done, int limitMs) = 0;
  virtual void runFor(int ms) = 0;
};

class FakeHarness : public SerialHarness {
 public:
  FakeHarness() { fake.existingPorts = {"COM7"}; }
  SerialDevice& device() override { return fake; }
  EventLoop& loop() override { return virtualLoop; }
  void farSends(const Bytes& bytes) override { fake.arrive(bytes); }
  Bytes farReceived() override { return fake.written(); }
  int farSeesSpeed() override { return fake.speed(); }
  void farHangsUp() override { fake.hangUp(); }
  void unplug() override { fake.unplug(); }
  void plugBackIn() override {
    fake.plugIn();
    fake.clearWrites();
  }
  bool deviceWatching() const override { return fake.isWatching(); }
  // The fake queues arrivals ahead of their announcement, which is the same thing.
  void letArrive(std::size_t) override {}
  bool runUntil(const std::function<bool()>& done, int limitMs) override { return virtualLoop.runUntil(done, limitMs); }
  void runFor(int ms) override { virtualLoop.advance(ms); }

  VirtualEventLoop virtualLoop;
  FakeSerialDevice fake{virtualLoop};
};

}  // namespace lumtor::doubles

#ifdef _WIN32
#include "tests/windows/far_line_harness.h"
#else
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <thread>

#include "linux/line_speed.h"
#include "portable/rfc2217_serial_device.h"
#include "linux/termios_serial_device.h"
#include "testing/poll_event_loop.h"
#include "testing/temp_folder.h"
#include "tests/network/ser2net_process.h"

namespace lumtor::doubles {

// The master end of a pseudo-terminal: the far side of the line.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
      throw std::runtime_error("no pseudo-terminal");
    }
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0) throw std::runtime_error("ptsname_r failed");
    slavePath_ = name;
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;
  ~PseudoTerminal() { hangUp(); }

  int master() const { return master_; }
  const std::string& slavePath() const { return slavePath_; }

  void send(const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EAGAIN) {
        pollfd room{master_, POLLOUT, 0};
        if (::poll(&room, 1, 1000) <= 0) throw std::runtime_error("the line does not take bytes");
      } else if (!(n < 0 && errno == EINTR)) {
        throw std::runtime_error("write to the master failed");
      }
    }
  }
  // Everything the slave side wrote since the last call.
  Bytes drain() {
    Bytes all;
    char chunk[4096];
    for (;;) {
      ssize_t n = ::read(master_, chunk, sizeof chunk);
      if (n > 0) {
        all.append(chunk, static_cast<std::size_t>(n));
      } else if (!(n < 0 && errno == EINTR)) {
        return all;
      }
    }
  }
  void hangUp() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  std::string slavePath_;
};

// A real device on a real pseudo-terminal whose master is the far side, on the poll loop.
class LineHarness : public SerialHarness {
 public:
  EventLoop& loop() override { return pollLoop; }
  PseudoTerminal& line() { return *line_; }
  void farSends(const Bytes& bytes) override { line_->send(bytes); }
  Bytes farReceived() override {
    received += line_->drain();
    return received;
  }
  int farSeesSpeed() override { return linux_platform::lineSpeedOf(line_->master()); }
  void letArrive(std::size_t count) override {
    // The kernel moves the bytes to the slave's queue a moment after the master's write, and
    // a server passes them on a moment later still.
    for (int i = 0; i < 1000 && device().bytesWaiting() < count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  bool runUntil(const std::function<bool()>& done, int limitMs) override { return pollLoop.runUntil(done, limitMs); }
  void runFor(int ms) override { pollLoop.runFor(ms); }

  // A fresh far side, as for an adapter plugged in again.
  void replaceLine() {
    line_ = std::make_unique<PseudoTerminal>();
    received.clear();
  }

  std::unique_ptr<PseudoTerminal> line_ = std::make_unique<PseudoTerminal>();
  PollEventLoop pollLoop;
  Bytes received;
};

class PtyHarness : public LineHarness {
 public:
  PtyHarness() {
    std::filesystem::create_directories(folder / "prefix/dosdevices");
    std::filesystem::create_directories(folder / "dev");
    link();
  }
  SerialDevice& device() override { return termios; }
  void farHangsUp() override { line_->hangUp(); }
  // As lumtor-sim ending: its link goes and the pseudo-terminal's node with its master.
  void unplug() override {
    std::filesystem::remove(linkPath());
    line_->hangUp();
  }
  void plugBackIn() override {
    replaceLine();
    link();
  }
  bool deviceWatching() const override { return termios.isWatching(); }

  std::filesystem::path linkPath() const { return folder / "prefix/dosdevices/com7"; }
  void link() { std::filesystem::create_symlink(line_->slavePath(), linkPath()); }

  TempFolder folder;
  linux_platform::TermiosSerialDevice termios{pollLoop, folder / "prefix",
                                              linux_platform::DeviceRoots{folder / "dev", folder / "sys"}};
};

// A pseudo-terminal served by ser2net as an RFC 2217 port, declared as COM7: the adapter pulled
// out is the server stopped, whose name then still leads to it but is refused.
class NetworkHarness : public LineHarness {
 public:
  SerialDevice& device() override { return network; }
  int unpluggedOpenError() const override { return ECONNREFUSED; }
  void farHangsUp() override { server_->stop(); }
  void unplug() override { server_->stop(); }
  void plugBackIn() override {
    replaceLine();
    server_ = std::make_unique<Ser2netProcess>(line_->slavePath(), Ser2netProcess::Kind::Rfc2217, port_);
  }
  bool deviceWatching() const override { return network.isWatching(); }

  int port_ = freeLocalPort();
  std::unique_ptr<Ser2netProcess> server_ =
      std::make_unique<Ser2netProcess>(line_->slavePath(), Ser2netProcess::Kind::Rfc2217, port_);
  portable::NetworkPortBook book{{{"COM7", {"127.0.0.1", port_}}}};
  portable::Rfc2217SerialDevice network{pollLoop, book};
};

enum class DeviceKind { Fake, PseudoTerminal, Rfc2217 };

inline std::unique_ptr<SerialHarness> makeHarness(DeviceKind kind) {
  if (kind == DeviceKind::Fake) return std::make_unique<FakeHarness>();
  if (kind == DeviceKind::Rfc2217) return std::make_unique<NetworkHarness>();
  return std::make_unique<PtyHarness>();
}

inline const DeviceKind kDeviceKinds[] = {DeviceKind::Fake, DeviceKind::PseudoTerminal, DeviceKind::Rfc2217};

inline std::string kindName(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Fake: return "Fake";
    case DeviceKind::PseudoTerminal: return "PseudoTerminal";
    case DeviceKind::Rfc2217: return "Rfc2217ThroughSer2net";
  }
  return "";
}
inline void PrintTo(DeviceKind kind, std::ostream* out) { *out << kindName(kind); }

}  // namespace lumtor::doubles
#endif
