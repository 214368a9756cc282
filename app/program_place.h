#pragma once
// Where the running program and its settings file are, as the window and the command line find
// them. Needs Qt's application object.
#include <optional>
#include <string>

#include "core/settings/settings_location.h"

namespace lumtor {

// An environment variable's value; nothing when it is not set.
std::optional<std::string> environmentVariable(const char* name);
// The running program's folder, ending with "/".
std::string programFolder();
// Lumtor.ini beside the program when that folder keeps it, else under the user's configuration.
SettingsPlace programSettingsPlace();

}  // namespace lumtor
