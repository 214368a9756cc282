#pragma once
// The picture window fmImagem: the switcher's picture stretched over the whole client area,
// following every resize without keeping its proportions. Made for one showing.
#include "win32/modal_window.h"

namespace lumtor::win32_ui {

class PictureWindow : public ModalWindow {
 public:
  static constexpr int kOuterWidth = 573;
  static constexpr int kOuterHeight = 498;
  explicit PictureWindow(HWND owner);
  ~PictureWindow() override;

 protected:
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void paint();
  SIZE size_{};  // before the picture: loading it sets the size
  HBITMAP picture_ = nullptr;
};

// The switcher's picture that the program carries (a JPEG resource), decoded through WIC;
// throws when it cannot be.
HBITMAP loadSwitcherPicture(SIZE& size);

}  // namespace lumtor::win32_ui
