#include "app/cli/subcommand_host.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "app/cli/run_json.h"
#include "app/cli/run_text.h"
#include "core/network/network_address.h"
#include "core/ports/port_watch.h"

namespace lumtor::cli {
namespace {

// Progress goes to a terminal only, one line a port, so that a script's standard error stays
// for what went wrong.
class TerminalProgress : public RunProgress {
 public:
  TerminalProgress(bool onePort, bool shown) : onePort_(onePort), shown_(shown) {}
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
      problem = cp1252ToUtf8(unlistedPortText(name));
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

int runSubcommandOn(const SubcommandLine& line, SubcommandHost& host) {
  const bool report = line.reportFile.has_value();
  if (report && !host.reportPrinter()) {
    return fail(RunExit::Usage, "--report: esta versão do programa não escreve relatórios em PDF");
  }
  SerialPortSource& source = host.ports();
  try {
    if (line.name == "list") return listPorts(line, source);
    std::string problem;
    const std::vector<std::string> ports = portsToUse(line, source, problem);
    if (ports.empty()) return fail(RunExit::PortNotOpened, problem);

    TerminalProgress progress(ports.size() == 1, host.errorsOnTerminal());
    std::vector<std::unique_ptr<CommissioningRun>> runs;
    std::size_t running = ports.size();
    for (const std::string& port : ports) {
      RunPlan plan = line.plan;
      plan.port = port;
      SerialDevice& device = host.newDevice();
      SessionFiles* record = line.noRecord ? nullptr : host.newRecord();
      runs.push_back(std::make_unique<CommissioningRun>(plan, device, host.loop(), source, record, &progress));
      runs.back()->onDone = [&running, &host] {
        if (--running == 0) host.quit();
      };
    }
    host.watchEndRequests([&runs] {
      for (auto& run : runs) run->interrupt();
    });
    for (auto& run : runs) run->start();
    if (running > 0) host.run();

    // Every port's outcome is printed, whatever became of another's; the exit is the worst.
    RunExit worst = RunExit::Passed;
    for (const auto& run : runs) {
      worst = worstOf(worst, run->outcome().exit);
      try {
        printOutcome(line, *run);
        if (report && run->outcome().exit != RunExit::Interrupted) {
          SessionFacts facts;
          facts.computer = host.computerName();
          facts.user = host.userName();
          const std::string path = reportPathFor(*line.reportFile, run->plan().port, runs.size() > 1);
          host.reportPrinter()->print(run->report(facts), path);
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
