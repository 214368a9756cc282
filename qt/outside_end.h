#pragma once
// The window program's end when it is asked from outside instead of by closing the window: one of
// the end signals (linux/end_request_watch.h) or the loss of the display. Either runs `closeRules`
// once, as closing the window does, without any box (what would have gone into one goes to
// standard error): nobody may be there to answer it. A signal then leaves Qt's loop; a lost
// display ends the program where Qt ends it, once the close rules are done.
#include <functional>

#include "linux/end_request_watch.h"
#include "qt/qt_dialogs.h"

namespace lumtor::qt_ui {

class OutsideEnd {
 public:
  OutsideEnd(EventLoop& loop, QtDialogs& dialogs, std::function<void()> closeRules);
  OutsideEnd(const OutsideEnd&) = delete;
  OutsideEnd& operator=(const OutsideEnd&) = delete;
  ~OutsideEnd();

  // The program's exit status for the status Qt's loop ended with.
  int exitStatus(int loopStatus) const { return signals_.exitStatus(loopStatus); }

  // Runs the close rules, the first time only.
  void endNow();

 private:
  QtDialogs& dialogs_;
  std::function<void()> closeRules_;
  bool ended_ = false;
  linux_platform::EndRequestWatch signals_;
};

}  // namespace lumtor::qt_ui
