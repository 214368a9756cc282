#pragma once
// The tool buttons that start something outside the main window.
#include <memory>

#include "core/app/context.h"

namespace lumtor {

class SettingsDialog;

class ToolActions {
 public:
  explicit ToolActions(Context& ctx) : ctx_(ctx) {}
  void ToolButton1Click();
  void ToolButton2Click();
  void ToolButton6Click();
  void ToolButton7Click();
  void ManualClick();

 private:
  Context& ctx_;
};

}  // namespace lumtor
