#pragma once
// The network serial ports a technician declares in Lumtor.ini, each once under the COM name
// the program shall know it by:
//   [PortasRede]
//   COM20=rfc2217://cabine-3:2001
// Older copies of the program pass over the section; nothing here ever writes it.
#include <string>
#include <vector>

#include "core/network/network_address.h"
#include "core/platform/file_system.h"
#include "core/text/bytes.h"

namespace lumtor {

inline constexpr const char* kNetworkPortsSection = "PortasRede";

struct DeclaredNetworkPort {
  Bytes name;  // the key: the port's COM name
  NetworkAddress address;
};

struct NetworkPortsSetting {
  std::vector<DeclaredNetworkPort> ports;  // in file order
  std::vector<Bytes> rejected;             // "key=value" of each line whose value is no address
};

NetworkPortsSetting loadNetworkPorts(FileSystem& files, const std::string& path);

}  // namespace lumtor
