#include "linux/port_probe.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "linux/port_holders.h"
#include "linux/user_name.h"

namespace lumtor::linux_platform {

std::string localPortProblem(const std::string& devicePath) {
  if (::access(devicePath.c_str(), R_OK | W_OK) != 0) {
    if (errno == EACCES || errno == EPERM) return "no permission for " + currentUserName();
    return "cannot be opened: " + std::generic_category().message(errno);
  }
  const std::vector<PortHolder> holders = findPortHolders(devicePath, HolderRoots{});
  if (holders.empty()) return {};
  const PortHolder& holder = holders.front();
  return "in use by " + (holder.program.empty() ? std::string("process") : holder.program) + " (pid " +
         std::to_string(holder.pid) + ")";
}

}  // namespace lumtor::linux_platform
