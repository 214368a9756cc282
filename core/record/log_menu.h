#pragma once
// The log memo's pop-up menu: the session records' folder, and the log saved to a file.
#include "core/app/context.h"

namespace lumtor {

class LogMenu {
 public:
  explicit LogMenu(Context& ctx) : ctx_(ctx) {}
  // Opens the record folder with the desktop's opener; says so when there is none yet.
  void AbrirRegistros1Click();
  // Saves what the log memo shows, byte for byte, where the user chooses.
  void SalvarComo1Click();

 private:
  Context& ctx_;
};

}  // namespace lumtor
