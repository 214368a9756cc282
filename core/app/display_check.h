#pragma once
// Whether the window has somewhere to go, decided from the environment before Qt is started:
// without a display Qt would abort with advice about reinstalling the program.
#include <functional>
#include <optional>
#include <string>

namespace lumtor {

// The value of an environment variable, nullopt when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// One plain sentence when no display is reachable, nullopt when the program can start.
std::optional<std::string> missingDisplay(const EnvironmentLookup& environment);

}  // namespace lumtor
