#pragma once
// Window sizes are given as outer sizes; Qt sizes the client area. The frame of a Windows
// window with a title bar (8 pixels across, 31 down) separates the two.
#include <QRect>
#include <QSize>

class QWidget;

namespace lumtor::qt_ui {

inline constexpr QSize kWindowFrame{8, 31};

inline QSize clientSizeFor(QSize outer) { return outer - kWindowFrame; }

// The outer rectangle of a window of that size on a screen's free area: centred where it fits;
// otherwise shrunk to the area, never below `minimumOuter`, and kept with its top-left corner
// (title bar and menus) on the area when even that is too large.
QRect placeOnScreen(const QRect& area, QSize outer, QSize minimumOuter);

// Places a window of that outer size on the screen it is on (or the primary one), as above.
void centreOnScreen(QWidget* window, QSize outer);

}  // namespace lumtor::qt_ui
