/*
 * Opens the folder of session records on the desktop, or warns when there is none yet, and writes
 * the log text to a chosen file.
 */
#include "core/record/log_menu.h"

#include "core/platform/desktop_opening.h"

namespace lumtor {

void LogMenu::openRecords() {
  Platform& p = platform_;
  std::string folder = record_ ? record_->folder() : std::string();
  if (folder.empty() || !p.files.entryExists(folder)) {
    p.dialogs.messageBox("Nenhum registro da sessão gravado ainda."_cp, "Aviso", MessageIcon::Warning);
    return;
  }
  openOrTell(p, Openable::Folder, folder);
}

void LogMenu::saveLog(const Bytes& text) {
  Platform& p = platform_;
  std::optional<std::string> path = p.dialogs.saveFile({"", "Log.txt", "txt", "*.txt"});
  // Without a chosen path nothing is written.
  if (path) p.files.writeFile(*path, text);
}

}  // namespace lumtor
