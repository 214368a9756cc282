#include "core/settings/terminal_network_file.h"

#include "core/platform/desktop_opening.h"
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
  return platform_.files.isFile(platform_.locations.installedNetworkFile);
}

Bytes TerminalNetworkFile::installedPortName() {
  IniFile installed(platform_.files, platform_.locations.installedNetworkFile);
  return installed.readString(kLinkSection, "Porta", {});
}

std::optional<Bytes> TerminalNetworkFile::portAtStart(const std::optional<std::string>& asked) {
  if (asked) return *asked;
  if (installedFileExists()) return installedPortName();
  return std::nullopt;
}

void TerminalNetworkFile::generate(const Bytes& portName, const Bytes& baudText) {
  Dialogs& dialogs = platform_.dialogs;
  if (portName.empty() || baudText.empty()) {
    dialogs.messageBox("Os campos porta e baud devem estar preenchidos.", "Aviso", MessageIcon::Warning);
    return;
  }
  FileDialogOptions options = iniDialogOptions();
  options.fileName = platform_.locations.executableFolder + "CSerial.ini";
  std::optional<std::string> chosen = dialogs.saveFile(options);
  if (!chosen) return;

  // Written key by key: a failing write leaves the keys before it in the file.
  IniFile file(platform_.files, *chosen);
  file.writeString(kLinkSection, "Baud", baudText);  // as it reads after the dialog closed
  file.writeString(kLinkSection, "TMChar", "15");
  file.writeString(kLinkSection, "TmClear", "15");
  // The host system's reader expects the line break inside this value.
  file.writeString(kLinkSection, "TimeOut_System", "500\r\n");
  file.writeString(kTerminalSection, "NTerminais", std::to_string(kTerminalCount));
  for (int terminal = 0; terminal < kTerminalCount; ++terminal) {
    file.writeString(kTerminalSection, std::to_string(terminal), zeroPadded(terminal, 2));
  }
}

void TerminalNetworkFile::openInEditor() {
  FileDialogOptions options = iniDialogOptions();
  options.initialDir = platform_.locations.executableFolder;
  std::string path;
  if (installedFileExists()) {
    path = platform_.locations.installedNetworkFile;
  } else {
    // The last file picked is proposed again; its folder then wins over the initial folder.
    options.fileName = openDialogFileName_;
    std::optional<std::string> chosen = platform_.dialogs.openFile(options);
    if (!chosen) return;
    openDialogFileName_ = *chosen;
    path = *chosen;
  }
  // The path is one argument of its own, never part of a command line.
  const std::string& editor = platform_.locations.textEditor;
  if (editor.empty()) {
    openOrTell(platform_, Openable::File, path);
  } else if (!platform_.launcher.startDetached(editor, {path}, "")) {
    tellCannotOpen(platform_.dialogs, Openable::File, path);
  }
}

}  // namespace lumtor
