// Lumtor for Linux: the Qt program. Reads the command line, builds the platform (Qt's loop and
// dialogs, the Linux serial ports, files and COM names), starts the program and shows its main
// window. The options and environment variables are listed by --help (core/app/command_line.cpp).
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/cli/subcommand_line.h"
#include "app/cli/subcommands.h"
#include "app/program_place.h"
#include "app/report_command.h"
#include "core/app/command_line.h"
#include "core/app/display_check.h"
#include "core/app/lumtor.h"
#include "core/settings/network_ports_setting.h"
#include "core/settings/settings_location.h"
#include "linux/any_port_device.h"
#include "linux/com_db_file.h"
#include "linux/com_name_book.h"
#include "linux/end_request_watch.h"
#include "linux/opener_processes.h"
#include "linux/posix_file_system.h"
#include "linux/session_files_on_disk.h"
#include "linux/sysfs_port_source.h"
#include "linux/termios_serial_device.h"
#include "linux/user_name.h"
#include "portable/network_port_source.h"
#include "qt/font_preload.h"
#include "qt/loop_pause_probe.h"
#include "qt/main_window.h"
#include "qt/outside_end.h"
#include "qt/pictures.h"
#include "qt/qt_dialogs.h"
#include "qt/qt_event_loop.h"
#include "qt/qt_launcher.h"
#include "qt/qt_windows.h"
#include "qt/report_printer.h"
#include "qt/screenshots.h"
#include "qt/window_geometry.h"

namespace {

// Long enough after start for the window to be up and painted.
constexpr int kIdleAfterStartMs = 500;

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
  if (cli::namesSubcommand(std::vector<std::string>(argv, argv + argc))) return cli::runSubcommand(argc, argv);
  // Everything that needs no window is settled before Qt looks for a display.
  const ParsedCommandLine parsed = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (const std::optional<int> exit = answerByItself(parsed)) return *exit;
  const CommandLine& options = parsed.options;
  if (options.report) return writeReportOfRecord(*options.report, options.reportFile, argc, argv);
  if (std::optional<std::string> problem = missingDisplay(environmentVariable)) {
    std::fprintf(stderr, "%s\n", problem->c_str());
    return 1;
  }

  QApplication application(argc, argv);
  // The painter spreads large fills over pooled threads. Kept, they sleep between pictures;
  // left to expire, their ending half a minute after the first picture would be all the work
  // of a window at rest.
  QThreadPool::globalInstance()->setExpiryTimeout(-1);
  QApplication::setApplicationName(QStringLiteral("Lumtor"));
  QApplication::setWindowIcon(qt_ui::picture(qt_ui::Picture::SwitcherPhoto));
  QFont font = QApplication::font();
  font.setPointSize(8);
  // Latin text needs no shaping: glyphs are looked up one by one, which spares the memos a pass
  // of the shaper over their last paragraph at every picture while a line streams in.
  font.setStyleStrategy(QFont::PreferNoShaping);
  QApplication::setFont(font);
  const qt_ui::FontPreload fonts;

  const std::string prefix = options.prefix.value_or(linux_platform::winePrefix());
  const linux_platform::DeviceRoots roots;

  qt_ui::QtEventLoop loop;
  // One book for the port list and the port: a COM name means one device for the whole run.
  linux_platform::ComNameBook names(prefix, roots);
  qt_ui::QtDialogs dialogs;
  qt_ui::QtLauncher launcher({linux_platform::startOpener, linux_platform::openerEnded});
  linux_platform::PosixFileSystem files;
  linux_platform::SysfsPortSource localPorts(prefix, roots, names.assigner(), &loop);
  linux_platform::ComDbFile comDb(prefix);
  qt_ui::QtWindows windows(dialogs);

  Locations locations;
  locations.executableFolder = programFolder();
  locations.installedNetworkFile = prefix + "/drive_c/Ostrane/CSerial.ini";
  locations.manualAddress = manualAddress();
  locations.deviceViews = {"/dev/serial/by-id", "/dev"};
  locations.textEditor = "";
  const SettingsPlace settings = programSettingsPlace();
  if (!settings.problem.empty()) std::fprintf(stderr, "lumtor: %s\n", settings.problem.c_str());
  locations.settingsFile = settings.file;
  locations.settingsProblem = settings.problem;
  locations.userName = linux_platform::currentUserName();
  locations.computerName = linux_platform::hostName();

  // The network ports declared in the settings file open through the device server.
  portable::NetworkPortBook networkPorts(loadNetworkPorts(files, settings.file));
  for (const std::string& line : networkPorts.rejected()) {
    std::fprintf(stderr, "lumtor: %s, [PortasRede]: linha ignorada, não declara COMn=rfc2217://servidor:porta: %s\n",
                 settings.file.c_str(), line.c_str());
  }
  linux_platform::AnyPortDevice serial(loop, names, networkPorts);
  portable::NetworkPortSource ports(localPorts, networkPorts);

  Platform platform{loop, serial.either, dialogs, launcher, files, ports, comDb, windows, locations};
  qt_ui::QtReportPrinter reports;
  platform.reportPrinter = &reports;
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

  app.start(options);
  window.show();
  // Without a window manager (Xvfb, a kiosk) nobody activates the window: it takes the keyboard
  // itself, so that its first control has the focus at start as on any desktop.
  window.activateWindow();
  // Over the window, once it is there.
  QTimer::singleShot(0, &window, [&app] { app.warnIfSettingsCannotBeKept(); });
  QTimer::singleShot(kIdleAfterStartMs, &window, [&dialogs] { dialogs.prepareBoxes(); });

  const std::string shots = environment("LUMTOR_SCREENSHOT_DIR", "");
  if (!shots.empty()) {
    QTimer::singleShot(300, &window, [&window, shots] {
      int failures = qt_ui::saveScreenshots(window, QString::fromStdString(shots));
      QCoreApplication::exit(failures == 0 ? 0 : 1);
    });
  }
  // A signal or the display's loss ends the program as closing the window does.
  qt_ui::OutsideEnd outsideEnd(dialogs, [&] {
    app.requestClose();
    if (records) records->finish();
  });
  linux_platform::EndRequestWatch endSignals(loop, [&outsideEnd](int) {
    outsideEnd.endNow();
    QCoreApplication::exit(0);
  });
  return endSignals.exitStatus(QApplication::exec());
}
