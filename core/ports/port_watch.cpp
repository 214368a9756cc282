#include "core/ports/port_watch.h"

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

PortWatch::PortWatch(SerialPortSource& ports, EventLoop& loop, Dispatcher& dispatcher, SwitcherLine& line, std::string userName,
                     PortListListener& listener)
    : ports_(ports),
      timer_("tmLocalizaCOM", loop, 1000),
      line_(line),
      userName_(std::move(userName)),
      listener_(listener) {
  timer_.onTimer = [this, &dispatcher] { dispatcher.run([this] { tick(); }); };
  announced_ = ports_.notifyChanges([this, &dispatcher] { dispatcher.run([this] { portsChanged(); }); });
}

int PortWatch::refresh() {
  const std::vector<SerialPortEntry> ports = ports_.listPorts();
  changed_ = false;

  std::vector<Bytes> entries;
  std::vector<std::string> hints;
  entries.reserve(ports.size());
  hints.reserve(ports.size());
  int preferred = -1;
  for (const SerialPortEntry& port : ports) {
    if (port.usb) {
      if (preferred < 0) preferred = static_cast<int>(entries.size());
      entries.push_back("USB Serial Port (" + port.portName + ")");
    } else {
      entries.push_back("Porta Comunicação ("_cp + port.portName + ")");
    }
    hints.push_back(toolTipOf(port));
  }

  // Only a change in the number of ports replaces the entries (and with them the selection).
  if (entries.size() != listed_) {
    listed_ = entries.size();
    listener_.portsListed(std::move(entries), std::move(hints));
  }
  listener_.listNote(noteFor(ports, userName_));
  return preferred < 0 ? 0 : preferred;
}

void PortWatch::tick() {
  try {
    timer_.setEnabled(false);
    // A source that tells of its changes is not listed again while it has nothing to tell.
    if (changed_ || !announced_) refresh();
    // An open port stops the refresh; its close turns the timer on again.
    if (!line_.open()) timer_.setEnabled(true);
  } catch (...) {
    // A failed refresh stays quiet and waits for the next close of a port.
    timer_.setEnabled(false);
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
  }
}

}  // namespace lumtor
