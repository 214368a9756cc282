#pragma once
// One QApplication for the whole test program, on the offscreen platform unless told otherwise.
#include <QApplication>
#include <QTest>
#include <cstdlib>

#include "qt/main_window.h"

namespace lumtor::qt_ui::doubles {

inline QApplication& guiApp() {
  static QApplication* app = [] {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The offscreen platform warns about every window it cannot size by hints; that is noise here.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
      if (message.contains(QLatin1String("propagateSizeHints"))) return;
      qt_message_output(type, context, message);
    });
    static int argc = 1;
    static char name[] = "test_gui";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *app;
}

// First base of a fixture whose members are widgets: the application exists before they do.
struct WithGuiApp {
  WithGuiApp() { guiApp(); }
};

// Shows the program's window and runs the loop until it has been drawn and has filled the pages
// it leaves for after its first picture, as a user finds it a moment after the start.
inline void showMainWindow(MainWindow& window) {
  window.show();
  const bool filled = QTest::qWaitFor(
      [&] { return window.findChild<QWidget*>(QStringLiteral("mmComunicacao")) != nullptr; }, 5000);
  if (!filled) qFatal("the window never filled its pages");
}

}  // namespace lumtor::qt_ui::doubles
