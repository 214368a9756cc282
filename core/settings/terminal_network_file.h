#pragma once
// The terminal network file "CSerial.ini": the port name at startup, generating and opening it.
#include <string>

#include "core/app/context.h"

namespace lumtor {

class TerminalNetworkFile {
 public:
  explicit TerminalNetworkFile(Context& ctx) : ctx_(ctx) {}
  bool installedFileExists();
  // Startup: the port name from the installed file into edPorta, normalised.
  void takePortName();
  void ToolButton4Click();
  void ToolButton3Click();

 private:
  Context& ctx_;
  // The open dialog's file name, which it keeps from one run to the next as the dialog does.
  std::string openDialogFileName_;
};

}  // namespace lumtor
