#pragma once
// The report's timeline drawn as shapes on a PDF page, as the window draws it: a legend, a bar
// per terminal (grey unknown, green on line, red off line, a short drop never thinner than a
// line), the terminals' numbers and the elapsed time under the bars.
#include "core/diagnostics/timeline.h"
#include "portable/pdf_document.h"

namespace lumtor::portable {

// The height in points the timeline takes.
double timelineHeight(const Timeline& timeline);
// Draws it with its top-left corner at (`x`, `y`), `width` points wide.
void drawTimeline(PdfPage& page, double x, double y, double width, const Timeline& timeline);

}  // namespace lumtor::portable
