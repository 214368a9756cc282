#pragma once
// The program as a technician runs it, inside the hardware lab's guest: the presenter on Qt's
// loop with the real Linux serial layer and port list on the guest's own /dev and /sys, where
// the FTDI adapters (ftdi_sio) and the 16550s (8250) are the kernel's. The host holds the
// switchers behind the adapters and pulls, plugs and restarts them when asked.
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app/lumtor.h"
#include "linux/com_name_book.h"
#include "linux/posix_file_system.h"
#include "linux/sysfs_port_source.h"
#include "linux/termios_serial_device.h"
#include "qt/qt_event_loop.h"
#include "testing/recording_platform.h"
#include "testing/temp_folder.h"

namespace lumtor::lab {

// The guest's line to the host; each request is answered "ok" once done, else "error ...".
class HostControl {
 public:
  HostControl() : fd_(::open("/dev/virtio-ports/lab.control", O_RDWR | O_CLOEXEC)) {}
  ~HostControl() {
    if (fd_ >= 0) ::close(fd_);
  }
  HostControl(const HostControl&) = delete;
  HostControl& operator=(const HostControl&) = delete;

  bool present() const { return fd_ >= 0; }
  std::string ask(const std::string& request) {
    const std::string line = request + "\n";
    if (fd_ < 0 || ::write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return "error no host";
    std::string answer;
    char c;
    while (::read(fd_, &c, 1) == 1 && c != '\n') answer += c;
    return answer;
  }

 private:
  int fd_;
};

// The device node of adapter `n` (from 1) as udev names it, "" while it is not plugged in.
inline std::string adapterNode(int n) {
  std::error_code error;
  const std::string byId = "/dev/serial/by-id/usb-QEMU_QEMU_USB_SERIAL_LAB000" + std::to_string(n) + "-if00-port0";
  auto node = std::filesystem::canonical(byId, error);
  return error ? std::string() : node.string();
}

// Runs Qt's loop until `done` holds or `limitMs` have passed.
inline bool runUntil(const std::function<bool()>& done, int limitMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < limitMs) {
    QEventLoop wait;
    QTimer::singleShot(1, &wait, &QEventLoop::quit);
    wait.exec();
  }
  return done();
}

inline void ensureApplication() {
  static int argc = 1;
  static char name[] = "lumtor-lab";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// The serial layer with the moment of each write kept, to time what the program sends.
class TimedWrites : public SerialDevice {
 public:
  using Clock = std::chrono::steady_clock;
  struct Write {
    Clock::time_point at;
    Bytes bytes;
  };
  explicit TimedWrites(SerialDevice& device) : device_(device) {}

  void open(const std::string& portName) override { device_.open(portName); }
  void applyLineSettings(int bitsPerSecond) override { device_.applyLineSettings(bitsPerSecond); }
  void watch(std::function<void()> onEvent) override { device_.watch(std::move(onEvent)); }
  void watchPresence(std::function<void(const EDeviceGone&)> onGone) override { device_.watchPresence(std::move(onGone)); }
  void stopWatching() override { device_.stopWatching(); }
  void close() noexcept override { device_.close(); }
  std::size_t write(const Bytes& bytes, std::chrono::milliseconds timeout) override {
    writes.push_back({Clock::now(), bytes});
    return device_.write(bytes, timeout);
  }
  std::size_t bytesWaiting() override { return device_.bytesWaiting(); }
  Bytes read(std::size_t maxCount) override { return device_.read(maxCount); }

  std::vector<Write> writes;

 private:
  SerialDevice& device_;
};

class LabProgram {
 public:
  // Starts the program with these lines in its Lumtor.ini ("[Configuracao]\r\n...").
  explicit LabProgram(const std::string& settings = "") {
    ensureApplication();
    std::filesystem::create_directories(folder / "exe");
    if (!settings.empty()) folder.write("exe/Lumtor.ini", settings);
    platform = std::make_unique<Platform>(
        Platform{loop, timedSerial, dialogs, launcher, files, ports, comDb, windows,
                 Locations{folder / "exe/", prefix + "/drive_c/Ostrane/CSerial.ini", "http://localhost/manual",
                           {"/dev/serial/by-id", "/dev"}, "", folder / "exe/Lumtor.ini", "", "tecnico", "lab"}});
    app = std::make_unique<Lumtor>(*platform);
    app->start();
  }
  ~LabProgram() { app.reset(); }

  MainForm& form() { return app->form(); }
  void click(Button& button) {
    app->dispatcher().run([&] { button.userClick(); });
  }
  void turnTo(int page) {
    app->dispatcher().run([&] { form().pcPaginas.userSelect(page); });
  }
  void type(const std::string& keys) {
    for (char key : keys) app->dispatcher().run([&] { form().mmComunicacao.userKeyPress(key); });
  }

  // The COM name the port list shows for the device `node` ("" when it is not listed): the
  // first line of an entry's tool tip is its device.
  Bytes comOf(const std::string& node) const {
    const ListBox& list = app->form().lbListaCOM;
    for (std::size_t i = 0; i < list.items().size(); ++i) {
      const std::string& hint = i < list.itemHints().size() ? list.itemHints()[i] : std::string();
      if (!node.empty() && hint.substr(0, hint.find('\n')) == node) return portNameOfEntry(list.items()[i]);
    }
    return {};
  }
  bool logHas(const Bytes& text) const { return app->form().mmLog.text().find(text) != Bytes::npos; }

  doubles::TempFolder folder;
  std::string prefix = folder / "prefix";
  qt_ui::QtEventLoop loop;
  // As the program has them: one book for the list and the port, the list told of changes.
  linux_platform::ComNameBook names{prefix, linux_platform::DeviceRoots{}};
  linux_platform::TermiosSerialDevice serial{loop, names};
  TimedWrites timedSerial{serial};
  doubles::RecordingDialogs dialogs;
  doubles::RecordingLauncher launcher;
  doubles::RecordingWindows windows;
  doubles::RecordingComDatabase comDb;
  linux_platform::PosixFileSystem files;
  linux_platform::SysfsPortSource ports{prefix, linux_platform::DeviceRoots{}, names.assigner(), &loop};
  std::unique_ptr<Platform> platform;
  std::unique_ptr<Lumtor> app;
};

}  // namespace lumtor::lab
