/*
 * Picks the path of the settings file and tells, in words for the user, when settings cannot be
 * kept there. settingsPlace tries the program's folder with a real write and falls back to the
 * roaming folder; fileIn then makes the last check on the name itself. Each outcome carries a
 * path, and an empty problem means that no hindrance was found.
 */
#include "windows/settings_place.h"

#include <windows.h>

#include "windows/wide_text.h"

namespace lumtor::windows_platform {

namespace {

const char* const kFileName = "Lumtor.ini";

bool isFolder(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(widened(path).c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit too, so without the first test a
  // missing path would pass for a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Whether a file can be made in the folder: the one sure test on Windows, whose rights and
// virtualised folders the attributes do not tell.
bool takesFiles(const std::string& folder) {
  const std::wstring probe = widened(folder + ".lumtor-write-test");
  HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(file);
  return true;
}

std::string cannotKeep(const std::string& reason) {
  return "As configurações não serão gravadas: " + reason + "; o programa usa os valores padrão.";
}

SettingsPlace fileIn(const std::string& folder) {
  SettingsPlace place{folder + kFileName, ""};
  if (isFolder(place.file)) place.problem = cannotKeep(place.file + " é uma pasta");
  return place;
}

}  // namespace

SettingsPlace settingsPlace(const std::string& programFolder, const std::string& roamingFolder) {
  if (takesFiles(programFolder)) return fileIn(programFolder);
  if (roamingFolder.empty()) {
    return {programFolder + kFileName, cannotKeep("a pasta " + programFolder + " não permite gravação e o Windows não indica APPDATA")};
  }
  const std::string folder = roamingFolder + "\\";
  // CreateDirectoryW makes one level only, so the parent of roamingFolder must already exist.
  if (!isFolder(roamingFolder) && !::CreateDirectoryW(widened(roamingFolder).c_str(), nullptr)) {
    return {folder + kFileName, cannotKeep("a pasta " + roamingFolder + " não pode ser criada")};
  }
  if (!takesFiles(folder)) return {folder + kFileName, cannotKeep("a pasta " + roamingFolder + " não permite gravação")};
  return fileIn(folder);
}

}  // namespace lumtor::windows_platform
