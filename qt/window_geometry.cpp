#include "qt/window_geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace lumtor::qt_ui {

void centreOnScreen(QWidget* window, QSize outer) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect area = screen->availableGeometry();
  window->move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
}

}  // namespace lumtor::qt_ui
