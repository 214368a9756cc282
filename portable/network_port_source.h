#pragma once
// The port list with the network ports: the ports of this machine first, then each declared
// network port whose server has not gone away. A declared COM name hides a local port of the
// same name, as it is the one that opens (the settings files kept so rely on it); its entry names
// the device it hides.
#include "core/platform/port_source.h"
#include "portable/network_port_book.h"

namespace lumtor::portable {

class NetworkPortSource : public SerialPortSource {
 public:
  NetworkPortSource(SerialPortSource& local, NetworkPortBook& ports) : local_(local), ports_(ports) {}

  std::vector<SerialPortEntry> listPorts() override;
  // Changes of the local ports are told; a server that comes back is seen at the next look.
  bool notifyChanges(std::function<void()> onChanged) override;

 private:
  SerialPortSource& local_;
  NetworkPortBook& ports_;
};

}  // namespace lumtor::portable
