#include "core/settings/program_settings.h"

#include "core/settings/ini_file.h"

namespace lumtor {

ProgramSettings loadSettings(FileSystem& files, const std::string& path) {
  // Only the start reads the settings this way: the moment to clear what a killed run left.
  files.removeInterruptedCopies(path);
  IniFile file(files, path);
  ProgramSettings settings;
  settings.autoWrite = file.readBool(kSettingsSection, kAutoWriteKey, false);
  settings.clearComDb = file.readBool(kSettingsSection, kClearComDbKey, false);
  settings.autoTest = file.readBool(kSettingsSection, kAutoTestKey, false);
  settings.record = file.readBool(kSettingsSection, kRecordKey, true);
  return settings;
}

}  // namespace lumtor
