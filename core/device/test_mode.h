#pragma once
// Test mode: poll terminals 00 to 10, show them in the monitor grid, echo their keys.
#include "core/app/context.h"

namespace lumtor {

class TestMode {
 public:
  explicit TestMode(Context& ctx) : ctx_(ctx) {}
  void btnIniciaModoTesteClick();
  void btnPararModoTesteClick();
  void tmProgramaTimer();
  void sgMonitorClick();

 private:
  Context& ctx_;
};

}  // namespace lumtor
