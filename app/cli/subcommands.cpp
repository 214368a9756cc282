/*
 * Carries out one subcommand on Linux. The arguments are parsed first: help or an error is printed
 * and ends there, while an understood line builds a host that owns Qt's application, the event
 * loop, the port sources, and the devices and record writers made during the run. The shared run
 * code then works through the host's interface, entering the loop with run() and leaving it with
 * quit(). The host outlives that call, so the references it hands out stay valid throughout.
 */
#include "app/cli/subcommands.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/cli/subcommand_host.h"
#include "app/cli/subcommand_line.h"
#include "app/program_place.h"
#include "core/settings/network_ports_setting.h"
#include "linux/any_port_device.h"
#include "linux/com_name_book.h"
#include "linux/end_request_watch.h"
#include "linux/port_probe.h"
#include "linux/posix_file_system.h"
#include "linux/session_files_on_disk.h"
#include "linux/sysfs_port_source.h"
#include "linux/user_name.h"
#include "portable/network_port_book.h"
#include "portable/network_port_source.h"
#include "qt/qt_event_loop.h"
#include "qt/report_printer.h"

namespace lumtor::cli {
namespace {

// The network ports the settings file declares, as the window knows them.
std::unique_ptr<portable::NetworkPortBook> declaredNetworkPorts() {
  linux_platform::PosixFileSystem files;
  return std::make_unique<portable::NetworkPortBook>(loadNetworkPorts(files, programSettingsPlace().file));
}

// The subcommands on Linux: Qt's loop (its GUI side only for a report's PDF writer), the ports
// and devices of the Linux layer with the COM names of the Windows side's prefix.
class LinuxHost : public SubcommandHost {
 public:
  // Members are initialised in the order they are declared below, and that order matters: the
  // application comes first because finding the settings file asks Qt for the program's folder,
  // and the names and sources follow the prefix, roots and book they are built from. An explicit
  // --prefix wins over winePrefix().
  LinuxHost(const SubcommandLine& line, int argc, char** argv)
      : argc_(argc),
        application_(makeApplication(line.reportFile.has_value() || line.eachPlugged, argc_, argv)),
        prefix_(line.prefix.value_or(linux_platform::winePrefix())),
        names_(prefix_, roots_),
        localSource_(prefix_, roots_, names_.assigner(), nullptr),
        networkPorts_(declaredNetworkPorts()),
        source_(localSource_, *networkPorts_),
        recordFolder_(line.noRecord ? std::string() : linux_platform::sessionRecordFolder()) {}

  EventLoop& loop() override { return loop_; }
  SerialPortSource& ports() override { return source_; }
  // The host keeps each device it makes. The vector holds pointers, so growing it leaves the
  // devices in place and references given to earlier runs stay good.
  SerialDevice& newDevice() override {
    devices_.push_back(std::make_unique<linux_platform::AnyPortDevice>(loop_, names_, *networkPorts_));
    return devices_.back()->either;
  }
  SessionFiles* newRecord() override {
    // --no-record leaves the folder empty; the null returned is what a refused port's run gets
    // too.
    if (recordFolder_.empty()) return nullptr;
    records_.push_back(std::make_unique<linux_platform::SessionFilesOnDisk>(recordFolder_));
    return records_.back().get();
  }
  void run() override { QCoreApplication::exec(); }
  void quit() override { QCoreApplication::quit(); }
  void watchEndRequests(std::function<void()> asked) override {
    // The number the watch passes is dropped, since the run only needs to know that an end was
    // asked for.
    ending_ = std::make_unique<linux_platform::EndRequestWatch>(loop_, [asked = std::move(asked)](int) { asked(); });
  }
  bool errorsOnTerminal() override { return ::isatty(STDERR_FILENO) == 1; }
  std::string computerName() override { return linux_platform::hostName(); }
  std::string userName() override { return linux_platform::currentUserName(); }
  std::string localPortProblem(const SerialPortEntry& entry) override {
    return linux_platform::localPortProblem(entry.deviceName);
  }
  ReportPrinter* reportPrinter() override { return &reports_; }

 private:
  // No window and no display: the PDF writer needs Qt's GUI side, on the offscreen platform.
  static std::unique_ptr<QCoreApplication> makeApplication(bool report, int& argc, char** argv) {
    // Qt reads this variable while the application is constructed, so it must be set before the
    // next line.
    if (report) qputenv("QT_QPA_PLATFORM", "offscreen");
    return report ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
  }

  int argc_;  // Qt keeps a reference to it
  std::unique_ptr<QCoreApplication> application_;
  const std::string prefix_;
  const linux_platform::DeviceRoots roots_;
  qt_ui::QtEventLoop loop_;
  linux_platform::ComNameBook names_;
  linux_platform::SysfsPortSource localSource_;
  const std::unique_ptr<portable::NetworkPortBook> networkPorts_;
  portable::NetworkPortSource source_;
  const std::string recordFolder_;
  // Declared after the loop, names and network ports they were given, so they are destroyed before
  // them.
  std::vector<std::unique_ptr<linux_platform::AnyPortDevice>> devices_;
  std::vector<std::unique_ptr<linux_platform::SessionFilesOnDisk>> records_;
  std::unique_ptr<linux_platform::EndRequestWatch> ending_;
  qt_ui::QtReportPrinter reports_;
};

}  // namespace

int runSubcommand(int argc, char** argv) {
  const ParsedSubcommand parsed = parseSubcommand(std::vector<std::string>(argv, argv + argc));
  // No line means help or a mistake. This is settled before any Qt application exists.
  if (!parsed.line) {
    std::fputs(parsed.output.c_str(), parsed.exitCode == 0 ? stdout : stderr);
    return parsed.exitCode;
  }
  LinuxHost host(*parsed.line, argc, argv);
  return runSubcommandOn(*parsed.line, host);
}

}  // namespace lumtor::cli
