#include "core/record/log_menu.h"

namespace lumtor {

void LogMenu::AbrirRegistros1Click() {
  Platform& p = ctx_.platform;
  std::string folder = ctx_.record ? ctx_.record->folder() : std::string();
  if (folder.empty() || !p.files.entryExists(folder)) {
    p.dialogs.messageBox("Nenhum registro da sessão gravado ainda."_cp, "Aviso", MessageIcon::Warning);
    return;
  }
  if (!p.launcher.openWithDesktop(folder, "")) {
    p.dialogs.messageBox("Não foi possível abrir a pasta "_cp + utf8ToCp1252(folder), "Aviso", MessageIcon::Warning);
  }
}

void LogMenu::SalvarComo1Click() {
  Platform& p = ctx_.platform;
  std::optional<std::string> path = p.dialogs.saveFile({"", "Log.txt", "txt", "*.txt"});
  if (path) p.files.writeFile(*path, ctx_.form.mmLog.text());
}

}  // namespace lumtor
