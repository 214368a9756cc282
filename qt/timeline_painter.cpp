/*
 * Paints a timeline by having timelineDrawing compute boxes, lines and texts for the area's size,
 * then drawing these with the given painter.
 */
#include "qt/timeline_painter.h"

#include <QFontMetricsF>
#include <QPainter>

#include "core/diagnostics/timeline_drawing.h"

namespace lumtor::qt_ui {

void paintTimeline(QPainter& painter, const QRectF& area, const Timeline& timeline) {
  painter.save();
  const QFontMetricsF metrics(painter.font());
  // Text is measured in the painter's own font, so the layout matches what is drawn.
  const TimelineMetrics measure{[&metrics](const std::string& text) { return metrics.horizontalAdvance(QString::fromStdString(text)); },
                                metrics.height(), metrics.ascent(), 1.0};
  const TimelineDrawing drawing = timelineDrawing(timeline, area.width(), area.height(), measure);
  // The layout gets only a width and a height, so the origin is moved to the area's corner.
  painter.translate(area.topLeft());
  // Boxes go first so that lines and texts stay visible over them.
  for (const TimelineBox& box : drawing.boxes) {
    painter.fillRect(QRectF(box.left, box.top, box.width, box.height), QColor(box.colour.red, box.colour.green, box.colour.blue));
  }
  painter.setPen(QPen(Qt::black));
  for (const TimelineLine& line : drawing.lines) painter.drawLine(QPointF(line.x1, line.y1), QPointF(line.x2, line.y2));
  for (const TimelineText& text : drawing.texts) painter.drawText(QPointF(text.left, text.baseline), QString::fromStdString(text.text));
  painter.restore();
}

}  // namespace lumtor::qt_ui
