#pragma once
// The real Qt program on the real Linux serial layer, as app/main.cpp builds it, against lumtor-sim
// on a pseudo-terminal, straight or through ser2net.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "core/app/lumtor.h"
#include "core/settings/network_ports_setting.h"
#include "linux/com_db_file.h"
#include "linux/com_name_book.h"
#include "linux/any_port_device.h"
#include "portable/network_port_book.h"
#include "portable/network_port_source.h"
#include "portable/rfc2217_serial_device.h"
#include "linux/record_file.h"
#include "linux/posix_file_system.h"
#include "linux/session_files_on_disk.h"
#include "linux/sysfs_port_source.h"
#include "linux/termios_serial_device.h"
#include "qt/main_window.h"
#include "qt/qt_event_loop.h"
#include "testing/recording_platform.h"
#include "testing/temp_folder.h"
#include "tests/network/ser2net_process.h"
#include "tests/sim/sim_process.h"

namespace lumtor::doubles {

// Public: the page tables below drive it from outside.
class ProgramAgainstSimulator : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "lumtor-e2e";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }

  // Starts the simulator on COM7 of a prefix of our own, then the program with its window. With
  // `through` a server, ser2net serves the simulator's line and the settings declare it as COM20.
  void startWith(std::vector<std::string> simulatorOptions, const std::string& settings = "",
                 SessionFiles* records = nullptr, std::optional<Ser2netProcess::Kind> through = std::nullopt) {
    std::vector<std::string> args = {"--prefix", prefix, "--com", "7"};
    args.insert(args.end(), simulatorOptions.begin(), simulatorOptions.end());
    simulator = std::make_unique<SimProcess>(args);
    const std::string firstLine = simulator->firstLine();
    ASSERT_FALSE(firstLine.empty()) << "the simulator did not start";
    std::string declared;
    if (through) {
      server = std::make_unique<Ser2netProcess>(simulatorDevice(firstLine), *through);
      ASSERT_TRUE(server->running()) << "ser2net did not start";
      portName = "COM20";
      declared = "[PortasRede]\r\nCOM20=" + server->address() + "\r\n";
    }
    if (!settings.empty() || through) folder.write("exe/Lumtor.ini", settings + declared);
    networkPorts = std::make_unique<portable::NetworkPortBook>(loadNetworkPorts(files, folder / "exe/Lumtor.ini"));
    networkSerial = std::make_unique<portable::Rfc2217SerialDevice>(loop, *networkPorts);
    eitherSerial = std::make_unique<portable::EitherSerialDevice>(serial, *networkSerial, *networkPorts);
    allPorts = std::make_unique<portable::NetworkPortSource>(ports, *networkPorts);
    platform = std::make_unique<Platform>(Platform{
        loop, *eitherSerial, dialogs, launcher, files, *allPorts, comDb, windows,
        Locations{folder / "exe/", prefix + "/drive_c/Ostrane/CSerial.ini", "http://localhost/manual", {"/dev"}, "",
                  folder / "exe/Lumtor.ini", "", "", ""},
        records});
    app = std::make_unique<Lumtor>(*platform);
    window = std::make_unique<qt_ui::MainWindow>(*app);
    app->start();
    window->show();
  }

  // Runs the real event loop until `done` holds or `limitMs` have passed.
  bool runUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs) {
      QEventLoop wait;
      QTimer::singleShot(10, &wait, &QEventLoop::quit);
      wait.exec();
    }
    return done();
  }

  void userClick(Button& button) {
    app->dispatcher().run([&] { button.userClick(); });
  }

  void TearDown() override { stopProgram(); }

  void stopProgram() {
    window.reset();
    app.reset();
  }

  // The address of the server as the program names it, "127.0.0.1:port".
  std::string serverAddress() const { return server->address().substr(std::string("rfc2217://").size()); }

  TempFolder folder;
  std::string prefix = folder / "prefix";
  qt_ui::QtEventLoop loop;
  linux_platform::ComNameBook names{prefix, linux_platform::DeviceRoots{}};
  linux_platform::TermiosSerialDevice serial{loop, names};
  RecordingDialogs dialogs;
  RecordingLauncher launcher;
  RecordingWindows windows;
  linux_platform::PosixFileSystem files;
  linux_platform::SysfsPortSource ports{prefix, linux_platform::DeviceRoots{}, names.assigner()};
  linux_platform::ComDbFile comDb{prefix};
  std::unique_ptr<portable::NetworkPortBook> networkPorts;
  std::unique_ptr<portable::Rfc2217SerialDevice> networkSerial;
  std::unique_ptr<portable::EitherSerialDevice> eitherSerial;
  std::unique_ptr<portable::NetworkPortSource> allPorts;
  std::unique_ptr<SimProcess> simulator;
  std::unique_ptr<Ser2netProcess> server;
  // The port the program is given: the simulator's line, or the server's.
  std::string portName = "COM7";
  std::unique_ptr<Platform> platform;
  std::unique_ptr<Lumtor> app;
  std::unique_ptr<qt_ui::MainWindow> window;
};

// What the program shows once test mode runs: the three settings, the terminals on line, the status.
inline std::vector<Bytes> shownBy(MainForm& f) {
  std::vector<Bytes> shown{f.cbSTBAUD.text(), f.cbSTVEL485.text(), f.cbESC.text(), f.stbStatus.panel(1)};
  for (int row = 1; row < f.sgMonitor.rows(); ++row) shown.push_back(f.sgMonitor.cell(1, row));
  return shown;
}

// Every byte the program wrote, in order, as its record has it.
inline Bytes sentIn(const std::string& recordPath) {
  record::Reading reading = record::readRecord(linux_platform::readRecordFile(recordPath, "-"));
  EXPECT_EQ(reading.failedLine, 0) << reading.problem;
  Bytes sent;
  for (const record::Event& e : reading.events) {
    if (e.kind == record::EventKind::Sent) sent += e.bytes;
  }
  return sent;
}

inline std::string onlyRecordIn(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) found.push_back(entry.path().string());
  EXPECT_EQ(found.size(), 1u);
  return found.empty() ? std::string() : found[0];
}

}  // namespace lumtor::doubles
