#pragma once
// The tool buttons that start something outside the main window.
#include "core/platform/platform.h"

namespace lumtor {

class ToolActions {
 public:
  explicit ToolActions(Platform& platform) : platform_(platform) {}
  void openProgramFolder();
  // The USB serial adapters by name when one is plugged in, else every device.
  void openDeviceView();
  void showSwitcherPicture();
  // The first Lumtor.pdf in the program's folder or its subfolders, else the maker's address.
  void openManual();

 private:
  Platform& platform_;
};

}  // namespace lumtor
