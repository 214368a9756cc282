/*
 * Sorts the entries of the network ports section into parsed addresses and rejected lines, keeping
 * file order in both lists.
 */
#include "core/settings/network_ports_setting.h"

#include "core/settings/ini_file.h"

namespace lumtor {

NetworkPortsSetting loadNetworkPorts(FileSystem& files, const std::string& path) {
  IniFile file(files, path);
  NetworkPortsSetting setting;
  for (const Bytes& key : file.readKeys(kNetworkPortsSection)) {
    const Bytes value = file.readString(kNetworkPortsSection, key, {});
    if (std::optional<NetworkAddress> address = parseNetworkAddress(value)) {
      setting.ports.push_back({key, *address});
    } else {
      // Put together again from key and value, so it may differ from the line in the file.
      setting.rejected.push_back(key + "=" + value);
    }
  }
  return setting;
}

}  // namespace lumtor
