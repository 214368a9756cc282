#pragma once
// Test texts and clear commands to the selected terminal, and the fill they carry.
#include "core/app/context.h"

namespace lumtor {

class TestMessages {
 public:
  explicit TestMessages(Context& ctx) : ctx_(ctx) {}
  void edTMChange();  // also builds FillChars at startup
  void edMsgChange();
  void btnMsgClick();
  void btnLimpaClick();

 private:
  Context& ctx_;
};

}  // namespace lumtor
