#pragma once
// The terminal network file "CSerial.ini": the port name at startup, generating and opening it.
#include <optional>
#include <string>

#include "core/platform/platform.h"
#include "core/text/bytes.h"

namespace lumtor {

class TerminalNetworkFile {
 public:
  explicit TerminalNetworkFile(Platform& platform) : platform_(platform) {}
  bool installedFileExists();
  // The port named by the installed file, as written there.
  Bytes installedPortName();
  // The port shown at start: the one asked for by name, else the installed file's; none leaves
  // the choice to the port list.
  std::optional<Bytes> portAtStart(const std::optional<std::string>& asked);
  // Proposes "CSerial.ini" beside the program and writes the link and terminal list to the file
  // chosen; both fields must be filled.
  void generate(const Bytes& portName, const Bytes& baudText);
  // The installed file, else one the user picks, in the text editor.
  void openInEditor();

 private:
  Platform& platform_;
  // The open dialog's file name, which it keeps from one run to the next as the dialog does.
  std::string openDialogFileName_;
};

}  // namespace lumtor
