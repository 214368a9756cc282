// Lumtor for Linux: the Qt program. Builds the platform (Qt's loop and dialogs, the Linux serial
// ports, files and COM names), starts the program and shows its main window.
//
// Environment:
//   WINEPREFIX                the Windows side of the machine (default ~/.wine)
//   LUMTOR_MANUAL_SERVER      scheme and host of the maker's web server for the manual
//                             (default http://www.morvane.com.br)
//   XDG_STATE_HOME            session records go to its Lumtor folder (default ~/.local/state/Lumtor)
//   LUMTOR_SCREENSHOT_DIR     when set, the program saves a picture of each page and window in
//                             that folder and ends (used by tools/screenshots.sh)
//   LUMTOR_LOOP_PAUSE_REPORT  when set, the program writes the longest pause of its event loop
//                             to standard error every second (used by bench/peer_stream.py)
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <cstdlib>
#include <memory>

#include "core/app/lumtor.h"
#include "linux/com_db_file.h"
#include "linux/com_names.h"
#include "linux/posix_file_system.h"
#include "linux/session_files_on_disk.h"
#include "linux/sysfs_port_source.h"
#include "linux/termios_serial_device.h"
#include "qt/loop_pause_probe.h"
#include "qt/main_window.h"
#include "qt/pictures.h"
#include "qt/qt_dialogs.h"
#include "qt/qt_event_loop.h"
#include "qt/qt_launcher.h"
#include "qt/qt_windows.h"
#include "qt/screenshots.h"
#include "qt/window_geometry.h"

namespace {

std::string environment(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

std::string manualAddress() {
  std::string server = environment("LUMTOR_MANUAL_SERVER", "http://www.morvane.com.br");
  while (!server.empty() && server.back() == '/') server.pop_back();
  return server + "/MorvaneHTML/manuais/Lumtor.pdf";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lumtor;
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Lumtor"));
  QApplication::setWindowIcon(qt_ui::picture(qt_ui::Picture::SwitcherPhoto));
  QFont font = QApplication::font();
  font.setPointSize(8);
  QApplication::setFont(font);

  const std::string prefix = linux_platform::winePrefix();
  const linux_platform::DeviceRoots roots;

  qt_ui::QtEventLoop loop;
  linux_platform::TermiosSerialDevice serial(loop, prefix, roots);
  qt_ui::QtDialogs dialogs;
  qt_ui::QtLauncher launcher;
  linux_platform::PosixFileSystem files;
  linux_platform::SysfsPortSource ports(prefix, roots);
  linux_platform::ComDbFile comDb(prefix);
  qt_ui::QtWindows windows(dialogs);

  Locations locations;
  locations.executableFolder = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString() + "/";
  locations.installedNetworkFile = prefix + "/drive_c/Ostrane/CSerial.ini";
  locations.manualAddress = manualAddress();
  locations.deviceViews = {"/dev/serial/by-id", "/dev"};
  locations.textEditor = "";

  Platform platform{loop, serial, dialogs, launcher, files, ports, comDb, windows, locations};
  std::unique_ptr<linux_platform::SessionFilesOnDisk> records;
  if (std::string folder = linux_platform::sessionRecordFolder(); !folder.empty()) {
    records = std::make_unique<linux_platform::SessionFilesOnDisk>(folder);
    platform.sessionFiles = records.get();
  }
  Lumtor app(platform);

  qt_ui::MainWindow window(app);
  dialogs.setParentWindow(&window);
  windows.setParentWindow(&window);
  qt_ui::centreOnScreen(&window, qt_ui::MainWindow::kOuterSize);

  std::unique_ptr<qt_ui::LoopPauseProbe> pauses;
  if (!environment("LUMTOR_LOOP_PAUSE_REPORT", "").empty()) pauses = std::make_unique<qt_ui::LoopPauseProbe>();

  app.start();
  window.show();

  const std::string shots = environment("LUMTOR_SCREENSHOT_DIR", "");
  if (!shots.empty()) {
    QTimer::singleShot(300, &window, [&window, shots] {
      int failures = qt_ui::saveScreenshots(window, QString::fromStdString(shots));
      QCoreApplication::exit(failures == 0 ? 0 : 1);
    });
  }
  return QApplication::exec();
}
