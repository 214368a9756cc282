#include "qt/outside_end.h"

#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace lumtor::qt_ui {
namespace {

// Qt ends the program itself when its display goes: the X11 platform warns that the connection
// broke and calls exit(1), the Wayland one reports a fatal message. Neither returns to the loop,
// so the end is hooked at the message, while everything still stands, and at exit for any other
// way out that does not come back.
OutsideEnd* watching = nullptr;
QtMessageHandler earlierHandler = nullptr;

void atExit() {
  if (watching) watching->endNow();
}

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (earlierHandler) {
    earlierHandler(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(message));
  }
  const bool displayLost = message.contains(QLatin1String("connection broke"));
  if ((type == QtFatalMsg || displayLost) && watching) watching->endNow();
}

}  // namespace

OutsideEnd::OutsideEnd(QtDialogs& dialogs, std::function<void()> closeRules)
    : dialogs_(dialogs), closeRules_(std::move(closeRules)) {
  static const bool hooked = [] {
    std::atexit(atExit);
    earlierHandler = qInstallMessageHandler(onMessage);
    return true;
  }();
  (void)hooked;
  watching = this;
}

OutsideEnd::~OutsideEnd() { watching = nullptr; }

void OutsideEnd::endNow() {
  if (ended_) return;
  ended_ = true;
  dialogs_.stopShowingBoxes();
  closeRules_();
}

}  // namespace lumtor::qt_ui
