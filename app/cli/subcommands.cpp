#include "app/cli/subcommands.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <memory>

#include "app/cli/run_json.h"
#include "app/cli/run_text.h"
#include "app/cli/subcommand_line.h"
#include "app/program_place.h"
#include "core/ports/port_watch.h"
#include "core/network/network_address.h"
#include "core/settings/network_ports_setting.h"
#include "core/settings/settings_location.h"
#include "linux/com_name_book.h"
#include "linux/either_serial_device.h"
#include "linux/end_request_watch.h"
#include "linux/network_port_book.h"
#include "linux/network_port_source.h"
#include "linux/posix_file_system.h"
#include "linux/rfc2217_serial_device.h"
#include "linux/session_files_on_disk.h"
#include "linux/sysfs_port_source.h"
#include "linux/termios_serial_device.h"
#include "linux/user_name.h"
#include "qt/qt_event_loop.h"
#include "qt/report_printer.h"

namespace lumtor::cli {
namespace {

// Progress goes to a terminal only, one line a port, so that a script's standard error stays
// for what went wrong.
class TerminalProgress : public RunProgress {
 public:
  explicit TerminalProgress(bool onePort) : onePort_(onePort), shown_(::isatty(STDERR_FILENO) == 1) {}
  ~TerminalProgress() override {
    if (shown_ && onePort_ && pending_) std::fputs("\r\033[K", stderr);
  }
  void progress(const std::string& port, const std::string& text) override {
    if (!shown_) return;
    if (onePort_) {
      std::fprintf(stderr, "\r\033[K%s: %s", port.c_str(), text.c_str());
      pending_ = true;
    } else {
      std::fprintf(stderr, "%s: %s\n", port.c_str(), text.c_str());
    }
  }
  void failedQuietly(const std::string& port, const std::string& text) override {
    if (shown_ && onePort_ && pending_) std::fputs("\r\033[K", stderr);
    pending_ = false;
    std::fprintf(stderr, "%s: %s\n", port.c_str(), text.c_str());
  }

 private:
  bool onePort_;
  bool shown_;
  bool pending_ = false;
};

// The report of each port: "OUT.pdf" for one, "OUT-COM3.pdf" and so on for several.
std::string reportPathFor(const std::string& asked, const std::string& port, bool several) {
  if (!several) return asked;
  const std::size_t dot = asked.rfind('.');
  const bool pdf = dot != std::string::npos && asked.substr(dot) == ".pdf";
  return (pdf ? asked.substr(0, dot) : asked) + "-" + port + (pdf ? ".pdf" : "");
}

int fail(RunExit exit, const std::string& sentence) {
  std::fprintf(stderr, "lumtor: %s\n", sentence.c_str());
  return static_cast<int>(exit);
}

// The network ports the settings file declares, as the window knows them.
std::unique_ptr<linux_platform::NetworkPortBook> declaredNetworkPorts() {
  linux_platform::PosixFileSystem files;
  return std::make_unique<linux_platform::NetworkPortBook>(loadNetworkPorts(files, programSettingsPlace().file));
}

std::vector<SerialPortEntry> listedPorts(SerialPortSource& source) {
  try {
    return source.listPorts();
  } catch (const std::exception& error) {
    throw std::runtime_error(std::string("the serial ports cannot be listed: ") + error.what());
  }
}

int listPorts(const SubcommandLine& line, SerialPortSource& source) {
  const std::vector<SerialPortEntry> ports = listedPorts(source);
  const int offered = ports.empty() ? -1 : listingOf(ports).preferred;
  if (!line.json) {
    std::fputs(portListText(ports, offered).c_str(), stdout);
    return 0;
  }
  nlohmann::json all = nlohmann::json::array();
  for (std::size_t i = 0; i < ports.size(); ++i) all.push_back(portJson(ports[i], static_cast<int>(i) == offered));
  std::printf("%s\n", all.dump().c_str());
  return 0;
}

// The ports the runs go to: as asked (upper case, "COM" in front), else the one the window offers.
std::vector<std::string> portsToUse(const SubcommandLine& line, SerialPortSource& source, std::string& problem) {
  const std::vector<SerialPortEntry> ports = listedPorts(source);
  const PortListing listing = listingOf(ports);
  std::vector<std::string> names;
  if (line.ports.empty()) {
    if (ports.empty()) {
      problem = "Nenhuma porta serial encontrada: conecte o adaptador USB.";
      return {};
    }
    names.push_back(ports[static_cast<std::size_t>(listing.preferred)].portName);
  }
  for (const std::string& typed : line.ports) {
    // A network port's own address needs no declaration and no listing.
    if (parseNetworkAddress(typed)) {
      names.push_back(typed);
      continue;
    }
    const Bytes name = normalisedPortName(utf8ToCp1252(typed));
    if (!listNames(listing.entries, name)) {
      problem = cp1252ToUtf8("Porta " + name + " não localizada!"_cp);
      return {};
    }
    names.push_back(cp1252ToUtf8(name));
  }
  return names;
}

void printOutcome(const SubcommandLine& line, const CommissioningRun& run) {
  if (line.json) {
    std::printf("%s\n", runJson(line.name, run).dump().c_str());
  } else {
    std::fputs(runText(run).c_str(), stdout);
  }
}

}  // namespace

int runSubcommand(int argc, char** argv) {
  const ParsedSubcommand parsed = parseSubcommand(std::vector<std::string>(argv, argv + argc));
  if (!parsed.line) {
    std::fputs(parsed.output.c_str(), parsed.exitCode == 0 ? stdout : stderr);
    return parsed.exitCode;
  }
  const SubcommandLine& line = *parsed.line;
  const bool report = line.reportFile.has_value();
  // No window and no display: the PDF writer needs Qt's GUI side, on the offscreen platform.
  if (report) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::unique_ptr<QCoreApplication> application =
      report ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);

