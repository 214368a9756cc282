#pragma once
// A chart of the terminals' states over time; the view draws it, tests read it.
#include "core/diagnostics/timeline.h"
#include "core/ui/controls.h"

namespace lumtor {

class TimelineChart : public Control {
 public:
  using Control::Control;
  const Timeline& timeline() const { return timeline_; }
  void setTimeline(Timeline timeline);

 private:
  Timeline timeline_;
};

}  // namespace lumtor
