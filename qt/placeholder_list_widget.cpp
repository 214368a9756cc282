/*
 * Paints a hint in the room the items leave free, after the list has drawn itself, and schedules a
 * repaint when the text changes.
 */
#include "qt/placeholder_list_widget.h"

#include <QPainter>

namespace lumtor::qt_ui {

void PlaceholderListWidget::setPlaceholderText(const QString& text) {
  if (text == placeholderText_) return;
  placeholderText_ = text;
  setAccessibleDescription(text);
  viewport()->update();
}

void PlaceholderListWidget::paintEvent(QPaintEvent* event) {
  QListWidget::paintEvent(event);
  if (placeholderText_.isEmpty()) return;
  QRect free = viewport()->rect().adjusted(4, 4, -4, -4);
  // The item's rectangle is in viewport coordinates and so follows scrolling: a last row ending at
  // y 90 starts the text at 96.
  if (count() > 0) free.setTop(visualItemRect(item(count() - 1)).bottom() + 6);
  if (free.height() <= 0) return;
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::PlaceholderText));
  const int alignment = (count() == 0 ? Qt::AlignCenter : Qt::AlignHCenter | Qt::AlignTop) | Qt::TextWordWrap;
  painter.drawText(free, alignment, placeholderText_);
}

}  // namespace lumtor::qt_ui
