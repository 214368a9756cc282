#pragma once
// The communication page: a raw terminal on the serial line.
#include "core/app/context.h"

namespace lumtor {

class CommunicationTerminal {
 public:
  explicit CommunicationTerminal(Context& ctx) : ctx_(ctx) {}
  // Run by the receive handler while the communication page is active.
  void showReceived(const Bytes& chunk);
  // One typed character (a Windows-1252 byte); the memo never shows it.
  void mmComunicacaoKeyPress(char key);
  void PageControl1Change();
  void sbClearClick();
  void cbAddClick();
  void CheckBox1Click();

 private:
  Context& ctx_;
};

}  // namespace lumtor
