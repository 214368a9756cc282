#include "linux/com_names.h"

namespace lumtor::linux_platform {

std::string winePrefix() { return {}; }
std::vector<ComAssignment> assignComNames(const std::string&, const DeviceRoots&) { return {}; }
std::string resolveComName(const std::string&, const std::string&, const DeviceRoots&) { return {}; }

}  // namespace lumtor::linux_platform
