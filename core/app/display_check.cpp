#include "core/app/display_check.h"

#include <string_view>

namespace lumtor {

namespace {

bool isSet(const EnvironmentLookup& environment, const char* name) {
  std::optional<std::string> value = environment(name);
  return value && !value->empty();
}

// A platform of QT_QPA_PLATFORM ("xcb", "wayland-egl", "offscreen:fontengine=freetype", ...)
// can start when it needs no display server, or when the one it needs is named.
bool platformCanStart(std::string_view platform, const EnvironmentLookup& environment) {
  platform = platform.substr(0, platform.find(':'));
  if (platform == "xcb") return isSet(environment, "DISPLAY");
  if (platform.starts_with("wayland")) return isSet(environment, "WAYLAND_DISPLAY");
  return !platform.empty();
}

}  // namespace

std::optional<std::string> missingDisplay(const EnvironmentLookup& environment) {
  std::optional<std::string> platforms = environment("QT_QPA_PLATFORM");
  if (platforms && !platforms->empty()) {
    // Qt tries a list "wayland;xcb" in order.
    std::string_view rest = *platforms;
    while (!rest.empty()) {
      std::size_t end = rest.find(';');
      if (platformCanStart(rest.substr(0, end), environment)) return std::nullopt;
      rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
  } else if (isSet(environment, "DISPLAY") || isSet(environment, "WAYLAND_DISPLAY")) {
    return std::nullopt;
  }
  return "Lumtor needs a graphical display and none was found (DISPLAY and WAYLAND_DISPLAY are not set); "
         "on a machine without one, start it as xvfb-run -a lumtor.";
}

}  // namespace lumtor
