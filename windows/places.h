#pragma once
// Where the program's files are on Windows: its own folder, the user's roaming and local
// application data, the host system's installed configuration file. Paths in UTF-8.
#include <string>

namespace lumtor::windows_platform {

// The running program's folder, ending with "\".
std::string programFolder();
// %APPDATA%\Lumtor (the settings' fall-back), "" when Windows names no such folder.
std::string roamingSettingsFolder();
// %LOCALAPPDATA%\Lumtor: the session records.
std::string sessionRecordFolder();
// The host system's installed "CSerial.ini".
inline constexpr const char* kInstalledNetworkFile = "C:\\Ostrane\\CSerial.ini";
// The computer's and the user's names, for the installation report.
std::string computerName();
std::string userName();

}  // namespace lumtor::windows_platform
