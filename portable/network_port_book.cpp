/*
 * Keeps the declared network ports sorted by number and, apart from them, the ones reported lost.
 * A lost port is left out of present() until a connection probe, begun and polled by successive
 * present() calls, succeeds; reached() ends its absence at once. addressOf() pays no heed to
 * absence.
 */
#include "portable/network_port_book.h"

#include <algorithm>

#include "portable/com_port_name.h"

namespace lumtor::portable {

NetworkPortBook::NetworkPortBook(const std::vector<DeclaredNetworkPort>& declared) {
  for (const DeclaredNetworkPort& port : declared) {
    const int number = comNumberOfName(port.name);
    const bool taken = std::any_of(ports_.begin(), ports_.end(), [number](const Port& p) { return p.number == number; });
    // The first declaration of a number wins: of COM5 and a later bare 5, the second goes to
    // rejected_.
    if (number == 0 || taken) {
      rejected_.push_back(port.name + "=" + std::string(kRfc2217Scheme) + shownAddress(port.address));
      continue;
    }
    ports_.push_back({number, port.address});
  }
  std::sort(ports_.begin(), ports_.end(), [](const Port& a, const Port& b) { return a.number < b.number; });
}

NetworkPortBook::NetworkPortBook(const NetworkPortsSetting& setting) : NetworkPortBook(setting.ports) {
  // The setting's own rejects go ahead of those the delegated constructor found.
  rejected_.insert(rejected_.begin(), setting.rejected.begin(), setting.rejected.end());
}

NetworkPortBook::~NetworkPortBook() {
  for (auto& [number, away] : away_) {
    if (away.probe != kNoSocket) closeSocket(away.probe);
  }
}

std::optional<NetworkAddress> NetworkPortBook::addressOf(const std::string& portName) const {
  // An address given as the port's name opens that port directly.
  if (std::optional<NetworkAddress> direct = parseNetworkAddress(portName)) return direct;
  const int number = comNumberOfName(portName);
  for (const Port& port : ports_) {
    if (number != 0 && port.number == number) return port.address;
  }
  return std::nullopt;
}

// One step of the probe: at progress 0 the socket is kept for the next call to poll; otherwise it
// is closed, and after a negative result the next call starts a new attempt.
bool NetworkPortBook::backAgain(Away& away) {
  if (away.probe == kNoSocket) {
    int error = 0;
    away.probe = beginConnect(away.address, error);
    if (away.probe == kNoSocket) return false;
  }
  const int progress = connectProgress(away.probe);
  if (progress == 0) return false;
  closeSocket(away.probe);
  away.probe = kNoSocket;
  return progress > 0;
}

std::vector<NetworkPortBook::Port> NetworkPortBook::present() {
  std::vector<Port> present;
  for (const Port& port : ports_) {
    auto away = away_.find(port.number);
    if (away != away_.end()) {
      if (!backAgain(away->second)) continue;
      away_.erase(away);
    }
    present.push_back(port);
  }
  return present;
}

void NetworkPortBook::lost(const std::string& portName, const SocketAddress& address) {
  const int number = comNumberOfName(portName);
  if (number == 0) return;
  Away& away = away_[number];
  // Closed before the assignment below overwrites the only handle to it; the next probe goes to
  // the new address.
  if (away.probe != kNoSocket) closeSocket(away.probe);
  away = Away{address, kNoSocket};
}

void NetworkPortBook::reached(const std::string& portName) {
  auto away = away_.find(comNumberOfName(portName));
  if (away == away_.end()) return;
  if (away->second.probe != kNoSocket) closeSocket(away->second.probe);
  away_.erase(away);
}

}  // namespace lumtor::portable
