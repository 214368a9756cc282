#pragma once
// The name of the user running the program, as the system's user database knows it.
#include <string>

namespace lumtor::linux_platform {

// "" when the database has no entry for this user.
std::string currentUserName();
// The computer's name on the network; "" when the system gives none.
std::string hostName();

}  // namespace lumtor::linux_platform