  const std::string prefix = line.prefix.value_or(linux_platform::winePrefix());
  const linux_platform::DeviceRoots roots;
  qt_ui::QtEventLoop loop;
  linux_platform::ComNameBook names(prefix, roots);
  linux_platform::SysfsPortSource localSource(prefix, roots, names.assigner(), nullptr);
  const std::unique_ptr<linux_platform::NetworkPortBook> networkPorts = declaredNetworkPorts();
  linux_platform::NetworkPortSource source(localSource, *networkPorts);
  try {
    if (line.name == "list") return listPorts(line, source);
    std::string problem;
    const std::vector<std::string> ports = portsToUse(line, source, problem);
    if (ports.empty()) return fail(RunExit::PortNotOpened, problem);

    const std::string recordFolder = line.noRecord ? std::string() : linux_platform::sessionRecordFolder();
    TerminalProgress progress(ports.size() == 1);
    std::vector<std::unique_ptr<linux_platform::AnyPortDevice>> devices;
    std::vector<std::unique_ptr<linux_platform::SessionFilesOnDisk>> records;
    std::vector<std::unique_ptr<CommissioningRun>> runs;
    std::size_t running = ports.size();
    for (const std::string& port : ports) {
      RunPlan plan = line.plan;
      plan.port = port;
      devices.push_back(std::make_unique<linux_platform::AnyPortDevice>(loop, names, *networkPorts));
      records.push_back(recordFolder.empty() ? nullptr : std::make_unique<linux_platform::SessionFilesOnDisk>(recordFolder));
      runs.push_back(std::make_unique<CommissioningRun>(plan, devices.back()->either, loop, source, records.back().get(), &progress));
      runs.back()->onDone = [&running] {
        if (--running == 0) QCoreApplication::quit();
      };
    }
    linux_platform::EndRequestWatch ending(loop, [&runs](int) {
      for (auto& run : runs) run->interrupt();
    });
    for (auto& run : runs) run->start();
    if (running > 0) QCoreApplication::exec();

    // Every port's outcome is printed, whatever became of another's; the exit is the worst.
    RunExit worst = RunExit::Passed;
    for (const auto& run : runs) {
      worst = worstOf(worst, run->outcome().exit);
      try {
        printOutcome(line, *run);
        if (report && run->outcome().exit != RunExit::Interrupted) {
          SessionFacts facts;
          facts.computer = linux_platform::hostName();
          facts.user = linux_platform::currentUserName();
          const std::string path = reportPathFor(*line.reportFile, run->plan().port, runs.size() > 1);
          qt_ui::QtReportPrinter().print(run->report(facts), path);
          if (!line.json) std::printf("%s: report %s\n", run->plan().port.c_str(), path.c_str());
        }
      } catch (const std::exception& error) {
        std::fprintf(stderr, "lumtor: %s: %s\n", run->plan().port.c_str(), error.what());
        worst = worstOf(worst, RunExit::CheckFailed);
      }
    }
    return static_cast<int>(worst);
  } catch (const std::exception& error) {
    return fail(RunExit::CheckFailed, error.what());
  }
}

}  // namespace lumtor::cli
