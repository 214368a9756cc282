#pragma once
// Whether a serial device of this machine can be opened now, found out without opening it (an
// open raises the modem lines, which a switcher's line must not see): the user's rights, then
// whoever holds it.
#include <string>

namespace lumtor::linux_platform {

// Why `devicePath` cannot be opened now, in one sentence; "" when nothing keeps it.
std::string localPortProblem(const std::string& devicePath);

}  // namespace lumtor::linux_platform
