#include <cstdlib>

#include "linux/session_files_on_disk.h"

namespace lumtor::linux_platform {

std::string sessionRecordFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && *state == '/') return std::string(state) + "/Lumtor";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/state/Lumtor";
  return {};
}

}  // namespace lumtor::linux_platform
