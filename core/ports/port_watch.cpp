#include "core/ports/port_watch.h"

#include <algorithm>
#include <utility>

#include "core/serial/serial_failure.h"

namespace lumtor {

namespace {

// The tool tip of an entry: the device, and what a USB adapter says of itself (UTF-8).
std::string toolTipOf(const SerialPortEntry& port) {
  std::string tip = port.deviceName;
  const std::pair<const char*, const std::string*> details[] = {
      {"Fabricante: ", &port.maker}, {"Produto: ", &port.product}, {"Número de série: ", &port.serialNumber}};
  for (const auto& [label, value] : details) {
    if (!value->empty()) tip.append("\n").append(label).append(*value);
  }
  return tip;
}

Bytes noteFor(const std::vector<SerialPortEntry>& ports, const std::string& userName) {
  if (ports.empty()) return "Nenhuma porta serial encontrada: conecte o adaptador USB."_cp;
  for (const SerialPortEntry& port : ports) {
    if (port.openable) return {};
  }
  return "Sem permissão para abrir as portas: "_cp + dialoutCommand(userName) + " e entre de novo na sessão."_cp;
}

}  // namespace

Bytes portNameOfEntry(const Bytes& entry) {
  const std::size_t open = entry.find('(');
  const std::size_t first = open == Bytes::npos ? 0 : open + 1;
  const std::size_t last = entry.empty() ? 0 : entry.size() - 1;
  return last > first ? entry.substr(first, last - first) : Bytes();
}

Bytes normalisedPortName(const Bytes& typed) {
  Bytes name = upperAscii(typed);
  return name.find("COM") == Bytes::npos ? "COM" + name : name;
}

std::optional<Bytes> comNameOf(const Bytes& typed) {
  const Bytes name = upperAscii(typed);
  const std::string_view number = std::string_view(name).substr(name.rfind("COM", 0) == 0 ? 3 : 0);
  if (number.empty() || number.size() > 3 || number.front() == '0') return std::nullopt;
  for (char c : number) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  if (std::stoi(std::string(number)) > 256) return std::nullopt;
  return "COM" + Bytes(number);
}

bool listNames(const std::vector<Bytes>& entries, const Bytes& portName) {
  if (entries.empty()) return true;
  Bytes all;
  for (const Bytes& entry : entries) all += entry + "\r\n";
  return all.find(portName) != Bytes::npos;
}

std::optional<SerialPortEntry> listedEntryOf(SerialPortSource& ports, const std::string& portName) {
  for (SerialPortEntry& entry : ports.listPorts()) {
    if (entry.portName == portName) return std::move(entry);
  }
  return std::nullopt;
}

Bytes unlistedPortText(const Bytes& portName) { return "Porta " + portName + " não localizada!"_cp; }

PortListing listingOf(const std::vector<SerialPortEntry>& ports) {
  PortListing listing;
  listing.entries.reserve(ports.size());
  listing.hints.reserve(ports.size());
  int preferred = -1;
  for (const SerialPortEntry& port : ports) {
    if (!port.networkAddress.empty()) {
      listing.entries.push_back("Porta de rede " + port.networkAddress + " (" + port.portName + ")");
    } else if (port.usb) {
      if (preferred < 0) preferred = static_cast<int>(listing.entries.size());
      listing.entries.push_back("USB Serial Port (" + port.portName + ")");
    } else {
      listing.entries.push_back("Porta Comunicação ("_cp + port.portName + ")");
    }
    listing.hints.push_back(toolTipOf(port));
  }
  listing.preferred = preferred < 0 ? 0 : preferred;
  return listing;
}

PortWatch::PortWatch(SerialPortSource& ports, EventLoop& loop, Dispatcher& dispatcher, ComPort& port, std::string userName,
                     PortListListener& listener)
    : ports_(ports),
      timer_("tmLocalizaCOM", loop, 1000),
      port_(port),
      userName_(std::move(userName)),
      listener_(listener) {
  timer_.onTimer = [this, &dispatcher] { dispatcher.run([this] { tick(); }); };
  port_.openChanged.subscribe([this](bool open) { timer_.setEnabled(!open); });
  announced_ = ports_.notifyChanges([this, &dispatcher] { dispatcher.run([this] { portsChanged(); }); });
}

int PortWatch::refresh() {
  const std::vector<SerialPortEntry> ports = ports_.listPorts();
  changed_ = false;

  PortListing listing = listingOf(ports);
  std::vector<Bytes> portNames;
  portNames.reserve(ports.size());
  for (const SerialPortEntry& port : ports) portNames.push_back(port.portName);

  // Any change replaces the entries (and with them the selection); a list that compared only
  // their number would keep showing a port that is gone in place of one that came.
  if (listing.entries != listedEntries_ || listing.hints != listedHints_) {
    listedEntries_ = listing.entries;
    listedHints_ = listing.hints;
    listener_.portsListed(std::move(listing.entries), std::move(listing.hints));
  }
  listener_.listNote(noteFor(ports, userName_));
  for (const SerialPortEntry& port : ports) {
    if (port.hiddenDevice.empty()) continue;
    const std::string key = port.portName + " " + port.hiddenDevice;
    if (std::find(hiddenTold_.begin(), hiddenTold_.end(), key) != hiddenTold_.end()) continue;
    hiddenTold_.push_back(key);
    listener_.portHidden(utf8ToCp1252("A porta de rede " + port.networkAddress + ", declarada como " + port.portName +
                                      " no Lumtor.ini, esconde a porta " + port.portName + " deste computador (" +
                                      port.hiddenDevice + "): " + port.portName + " abre a porta de rede."));
  }
  if (listedObserver_) listedObserver_->portsListed(portNames);
  return listing.preferred;
}

void PortWatch::tick() {
  try {
    timer_.setEnabled(false);
    // A source that tells of its changes is not listed again while it has nothing to tell.
    if (changed_ || !announced_) refresh();
    // An open port stops the refresh; its close turns the timer on again.
    if (!port_.Connected()) timer_.setEnabled(true);
  } catch (...) {
    // A failed refresh waits for the next close of a port.
    timer_.setEnabled(false);
    listener_.refreshFailed(errorReportText(std::current_exception()));
  }
}

void PortWatch::portsChanged() {
  changed_ = true;
  // While the timer is off (a port open, or a failed refresh) the change waits for its next tick.
  if (!timer_.enabled()) return;
  try {
    refresh();
  } catch (...) {
    timer_.setEnabled(false);
    listener_.refreshFailed(errorReportText(std::current_exception()));
  }
}

}  // namespace lumtor
