// Lumtor for Windows: without a subcommand the window (win32/), with one lumtor.exe
// list|find|read|write|test|commission on the Win32 layer. The
// arguments come in UTF-16 (wmain), so that a COM name or a path with accents arrives whole; the
// program's texts go out in UTF-8.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/cli/subcommand_host.h"
#include "app/cli/subcommand_line.h"
#include "core/app/command_line.h"
#include "core/settings/network_ports_setting.h"
#include "portable/network_port_source.h"
#include "portable/pdf_report_printer.h"
#include "portable/report_of_record.h"
#include "portable/session_files_on_disk.h"
#include "win32/window_program.h"
#include "windows/any_port_device.h"
#include "windows/console_end_watch.h"
#include "windows/places.h"
#include "windows/port_probe.h"
#include "windows/registry_port_source.h"
#include "windows/settings_place.h"
#include "windows/wide_text.h"
#include "windows/win32_event_loop.h"
#include "windows/win32_file_system.h"

namespace lumtor::windows_platform {
namespace {

// The network ports Lumtor.ini declares.
NetworkPortsSetting declaredNetworkPorts() {
  // A file system of its own, because this runs while WindowsHost is still initialising its
  // members.
  Win32FileSystem files;
  return loadNetworkPorts(files, settingsPlace(programFolder(), roamingSettingsFolder()).file);
}

// Lends the subcommands the Windows services. The devices and records handed out belong to the
// host and live until it is destroyed, so a subcommand must not keep them longer.
class WindowsHost : public cli::SubcommandHost {
 public:
  EventLoop& loop() override { return loop_; }
  SerialPortSource& ports() override { return ports_; }
  SerialDevice& newDevice() override {
    // Each device sits behind a unique_ptr, so a growing vector moves only pointers and the
    // references returned earlier stay valid.
    devices_.push_back(std::make_unique<AnyPortDevice>(loop_, networkPorts_));
    return devices_.back()->either;
  }
  SessionFiles* newRecord() override {
    // Null means that no record is kept, as Windows names no folder for it.
    if (recordFolder_.empty()) return nullptr;
    records_.push_back(std::make_unique<portable::SessionFilesOnDisk>(recordFolder_));
    return records_.back().get();
  }
  void run() override { loop_.run(); }
  void quit() override { loop_.quit(); }
  void watchEndRequests(std::function<void()> asked) override {
    // To be called once per host: the new watch is built before the old one would be released, and
    // ConsoleEndWatch throws while another stands.
    ending_ = std::make_unique<ConsoleEndWatch>(loop_, std::move(asked));
  }
  bool errorsOnTerminal() override {
    DWORD mode = 0;
    HANDLE errors = ::GetStdHandle(STD_ERROR_HANDLE);
    // Only a console has a mode, so this call fails when the errors are redirected to a file or a
    // pipe.
    if (!::GetConsoleMode(errors, &mode)) return false;
    // The progress line rewrites itself with the terminal's own escapes.
    ::SetConsoleMode(errors, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    return true;
  }
  // The qualified name reaches the free function; unqualified, this method would call itself
  // without end. The same holds for the next two.
  std::string computerName() override { return windows_platform::computerName(); }
  std::string userName() override { return windows_platform::userName(); }
  std::string localPortProblem(const SerialPortEntry& entry) override {
    return windows_platform::localPortProblem(entry.portName);
  }
  ReportPrinter* reportPrinter() override { return &reports_; }

 private:
  // Members are initialised in the order written here and destroyed in reverse. The loop must stay
  // first, since the local ports, the devices and the end watch take it; ports_ must follow the
  // two sources it joins.
  Win32EventLoop loop_;
  RegistryPortSource localPorts_{&loop_};
  portable::NetworkPortBook networkPorts_{declaredNetworkPorts()};
  portable::NetworkPortSource ports_{localPorts_, networkPorts_};
  std::vector<std::unique_ptr<AnyPortDevice>> devices_;
  const std::string recordFolder_ = sessionRecordFolder();
  std::vector<std::unique_ptr<portable::SessionFilesOnDisk>> records_;
  std::unique_ptr<ConsoleEndWatch> ending_;
  portable::PdfReportPrinter reports_;
};

// Picks one of three ways: a subcommand, a report made from an existing record, or the window. The
// result is the exit status of the process. Expects the program's own name as the first argument.
int runProgram(const std::vector<std::string>& arguments) {
  if (cli::namesSubcommand(arguments)) {
    const cli::ParsedSubcommand parsed = cli::parseSubcommand(arguments);
    // No line to run means that the parser already has its answer: with status 0 the text is what
    // was asked for and goes to stdout, otherwise it is a complaint for stderr.
    if (!parsed.line) {
      std::fputs(parsed.output.c_str(), parsed.exitCode == 0 ? stdout : stderr);
      return parsed.exitCode;
    }
    WindowsHost host;
    return cli::runSubcommandOn(*parsed.line, host);
  }
  // The window's parser gets the arguments without the program name. Skipping it needs at least
  // one element, while the subcommand functions above take the whole list.
  const ParsedCommandLine parsed = parseCommandLine(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
  // A value here ends the program with that status before any window is made.
  if (const std::optional<int> exit = answerByItself(parsed)) return *exit;
  const CommandLine& options = parsed.options;
  // Works without window or loop: the record is read, then printed. A record that yields no report
  // ends with status 1.
  if (options.report) {
    const std::optional<InstallationReport> report = portable::reportOfRecord(*options.report, {computerName(), userName()});
    if (!report) return 1;
    portable::PdfReportPrinter printer;
    return portable::writeReport(*report, *options.report, options.reportFile, printer);
  }
  return win32_ui::runWindowProgram(options);
}

}  // namespace
}  // namespace lumtor::windows_platform

int wmain(int argc, wchar_t** argv) {
  ::SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(lumtor::windows_platform::narrowed(argv[i]));
  return lumtor::windows_platform::runProgram(arguments);
}
