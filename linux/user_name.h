#pragma once
// The name of the user running the program, as the system's user database knows it.
#include <string>

namespace lumtor::linux_platform {

// "" when the database has no entry for this user.
std::string currentUserName();

}  // namespace lumtor::linux_platform
