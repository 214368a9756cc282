#pragma once
// Finding the switcher: open the named port and try the four speeds in up to three passes.
#include "core/app/context.h"

namespace lumtor {

class DeviceLocate {
 public:
  explicit DeviceLocate(Context& ctx) : ctx_(ctx) {}
  void btnIniciarClick();
  void btnCancelarClick();
  void btnPararClick();
  void tmLocalizaTimer();

 private:
  Context& ctx_;
};

}  // namespace lumtor
