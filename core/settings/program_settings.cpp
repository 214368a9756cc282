#include "core/settings/program_settings.h"

#include "core/settings/ini_file.h"

namespace lumtor {

std::string settingsFilePath(const Context& ctx) { return ctx.platform.locations.settingsFile; }

void loadSettings(Context& ctx) {
  IniFile settings(ctx.platform.files, settingsFilePath(ctx));
  ctx.vars.AutoWrite = settings.readBool(kSettingsSection, kAutoWriteKey, false);
  ctx.vars.ClearComDb = settings.readBool(kSettingsSection, kClearComDbKey, false);
  ctx.vars.AutoTest = settings.readBool(kSettingsSection, kAutoTestKey, false);
  if (ctx.record) ctx.record->setEnabled(settings.readBool(kSettingsSection, kRecordKey, true));
}

}  // namespace lumtor
