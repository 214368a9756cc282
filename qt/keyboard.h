#pragma once
// Keyboard reach of the window: access keys and shortcut keys on buttons, the hint of a picture
// button shown when the keyboard lands on it, and a focus mark that is clearly seen.
#include <QFocusFrame>

#include "core/ui/controls.h"

class QAbstractButton;

namespace lumtor::qt_ui {

// Underlines the button's access key in its caption (the caption's letters stay as they are)
// and gives it its shortcut key; either clicks it at once, as a mouse click does.
void reachByKeyboard(QAbstractButton* button, const Button& model);

// A ring drawn around whichever control of `window` has the focus, thicker and stronger than
// the style's own mark.
class FocusMark : public QFocusFrame {
 public:
  explicit FocusMark(QWidget* window);
  static constexpr int kWidth = 2;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace lumtor::qt_ui
