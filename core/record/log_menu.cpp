#include "core/record/log_menu.h"

#include "core/platform/desktop_opening.h"

namespace lumtor {

void LogMenu::AbrirRegistros1Click() {
  Platform& p = ctx_.platform;
  std::string folder = ctx_.record ? ctx_.record->folder() : std::string();
  if (folder.empty() || !p.files.entryExists(folder)) {
    p.dialogs.messageBox("Nenhum registro da sessão gravado ainda."_cp, "Aviso", MessageIcon::Warning);
    return;
  }
  openOrTell(p, Openable::Folder, folder);
}

void LogMenu::SalvarComo1Click() {
  Platform& p = ctx_.platform;
  std::optional<std::string> path = p.dialogs.saveFile({"", "Log.txt", "txt", "*.txt"});
  if (path) p.files.writeFile(*path, ctx_.form.mmLog.text());
}

}  // namespace lumtor
