/*
 * Fetches the local ports, sets aside those whose name is declared as a network port, then appends
 * the network ports present now, each with the device name of the local port it displaced.
 */
#include "portable/network_port_source.h"

#include <algorithm>

namespace lumtor::portable {

std::vector<SerialPortEntry> NetworkPortSource::listPorts() {
  std::vector<SerialPortEntry> entries = local_.listPorts();
  std::vector<SerialPortEntry> hidden;
  std::erase_if(entries, [&](const SerialPortEntry& entry) {
    if (!ports_.addressOf(entry.portName)) return false;
    hidden.push_back(entry);
    return true;
  });
  for (const NetworkPortBook::Port& port : ports_.present()) {
    SerialPortEntry entry;
    entry.networkAddress = shownAddress(port.address);
    entry.deviceName = std::string(kRfc2217Scheme) + entry.networkAddress;
    entry.portName = "COM" + std::to_string(port.number);
    for (const SerialPortEntry& local : hidden) {
      if (local.portName == entry.portName) entry.hiddenDevice = local.deviceName;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

// The subscription is the left operand, so it is made even when network ports are declared; with
// one declared the answer is still false.
bool NetworkPortSource::notifyChanges(std::function<void()> onChanged) {
  // While a server is away only a look tells when it is back.
  return local_.notifyChanges(std::move(onChanged)) && ports_.declared().empty();
}

}  // namespace lumtor::portable
