#pragma once
// The timeline picture: one bar per terminal, green while on line, red while off line, grey while
// unknown, with the elapsed time under it. Drawn the same in the window, the report and the manual.
#include <QRectF>

#include "core/diagnostics/timeline.h"

class QPainter;

namespace lumtor::qt_ui {

void paintTimeline(QPainter& painter, const QRectF& area, const Timeline& timeline);

}  // namespace lumtor::qt_ui
