#pragma once
// One QApplication for the whole test program, on the offscreen platform unless told otherwise.
#include <QApplication>
#include <cstdlib>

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

}  // namespace lumtor::qt_ui::doubles
