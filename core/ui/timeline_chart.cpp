/*
 * Keeps the chart's timeline and notifies observers only of real changes.
 */
#include "core/ui/timeline_chart.h"

namespace lumtor {

void TimelineChart::setTimeline(Timeline timeline) {
  if (timeline == timeline_) return;
  timeline_ = std::move(timeline);
  changed.notify();
}

}  // namespace lumtor
