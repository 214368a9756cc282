#pragma once
// The network serial ports of this run under their COM names, as Lumtor.ini declares them, and
// which of them lost their server. Such a port is left out of the list, as a pulled-out adapter
// is, until its server accepts a connection again: each look then begins a connect, or sees how
// the last one went, and never waits.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/network/network_address.h"
#include "core/settings/network_ports_setting.h"
#include "portable/tcp_socket.h"

namespace lumtor::portable {

class NetworkPortBook {
 public:
  struct Port {
    int number = 0;  // n of COMn
    NetworkAddress address;
  };

  // Declarations whose name is no COM name, or whose number an earlier one took, are rejected.
  explicit NetworkPortBook(const std::vector<DeclaredNetworkPort>& declared = {});
  // The settings' declarations; the lines they could not read are rejected too.
  explicit NetworkPortBook(const NetworkPortsSetting& setting);
  NetworkPortBook(const NetworkPortBook&) = delete;
  NetworkPortBook& operator=(const NetworkPortBook&) = delete;
  ~NetworkPortBook();

  // The address behind a port name ("COMn" in any case, or n), or of a name that is itself an
  // address ("rfc2217://host:port"); nothing for a port of this machine.
  std::optional<NetworkAddress> addressOf(const std::string& portName) const;
  // Every declared port, by number.
  const std::vector<Port>& declared() const { return ports_; }
  // Each declaration left out, as "key=value".
  const std::vector<std::string>& rejected() const { return rejected_; }

  // The ports to list now: all but those whose server went away and has not accepted since.
  std::vector<Port> present();
  // The connection to `portName`'s server at `address` was lost.
  void lost(const std::string& portName, const SocketAddress& address);
  // A connection to it was made.
  void reached(const std::string& portName);

 private:
  struct Away {
    SocketAddress address;
    SocketHandle probe = kNoSocket;  // a connect under way
  };
  bool backAgain(Away& away);

  std::vector<Port> ports_;
  std::vector<std::string> rejected_;
  std::map<int, Away> away_;
};

}  // namespace lumtor::portable
