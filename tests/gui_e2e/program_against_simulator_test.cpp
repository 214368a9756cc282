// The real Qt program on the real Linux serial layer against lumtor-sim on a pseudo-terminal.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <functional>

#include "core/app/lumtor.h"
#include "linux/com_db_file.h"
#include "linux/posix_file_system.h"
#include "linux/sysfs_port_source.h"
#include "linux/termios_serial_device.h"
#include "qt/main_window.h"
#include "qt/qt_event_loop.h"
#include "testing/recording_platform.h"
#include "testing/temp_folder.h"
#include "tests/sim/sim_process.h"

namespace lumtor::testing {
namespace {

class ProgramAgainstSimulator : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "lumtor-e2e";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }

  // Starts the simulator on COM7 of a prefix of our own, then the program with its window.
  void startWith(std::vector<std::string> simulatorOptions, const std::string& settings = "") {
    std::vector<std::string> args = {"--prefix", prefix, "--com", "7"};
    args.insert(args.end(), simulatorOptions.begin(), simulatorOptions.end());
    simulator = std::make_unique<SimProcess>(args);
    ASSERT_FALSE(simulator->firstLine().empty()) << "the simulator did not start";
    if (!settings.empty()) folder.write("exe/Lumtor.ini", settings);
    platform = std::make_unique<Platform>(Platform{
        loop, serial, dialogs, launcher, files, ports, comDb, windows,
        Locations{folder / "exe/", prefix + "/drive_c/Ostrane/CSerial.ini", "http://localhost/manual", {"/dev"}, ""}});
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

  void TearDown() override {
    window.reset();
    app.reset();
  }

  TempFolder folder;
  std::string prefix = folder / "prefix";
  qt_ui::QtEventLoop loop;
  linux_platform::TermiosSerialDevice serial{loop, prefix, linux_platform::DeviceRoots{}};
  RecordingDialogs dialogs;
  RecordingLauncher launcher;
  RecordingWindows windows;
  linux_platform::PosixFileSystem files;
  linux_platform::SysfsPortSource ports{prefix, linux_platform::DeviceRoots{}};
  linux_platform::ComDbFile comDb{prefix};
  std::unique_ptr<SimProcess> simulator;
  std::unique_ptr<Platform> platform;
  std::unique_ptr<Lumtor> app;
  std::unique_ptr<qt_ui::MainWindow> window;
};

TEST_F(ProgramAgainstSimulator, FindsASwitcherAt57600WritesTheDefaultsReadsThemBackAndStartsTestMode) {
  startWith({"--baud", "57600", "--online", "0,3", "--keys", "03:Ok"}, "[Configuracao]\r\nAutoGravar=1\r\nAutoModoTeste=1\r\n");
  MainForm& f = app->form();
  f.edPorta.setText("COM7");
  userClick(f.btnIniciar);
  ASSERT_TRUE(app->port().Connected()) << (dialogs.boxes.empty() ? "" : dialogs.boxes[0].text);

  // 57600 answers at the check near 3.2 s; the default write moves the switcher to 115200, a
  // second search finds it there and the read-back fills the boxes before test mode starts.
  bool testModeShowsTerminals = runUntil(
      [&] { return f.sgMonitor.cell(1, 1) == "ON" && f.sgMonitor.cell(1, 4) == "ON"; }, 30000);
  EXPECT_TRUE(testModeShowsTerminals) << f.mmLog.text();
  EXPECT_EQ(f.cbSTBAUD.text(), "115200");
  EXPECT_EQ(f.cbSTVEL485.text(), "345 kbps");
  EXPECT_EQ(f.cbESC.text(), "ESC - V3.0");
  EXPECT_EQ(f.PageControl1.activePage(), MainForm::kPageModoTeste);
  EXPECT_TRUE(f.tmPrograma.enabled());
  EXPECT_EQ(f.StatusBar1.panel(1), "Conectado [COM7 : 115.200]");
  EXPECT_TRUE(dialogs.errorReports.empty()) << dialogs.errorReports.front();

  // Terminal 03 types "Ok"; test mode echoes each key to its display.
  EXPECT_TRUE(runUntil([&] { return simulator->output().find("03 shows \"Ok\"") != std::string::npos; }, 5000))
      << simulator->output();
  EXPECT_EQ(f.sgMonitor.cell(2, 4).substr(0, 1), "k");
}

TEST_F(ProgramAgainstSimulator, TheCommunicationPageShowsTheBannerAndAStatusEventForTypedCommands) {
  startWith({"--baud", "115200", "--online", "1"});
  MainForm& f = app->form();
  f.edPorta.setText("COM7");
  app->dispatcher().run([&] { f.PageControl1.userSelect(MainForm::kPageComunicacao); });
  ASSERT_TRUE(app->port().Connected());
  app->dispatcher().run([&] { f.cbHexa.userClick(); });

  auto* memo = window->findChild<QPlainTextEdit*>(QStringLiteral("mmComunicacao"));
  ASSERT_NE(memo, nullptr);
  auto type = [&](const QString& keys) {
    for (QChar key : keys) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
      QCoreApplication::sendEvent(memo, &press);
    }
  };
  type(QStringLiteral("v"));
  EXPECT_TRUE(runUntil([&] { return f.mmComunicacao.text().find("Comutadora Morvane") != Bytes::npos; }, 5000))
      << f.mmComunicacao.text();
  type(QStringLiteral("t01"));
  // ESC '0' '1' 0x01 as byte values: terminal 01 is on line.
  EXPECT_TRUE(runUntil([&] { return f.mmComunicacao.text().find("[27][48][49][01]") != Bytes::npos; }, 5000))
      << f.mmComunicacao.text();
  EXPECT_EQ(f.mmLog.text(), "VT01\r\n");
  EXPECT_TRUE(dialogs.errorReports.empty());
}

}  // namespace
}  // namespace lumtor::testing
