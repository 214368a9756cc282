/*
 * Asks Windows for folders and names and hands them on in UTF-8. A refusal gives an empty string,
 * which callers must expect; no folder is created or checked here.
 */
#include "windows/places.h"

#include <windows.h>

#include <vector>

#include "windows/wide_text.h"

namespace lumtor::windows_platform {

namespace {

std::string environmentFolder(const wchar_t* name) {
  // The first call returns the size with the NUL, the second the length without it, so the resize
  // drops the NUL: "C:\Data" gives 8, then 7.
  DWORD length = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (length == 0) return {};
  std::wstring value(length, L'\0');
  value.resize(::GetEnvironmentVariableW(name, value.data(), length));
  return value.empty() ? std::string() : narrowed(value) + "\\Lumtor";
}

}  // namespace

std::string programFolder() {
  std::vector<wchar_t> path(MAX_PATH);
  while (true) {
    DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A cut path returns the full buffer size, so only a smaller length is complete. Otherwise the
    // buffer doubles: 260, 520, 1040.
    if (length < path.size()) {
      std::wstring full(path.data(), length);
      return narrowed(full.substr(0, full.find_last_of(L"\\/") + 1));
    }
    path.resize(path.size() * 2);
  }
}

std::string roamingSettingsFolder() { return environmentFolder(L"APPDATA"); }

std::string sessionRecordFolder() { return environmentFolder(L"LOCALAPPDATA"); }

std::string computerName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
  return ::GetComputerNameW(name, &length) ? narrowed(std::wstring(name, length)) : std::string();
}

std::string userName() {
  wchar_t name[257];
  DWORD length = 257;
  // The length counts the ending NUL.
  return ::GetUserNameW(name, &length) && length > 0 ? narrowed(std::wstring(name, length - 1)) : std::string();
}

}  // namespace lumtor::windows_platform
