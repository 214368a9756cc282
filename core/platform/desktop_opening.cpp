/*
 * Builds a warning from a fixed wording for each kind of target and shows it directly or when the
 * desktop's opener reports a failure. The wording and the target are joined as UTF-8 and converted
 * together, since the dialogs take Windows-1252.
 */
#include "core/platform/desktop_opening.h"

namespace lumtor {

namespace {

struct Wording {
  const char* what;  // what could not be opened, before its path
  const char* todo;  // what to do instead
};

Wording wordingOf(Openable what) {
  switch (what) {
    case Openable::Folder:
      return {"Não foi possível abrir a pasta",
              "O ambiente gráfico não tem um gerenciador de arquivos que a abra (o xdg-open falhou ou não está "
              "instalado). Abra a pasta à mão no gerenciador de arquivos."};
    case Openable::File:
      return {"Não foi possível abrir o arquivo",
              "Nenhum programa abriu o arquivo (o xdg-open falhou ou não está instalado). Abra o arquivo à mão "
              "num editor de textos."};
    case Openable::Manual:
      return {"Não foi possível abrir o manual",
              "Nenhum leitor de PDF abriu o arquivo. Instale um leitor de PDF (por exemplo: sudo apt install "
              "evince) ou abra o arquivo à mão."};
    // Leaves the switch for the return below it, so that the function also ends with a wording for
    // a value outside the enumeration.
    case Openable::ManualAddress:
      break;
  }
  return {"Não foi possível abrir o endereço do manual",
          "Nenhum navegador abriu o endereço. Instale um navegador ou um leitor de PDF, ou abra o endereço à mão "
          "num navegador."};
}

}  // namespace

Bytes cannotOpenText(Openable what, const std::string& target) {
  const Wording wording = wordingOf(what);
  return utf8ToCp1252(std::string(wording.what) + ":\n" + target + "\n\n" + wording.todo);
}

void tellCannotOpen(Dialogs& dialogs, Openable what, const std::string& target) {
  dialogs.messageBox(cannotOpenText(what, target), "Aviso", MessageIcon::Warning);
}

void openOrTell(Platform& platform, Openable what, const std::string& target, const std::string& workingDir) {
  Dialogs& dialogs = platform.dialogs;
  // The failure can be reported after this function has returned, so the callback holds its own
  // copies of `what` and `target`; the dialogs are held by reference and must outlive the wait.
  platform.launcher.openWithDesktop(target, workingDir, [&dialogs, what, target] { tellCannotOpen(dialogs, what, target); });
}

}  // namespace lumtor
