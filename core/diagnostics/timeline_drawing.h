#pragma once
// The timeline picture as shapes, laid out once for every painter (the window on either system,
// the PDF report): a legend above, one bar per terminal (grey while unknown, green while on line,
// red while off line, a short drop never thinner than a hairline), the terminals' numbers beside
// the bars and the elapsed time under them. Coordinates count from the picture's top left corner.
#include <functional>
#include <string>
#include <vector>

#include "core/diagnostics/timeline.h"

namespace lumtor {

// What the painter's font and device tell the layout.
struct TimelineMetrics {
  std::function<double(const std::string&)> textWidth;  // of ASCII text
  double textHeight = 0;  // one line of text
  double ascent = 0;      // from a line's top to its baseline
  double hairline = 1;    // the thinnest span that still shows
};

struct TimelineBox {
  double left, top, width, height;
  StateColour colour;
};
struct TimelineText {
  double left, baseline;
  std::string text;
};
struct TimelineLine {
  double x1, y1, x2, y2;
};

// Drawn in this order: boxes, then lines and texts in black.
struct TimelineDrawing {
  std::vector<TimelineBox> boxes;
  std::vector<TimelineLine> lines;
  std::vector<TimelineText> texts;
};

TimelineDrawing timelineDrawing(const Timeline& timeline, double width, double height, const TimelineMetrics& metrics);
// The height that gives each terminal's bar `rowHeight`.
double timelineHeightFor(const Timeline& timeline, double rowHeight, const TimelineMetrics& metrics);

}  // namespace lumtor
