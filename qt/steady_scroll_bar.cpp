#include "qt/steady_scroll_bar.h"

#include <QStyleOptionSlider>

namespace lumtor::qt_ui {

SteadyScrollBar::Batch::Batch(SteadyScrollBar* bar) : bar_(bar) { ++bar_->batches_; }

SteadyScrollBar::Batch::~Batch() {
  if (--bar_->batches_ > 0 || !bar_->changedInBatch_) return;
  bar_->changedInBatch_ = false;
  bar_->repaintIfChanged();
}

SteadyScrollBar::SteadyScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

SteadyScrollBar::Look SteadyScrollBar::look() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  Look now;
  now.handle = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
  // Whether the window is active shows only through its palette, and Qt repaints the widgets of
  // a window whose palette differs between the two at each change.
  now.state = option.state & ~QStyle::State_Active;
  now.noRange = option.minimum == option.maximum;
  now.atMinimum = option.sliderPosition == option.minimum;
  now.atMaximum = option.sliderPosition == option.maximum;
  return now;
}

void SteadyScrollBar::sliderChange(SliderChange change) {
  if (change == SliderOrientationChange) {
    QScrollBar::sliderChange(change);
  } else if (batches_ > 0) {
    changedInBatch_ = true;
  } else {
    repaintIfChanged();
  }
}

void SteadyScrollBar::repaintIfChanged() {
  // The picture on screen is the last one painted; a resize or a style change repaints by itself.
  if (look() != painted_) update();
}

void SteadyScrollBar::paintEvent(QPaintEvent* event) {
  painted_ = look();
  QScrollBar::paintEvent(event);
}

}  // namespace lumtor::qt_ui
