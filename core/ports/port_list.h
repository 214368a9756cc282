#pragma once
// The serial port list on page 0 and its refresh.
#include "core/app/context.h"

namespace lumtor {

// Fills lbListaCOM (only when the number of entries changed) and returns the preferred index.
int ListSerialPorts(Context& ctx);

class PortList {
 public:
  explicit PortList(Context& ctx) : ctx_(ctx) {}
  void lbListaCOMClick();
  void Atualiza1Click();
  void tmLocalizaCOMTimer();

 private:
  Context& ctx_;
};

}  // namespace lumtor
