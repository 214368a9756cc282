// The floor of the start benchmark: a bare Qt window (QMainWindow with a QLabel) of Lumtor's size.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Bare Qt window"));
  window.setCentralWidget(new QLabel(QStringLiteral("Bare Qt window"), &window));
  window.resize(677, 533);
  window.show();
  return QApplication::exec();
}
