/*
 * Takes boxes, lines and texts from the shared timeline layout, which counts from its own corner,
 * and paints them on the page moved by `x` and `y`.
 */
#include "portable/pdf_timeline.h"

#include "core/diagnostics/timeline_drawing.h"

namespace lumtor::portable {
namespace {

constexpr double kFontSize = 7;
constexpr double kRowHeight = 13.5;

// Text is measured in the font and size it is drawn with below; the two must change together.
TimelineMetrics pdfMetrics() {
  return {[](const std::string& text) { return textWidth(PdfFont::Regular, kFontSize, text); }, kFontSize * 1.15,
          kFontSize * 0.9, 0.75};
}

}  // namespace

double timelineHeight(const Timeline& timeline) { return timelineHeightFor(timeline, kRowHeight, pdfMetrics()); }

void drawTimeline(PdfPage& page, double x, double y, double width, const Timeline& timeline) {
  // The height is the one `timelineHeight` gives callers, so the drawing fits the room they
  // reserved.
  const TimelineDrawing drawing = timelineDrawing(timeline, width, timelineHeight(timeline), pdfMetrics());
  // Boxes go first because later marks cover earlier ones.
  for (const TimelineBox& box : drawing.boxes) {
    page.fill(x + box.left, y + box.top, box.width, box.height,
              {box.colour.red / 255.0, box.colour.green / 255.0, box.colour.blue / 255.0});
  }
  for (const TimelineLine& line : drawing.lines) page.line(x + line.x1, y + line.y1, x + line.x2, y + line.y2, 0.5);
  for (const TimelineText& text : drawing.texts) {
    page.text(x + text.left, y + text.baseline, PdfFont::Regular, kFontSize, text.text);
  }
}

}  // namespace lumtor::portable
