// Processor time of the whole program on Qt's event loop around a lost adapter: test mode running
// on a pseudo-terminal, then after its far side hung up (the port closed, the port list looking
// once a second, the return waiting for it), and for comparison with no port open at all.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "bench/processor_time.h"
#include "core/app/lumtor.h"
#include "linux/com_name_book.h"
#include "linux/posix_file_system.h"
#include "linux/sysfs_port_source.h"
#include "linux/termios_serial_device.h"
#include "qt/qt_event_loop.h"
#include "testing/recording_platform.h"
#include "testing/temp_folder.h"
#include "tests/serial/serial_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

// Lets time pass inside Qt's event loop instead of sleeping, so that the program's timers and its
// watch on the line keep running during the wait.
void runFor(int ms) {
  QEventLoop wait;
  QTimer::singleShot(ms, &wait, &QEventLoop::quit);
  wait.exec();
}

// The share is processor time over the time that really passed, not over the ms asked for, since
// the loop may quit a little late. 30 ms of processor in 3000 ms prints as 1.00 %.
void measure(const char* what, int ms) {
  double before = lumtor::bench::processorMs();
  auto start = Clock::now();
  runFor(ms);
  double wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  double cpu = lumtor::bench::processorMs() - before;
  std::printf("%-48s %8.1f ms of processor in %5.0f ms (%.2f %%)\n", what, cpu, wall, 100.0 * cpu / wall);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lumtor;
  QCoreApplication application(argc, argv);
  doubles::TempFolder folder;
  const std::string prefix = folder / "prefix";
  std::filesystem::create_directories(prefix + "/dosdevices");
  std::filesystem::create_directories(folder / "exe");
  doubles::PseudoTerminal line;
  // COM7 leads to the pseudo-terminal through this link, so it has to exist before test mode opens
  // the port.
  std::filesystem::create_symlink(line.slavePath(), prefix + "/dosdevices/com7");

  // Both roots lie in the temporary folder, which keeps the devices of the real machine out of the
  // figures.
  const linux_platform::DeviceRoots roots{folder / "dev", folder / "sys"};
  qt_ui::QtEventLoop loop;
  linux_platform::ComNameBook names(prefix, roots);
  linux_platform::TermiosSerialDevice serial(loop, names);
  linux_platform::SysfsPortSource ports(prefix, roots, names.assigner());
  doubles::RecordingDialogs dialogs;
  doubles::RecordingLauncher launcher;
  doubles::RecordingWindows windows;
  doubles::RecordingComDatabase comDb;
  linux_platform::PosixFileSystem files;
  Platform platform{loop, serial, dialogs, launcher, files, ports, comDb, windows,
                    Locations{folder / "exe/", prefix + "/drive_c/Ostrane/CSerial.ini", "http://localhost/manual", {}, "",
                              folder / "exe/Lumtor.ini", "", "", ""}};
  // Declared after everything the platform is made of, so it is destroyed first, while the loop,
  // the port and the files still exist.
  Lumtor app(platform);
  app.start();
  MainForm& f = app.form();

  // The figure to compare with has to be taken first, before test mode opens a port.
  measure("no port open", 3000);

  f.edPorta.setText("COM7");
  f.pcPaginas.setActivePage(MainForm::kPageModoTeste);
  app.dispatcher().run([&] { f.btnIniciaModoTeste.userClick(); });
  // Without this check a port that failed to open would be measured as an idle program and printed
  // as polling.
  if (!app.port().Connected()) {
    std::fprintf(stderr, "test mode did not open COM7\n");
    return 1;
  }
  measure("test mode polling a silent line", 3000);

  line.hangUp();
  // Hanging up ends the line but leaves the name behind. With the link gone too, COM7 is missing
  // as it is after an adapter is pulled out, and the program stays in its waiting state for the
  // whole measurement.
  std::filesystem::remove(prefix + "/dosdevices/com7");
  // Gives the loop time to notice the hang-up and close the port, so that the work of closing is
  // not counted in the waiting figure.
  runFor(100);
  if (app.port().Connected()) {
    std::fprintf(stderr, "the loss was not noticed\n");
    return 1;
  }
  measure("after the adapter left (waiting for its return)", 3000);
  return 0;
}
