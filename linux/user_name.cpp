/*
 * Asks the system for both names afresh on each call.
 */
#include "linux/user_name.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace lumtor::linux_platform {

std::string currentUserName() {
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
  // Copied into the result, since pw_name points into buffer.
  return found->pw_name;
}

std::string hostName() {
  char name[256] = {};
  // The last byte, held back and zero, keeps a truncated name terminated.
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace lumtor::linux_platform
