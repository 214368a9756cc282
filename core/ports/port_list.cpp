#include "core/ports/port_list.h"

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

// Why the list shows nothing usable, in one line; empty when there is nothing to say.
Bytes placeholderFor(const std::vector<SerialPortEntry>& ports, const std::string& userName) {
  if (ports.empty()) return "Nenhuma porta serial encontrada: conecte o adaptador USB."_cp;
  for (const SerialPortEntry& port : ports) {
    if (port.openable) return {};
  }
  return "Sem permissão para abrir as portas: "_cp + dialoutCommand(userName) + " e entre de novo na sessão."_cp;
}

}  // namespace

int ListSerialPorts(Context& ctx) {
  // A source that cannot be read leaves the list as it is; the caller decides what to show.
  const std::vector<SerialPortEntry> ports = ctx.platform.ports.listPorts();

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

  // Only a change in the number of ports replaces the items (and with them the selection).
  ListBox& list = ctx.form.lbListaCOM;
  if (entries.size() != list.items().size()) list.setItems(std::move(entries), std::move(hints));
  list.setPlaceholderText(placeholderFor(ports, ctx.platform.locations.userName));
  return preferred < 0 ? 0 : preferred;
}

void PortList::lbListaCOMClick() {
  const ListBox& list = ctx_.form.lbListaCOM;
  const int index = list.itemIndex();
  if (index < 0 || list.items().empty()) return;
  const Bytes& entry = list.items()[static_cast<std::size_t>(index)];
  // The name sits between the first "(" and the closing character of the entry.
  const std::size_t open = entry.find('(');
  const std::size_t first = open == Bytes::npos ? 0 : open + 1;
  const std::size_t last = entry.empty() ? 0 : entry.size() - 1;
  ctx_.form.edPorta.setText(last > first ? entry.substr(first, last - first) : Bytes());
}

void PortList::Atualiza1Click() { ListSerialPorts(ctx_); }

void PortList::tmLocalizaCOMTimer() {
  Timer& timer = ctx_.form.tmLocalizaCOM;
  try {
    timer.setEnabled(false);
    ctx_.form.Atualiza1.click();
    // An open port stops the refresh; its close turns the timer on again.
    if (!ctx_.port.Connected()) timer.setEnabled(true);
  } catch (...) {
    // A failed refresh stays quiet and waits for the next close of a port.
    timer.setEnabled(false);
  }
}

}  // namespace lumtor
