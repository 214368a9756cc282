#pragma once
// Where "Lumtor.ini" lives on Windows: beside lumtor.exe when that folder takes a file (a copy on
// a stick keeps its settings with it), else in %APPDATA%\Lumtor, made when missing.
#include "core/settings/settings_location.h"

namespace lumtor::windows_platform {

// `programFolder` ends with "\"; `roamingFolder` is %APPDATA%\Lumtor ("" when Windows names none).
SettingsPlace settingsPlace(const std::string& programFolder, const std::string& roamingFolder);

}  // namespace lumtor::windows_platform
