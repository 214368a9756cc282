#pragma once
// Finding the switcher: open the named port and try the four speeds in up to three passes.
#include <exception>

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
  // Normalises the name, resets the page and opens the port; false when it stopped with a warning.
  bool openNamedPort();
  void sendIdentify();
  void checkReply();
  void hit();
  void endOfPass();
  void automaticWrite();
  void stopAfterFailure(const std::exception_ptr& error);
  Context& ctx_;
};

}  // namespace lumtor
