#include "core/ports/port_list.h"

namespace lumtor {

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
    hints.push_back(port.deviceName);
  }

  // Only a change in the number of ports replaces the items (and with them the selection).
  ListBox& list = ctx.form.lbListaCOM;
  if (entries.size() != list.items().size()) list.setItems(std::move(entries), std::move(hints));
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
