/*
 * Finds the program's folder through Qt and, from it and two environment variables, the settings
 * file.
 */
#include "app/program_place.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdlib>

#include "linux/posix_folder_access.h"

namespace lumtor {

std::optional<std::string> environmentVariable(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to nothing gives an empty string, which callers can tell from an unset one.
  return value ? std::optional<std::string>(value) : std::nullopt;
}

std::string programFolder() { return QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString() + "/"; }

SettingsPlace programSettingsPlace() {
  linux_platform::PosixFolderAccess folders;
  return locateSettingsFile({programFolder(), environmentVariable("XDG_CONFIG_HOME"), environmentVariable("HOME")},
                            folders);
}

}  // namespace lumtor
