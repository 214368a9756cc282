#include "qt/window_geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace lumtor::qt_ui {

namespace {

// The start of a span of `length` centred on [start, start + room), kept inside it where it fits
// and at its start where it does not.
int centredStart(int start, int room, int length) {
  int centred = start + (room - length) / 2;
  return std::max(start, std::min(centred, start + room - length));
}

}  // namespace

QRect placeOnScreen(const QRect& area, QSize outer, QSize minimumOuter) {
  QSize size = outer.boundedTo(area.size()).expandedTo(minimumOuter);
  return QRect(QPoint(centredStart(area.x(), area.width(), size.width()),
                      centredStart(area.y(), area.height(), size.height())),
               size);
}

void centreOnScreen(QWidget* window, QSize outer) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QSize minimumOuter = window->minimumSizeHint().expandedTo(window->minimumSize()) + kWindowFrame;
  QRect placed = placeOnScreen(screen->availableGeometry(), outer, minimumOuter);
  window->resize(clientSizeFor(placed.size()));
  window->move(placed.topLeft());
}

}  // namespace lumtor::qt_ui
