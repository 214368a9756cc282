#include "app/cli/subcommand_host.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <thread>

#include "app/cli/run_json.h"
#include "app/cli/run_outcome.h"
#include "app/cli/run_text.h"
#include "app/cli/station_run.h"
#include "app/cli/terminal_progress.h"
#include "core/network/network_address.h"
#include "core/ports/port_watch.h"
#include "portable/network_port_probe.h"

namespace lumtor::cli {
namespace {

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

// How long `list` waits for a network port's server to take a connection.
constexpr std::chrono::milliseconds kServerProbeWait{1000};

// Why each port cannot be opened now ("" when it can), all looked at together so that the list
// waits for its slowest server only: nothing is opened that would stir a line, nothing is sent.
std::vector<std::string> portProblems(const std::vector<SerialPortEntry>& ports, SubcommandHost& host) {
  std::vector<std::string> problems(ports.size());
  std::vector<std::thread> probes;
  for (std::size_t i = 0; i < ports.size(); ++i) {
    probes.emplace_back([&ports, &problems, &host, i] {
      try {
        const std::optional<NetworkAddress> server = parseNetworkAddress(ports[i].deviceName);
        problems[i] = server ? portable::unreachableReason(*server, kServerProbeWait) : host.localPortProblem(ports[i]);
      } catch (const std::exception& error) {
        problems[i] = std::string("cannot be looked at: ") + error.what();
      }
    });
  }
  for (std::thread& probe : probes) probe.join();
  return problems;
}

// A network port declared under a COM name of this machine opens in its place, as stored settings
// files rely on: said once, for the ports a run lists.
void sayHiddenPorts(const std::vector<SerialPortEntry>& ports) {
  for (const SerialPortEntry& entry : ports) {
    if (entry.hiddenDevice.empty()) continue;
    std::fprintf(stderr, "lumtor: %s is declared in Lumtor.ini [PortasRede] as the network port %s, which hides %s of this machine; %s opens the network port\n",
                 entry.portName.c_str(), entry.networkAddress.c_str(), entry.hiddenDevice.c_str(), entry.portName.c_str());
  }
}

int listPorts(const SubcommandLine& line, SubcommandHost& host) {
  const std::vector<SerialPortEntry> ports = listedPorts(host.ports());
  sayHiddenPorts(ports);
  const std::vector<std::string> problems = portProblems(ports, host);
  const int offered = ports.empty() ? -1 : listingOf(ports).preferred;
  if (!line.json) {
    std::fputs(portListText(ports, offered, problems).c_str(), stdout);
    return 0;
  }
  nlohmann::json all = nlohmann::json::array();
  for (std::size_t i = 0; i < ports.size(); ++i) {
    all.push_back(portJson(ports[i], static_cast<int>(i) == offered, problems[i]));
  }
  std::printf("%s\n", all.dump().c_str());
  return 0;
}

// A port a run goes to, or why it cannot: each port asked for is judged on its own.
struct PortAsked {
  std::string name;  // as the run names it: a COM name, a server's address, or what was typed
  RunExit refusal = RunExit::Passed;
  std::string reason;
};

// The ports the runs go to: as asked (upper case, "COM" in front), else the one the window offers.
std::vector<PortAsked> portsToUse(const SubcommandLine& line, SerialPortSource& source, std::string& problem) {
  const std::vector<SerialPortEntry> ports = listedPorts(source);
  sayHiddenPorts(ports);
  const PortListing listing = listingOf(ports);
  std::vector<PortAsked> asked;
  if (line.ports.empty()) {
    if (ports.empty()) {
      problem = "Nenhuma porta serial encontrada: conecte o adaptador USB.";
      return {};
    }
    PortAsked offered;
    offered.name = ports[static_cast<std::size_t>(listing.preferred)].portName;
    asked.push_back(offered);
  }
  for (const std::string& typed : line.ports) {
    PortAsked port;
    port.name = typed;
    if (typed.find("://") != std::string::npos) {
      // A network port's own address needs no declaration and no listing.
      if (!parseNetworkAddress(typed)) {
        port.refusal = RunExit::Usage;
        port.reason = "\"" + typed + "\" is no network port's address (rfc2217://host:port, port 1 to 65535)";
      }
    } else if (const std::optional<Bytes> name = comNameOf(utf8ToCp1252(typed))) {
      port.name = cp1252ToUtf8(*name);
      if (!listNames(listing.entries, *name)) {
        port.refusal = RunExit::PortNotOpened;
        port.reason = cp1252ToUtf8(unlistedPortText(*name));
      }
    } else {
      port.refusal = RunExit::Usage;
      port.reason = "\"" + typed + "\" is no COM name (COM1 to COM256, com7 or 7) nor a network port's address";
    }
    // The same port asked for twice runs once.
    const bool again = std::any_of(asked.begin(), asked.end(), [&](const PortAsked& a) { return a.name == port.name; });
    if (again) {
      std::fprintf(stderr, "lumtor: %s is asked for more than once; it runs once\n", port.name.c_str());
      continue;
    }
    asked.push_back(std::move(port));
  }
  return asked;
}

}  // namespace

int runSubcommandOn(const SubcommandLine& line, SubcommandHost& host) {
  const bool report = line.reportFile.has_value();
  if (report && !host.reportPrinter()) {
    return fail(RunExit::Usage, "--report: esta versão do programa não escreve relatórios em PDF");
  }
  SerialPortSource& source = host.ports();
  try {
    if (line.name == "list") return listPorts(line, host);
    if (line.eachPlugged) return runStationOn(line, host);
    std::string problem;
    const std::vector<PortAsked> ports = portsToUse(line, source, problem);
    if (ports.empty()) return fail(RunExit::PortNotOpened, problem);

    TerminalProgress progress(host.errorsOnTerminal());
    std::vector<std::unique_ptr<CommissioningRun>> runs;
    std::size_t running = ports.size();
    RunExit worst = RunExit::Passed;
    // Each port's outcome (and report) is given the moment that port ends, whatever became of
    // another's; the exit is the worst of them.
    const auto ended = [&](CommissioningRun& run) {
      progress.ended(run.plan().port);
      const std::string reportPath = report ? reportPathFor(*line.reportFile, run.plan().port, ports.size() > 1) : "";
      worst = worstOf(worst, tellOutcome(line, host, run, reportPath));
      progress.resume();
      if (--running == 0) host.quit();
    };
    for (const PortAsked& port : ports) {
      RunPlan plan = line.plan;
      plan.port = port.name;
      SerialDevice& device = host.newDevice();
      SessionFiles* record = line.noRecord || port.refusal != RunExit::Passed ? nullptr : host.newRecord();
      runs.push_back(std::make_unique<CommissioningRun>(plan, device, host.loop(), source, record, &progress));
      CommissioningRun& run = *runs.back();
      run.onDone = [&ended, &run] { ended(run); };
    }
    host.watchEndRequests([&runs] {
      for (auto& run : runs) run->interrupt();
    });
    for (std::size_t i = 0; i < runs.size(); ++i) {
      if (ports[i].refusal == RunExit::Passed) {
        runs[i]->start();
      } else {
        runs[i]->refuse(ports[i].refusal, ports[i].reason);
      }
    }
    if (running > 0) host.run();
    return static_cast<int>(worst);
  } catch (const std::exception& error) {
    return fail(RunExit::CheckFailed, error.what());
  }
}

}  // namespace lumtor::cli
