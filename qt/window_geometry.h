#pragma once
// Window sizes are given as outer sizes; Qt sizes the client area. The frame of a Windows
// window with a title bar (8 pixels across, 31 down) separates the two.
#include <QSize>

class QWidget;

namespace lumtor::qt_ui {

inline constexpr QSize kWindowFrame{8, 31};

inline QSize clientSizeFor(QSize outer) { return outer - kWindowFrame; }

// Places a window of that outer size in the middle of the screen it is on (or the primary one).
void centreOnScreen(QWidget* window, QSize outer);

}  // namespace lumtor::qt_ui
