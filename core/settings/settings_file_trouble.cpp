/*
 * Routes settings-file writes and the unreadable-content warning through one shared flag, told_,
 * so whichever trouble comes first silences the other as well.
 */
#include "core/settings/settings_file_trouble.h"

#include "core/platform/advised_error.h"
#include "core/settings/ini_write_advice.h"

namespace lumtor {

void SettingsFileTrouble::write(const std::function<void()>& write) {
  try {
    write();
  } catch (const std::exception& failure) {
    if (!told_) {
      told_ = true;
      throw;
    }
    // The original exception type is dropped here; its what() text is kept.
    throw AlreadyTold(failure.what());
  }
}

void SettingsFileTrouble::warnIfNotUnderstood(const IniFile& file, Dialogs& dialogs) {
  if (told_ || file.understood()) return;
  told_ = true;
  dialogs.messageBox(ini::notUnderstoodWarning(file.fileName()), "Aviso", MessageIcon::Warning);
}

}  // namespace lumtor
