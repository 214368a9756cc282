#pragma once
// The switcher's three settings: queries, the write with its new search, the read-back, the Reset.
#include "core/app/context.h"

namespace lumtor {

class DeviceConfiguration {
 public:
  explicit DeviceConfiguration(Context& ctx) : ctx_(ctx) {}
  void btSTBAUDClick();
  void btSTVEL485Click();
  void btESCClick();
  void btnGravarClick();
  void tmConfigTimer();
  void btnRestStatusClick();
  // Run by the receive handler on every page but the communication page.
  void takeQueryReply();

 private:
  Context& ctx_;
};

}  // namespace lumtor
