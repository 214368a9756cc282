#pragma once
// A settings file that cannot be kept is told once a run: the first failed write shows its
// report, later ones (every click on a box) end as quietly as they fail.
#include <functional>

#include "core/platform/dialogs.h"
#include "core/settings/ini_file.h"

namespace lumtor {

class SettingsFileTrouble {
 public:
  // Runs a write of the settings file. Its first failure in the run goes up as it is; a later
  // one goes up as AlreadyTold, which ends the handler as the failure does, without a box.
  void write(const std::function<void()>& write);
  // A file whose content cannot be understood is left as it is, and said so once, as a warning.
  void warnIfNotUnderstood(const IniFile& file, Dialogs& dialogs);

 private:
  bool told_ = false;
};

}  // namespace lumtor
