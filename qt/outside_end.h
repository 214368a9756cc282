#pragma once
// The window program's end when it is asked from outside instead of by closing the window: the
// platform's end request (a signal, on Linux linux/end_request_watch.h, handed to endNow()) or the
// loss of the display. Either runs `closeRules` once, as closing the window does, without any box
// (what would have gone into one goes to standard error): nobody may be there to answer it. The
// end request's watcher then leaves Qt's loop; a lost display ends the program where Qt ends it,
// once the close rules are done.
#include <functional>

#include "qt/qt_dialogs.h"

namespace lumtor::qt_ui {

class OutsideEnd {
 public:
  OutsideEnd(QtDialogs& dialogs, std::function<void()> closeRules);
  OutsideEnd(const OutsideEnd&) = delete;
  OutsideEnd& operator=(const OutsideEnd&) = delete;
  ~OutsideEnd();

  // Runs the close rules, the first time only.
  void endNow();

 private:
  QtDialogs& dialogs_;
  std::function<void()> closeRules_;
  bool ended_ = false;
};

}  // namespace lumtor::qt_ui
