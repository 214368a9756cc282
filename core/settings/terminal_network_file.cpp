#include "core/settings/terminal_network_file.h"

#include "core/platform/desktop_opening.h"
#include "core/serial/link.h"
#include "core/settings/ini_file.h"

namespace lumtor {

namespace {
constexpr const char* kLinkSection = "Configuracao";
constexpr const char* kTerminalSection = "ListaTerminal";
constexpr int kTerminalCount = 5;

FileDialogOptions iniDialogOptions() {
  FileDialogOptions options;
  options.defaultExtension = "ini";
  options.filter = "*.ini";
  return options;
}
}  // namespace

bool TerminalNetworkFile::installedFileExists() {
  return ctx_.platform.files.isFile(ctx_.platform.locations.installedNetworkFile);
}

void TerminalNetworkFile::takePortName() {
  IniFile installed(ctx_.platform.files, ctx_.platform.locations.installedNetworkFile);
  Edit& edPorta = ctx_.form.edPorta;
  edPorta.setText(installed.readString(kLinkSection, "Porta", {}));
  normalisePortName(edPorta);
}

void TerminalNetworkFile::ToolButton4Click() {
  MainForm& f = ctx_.form;
  Dialogs& dialogs = ctx_.platform.dialogs;
  if (f.edPorta.text().empty() || f.cbSTBAUD.text().empty()) {
    dialogs.messageBox("Os campos porta e baud devem estar preenchidos.", "Aviso", MessageIcon::Warning);
    return;
  }
  FileDialogOptions options = iniDialogOptions();
  options.fileName = ctx_.platform.locations.executableFolder + "CSerial.ini";
  std::optional<std::string> chosen = dialogs.saveFile(options);
  if (!chosen) return;

  // Written key by key: a failing write leaves the keys before it in the file.
  IniFile file(ctx_.platform.files, *chosen);
  file.writeString(kLinkSection, "Baud", f.cbSTBAUD.text());  // as it reads after the dialog closed
  file.writeString(kLinkSection, "TMChar", "15");
  file.writeString(kLinkSection, "TmClear", "15");
  // The host system's reader expects the line break inside this value.
  file.writeString(kLinkSection, "TimeOut_System", "500\r\n");
  file.writeString(kTerminalSection, "NTerminais", std::to_string(kTerminalCount));
  for (int terminal = 0; terminal < kTerminalCount; ++terminal) {
    file.writeString(kTerminalSection, std::to_string(terminal), zeroPadded(terminal, 2));
  }
}

void TerminalNetworkFile::ToolButton3Click() {
  FileDialogOptions options = iniDialogOptions();
  options.initialDir = ctx_.platform.locations.executableFolder;
  std::string path;
  if (installedFileExists()) {
    path = ctx_.platform.locations.installedNetworkFile;
  } else {
    // The last file picked is proposed again; its folder then wins over the initial folder.
    options.fileName = openDialogFileName_;
    std::optional<std::string> chosen = ctx_.platform.dialogs.openFile(options);
    if (!chosen) return;
    openDialogFileName_ = *chosen;
    path = *chosen;
  }
  // The path is one argument of its own, never part of a command line.
  const std::string& editor = ctx_.platform.locations.textEditor;
  if (editor.empty()) {
    openOrTell(ctx_.platform, Openable::File, path);
  } else if (!ctx_.platform.launcher.startDetached(editor, {path}, "")) {
    tellCannotOpen(ctx_.platform.dialogs, Openable::File, path);
  }
}

}  // namespace lumtor
