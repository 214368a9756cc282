#include "portable/pdf_timeline.h"

#include <algorithm>
#include <string>

#include "core/diagnostics/figures_text.h"

namespace lumtor::portable {
namespace {

constexpr double kFontSize = 7;
constexpr double kLegendHeight = 18;
constexpr double kAxisHeight = 18;
constexpr double kRowHeight = 13.5;
constexpr int kAxisTicks = 4;

PdfColour shown(TerminalState state) {
  const StateColour colour = stateColour(state);
  return {colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0};
}

}  // namespace

double timelineHeight(const Timeline& timeline) {
  return kLegendHeight + kRowHeight * static_cast<double>(timeline.rows.size()) + kAxisHeight;
}

void drawTimeline(PdfPage& page, double x, double y, double width, const Timeline& timeline) {
  const double labelWidth = textWidth(PdfFont::Regular, kFontSize, "00") + 6;
  // Room on the right for half of the last time under the bars.
  const double rightRoom = textWidth(PdfFont::Regular, kFontSize, "00 min 00 s") / 2;
  const double barsLeft = x + labelWidth;
  const double barsTop = y + kLegendHeight;
  const double barsWidth = width - labelWidth - rightRoom;
  const std::size_t rows = timeline.rows.size();
  if (rows == 0 || barsWidth <= 0) return;
  const double barsBottom = barsTop + kRowHeight * static_cast<double>(rows);
  const double span = static_cast<double>(std::max<std::int64_t>(timeline.toMs - timeline.fromMs, 1));
  auto xOf = [&](std::int64_t ms) { return barsLeft + barsWidth * static_cast<double>(ms - timeline.fromMs) / span; };

  double legendX = barsLeft;
  for (auto [state, label] : {std::pair{TerminalState::OnLine, "ON"}, std::pair{TerminalState::OffLine, "OFF"},
                              std::pair{TerminalState::Unknown, "desconhecido"}}) {
    page.fill(legendX, y + 4, 9, kFontSize, shown(state));
    page.text(legendX + 12, y + 4 + kFontSize - 1, PdfFont::Regular, kFontSize, label);
    legendX += 12 + textWidth(PdfFont::Regular, kFontSize, label) + 10;
  }
  for (std::size_t row = 0; row < rows; ++row) {
    const double top = barsTop + kRowHeight * static_cast<double>(row) + 1;
    const double height = kRowHeight - 2;
    page.fill(barsLeft, top, barsWidth, height, shown(TerminalState::Unknown));
    // Off line over on line, and never thinner than a line: a short drop must still show.
    for (TerminalState state : {TerminalState::OnLine, TerminalState::OffLine}) {
      for (auto [from, to] : timeline.spansOf(row, state)) {
        const double left = xOf(from);
        const double spanWidth = std::max(xOf(to) - left, state == TerminalState::OffLine ? 1.1 : 0.4);
        page.fill(left, top, spanWidth, height, shown(state));
      }
    }
    const std::string number = zeroPadded(static_cast<long long>(row), 2);
    page.text(barsLeft - 4 - textWidth(PdfFont::Regular, kFontSize, number), top + height / 2 + kFontSize / 2 - 1,
              PdfFont::Regular, kFontSize, number);
  }
  // The elapsed time under the bars.
  page.line(barsLeft, barsBottom, barsLeft + barsWidth, barsBottom, 0.5);
  for (int tick = 0; tick <= kAxisTicks; ++tick) {
    const double tickX = barsLeft + barsWidth * tick / kAxisTicks;
    page.line(tickX, barsBottom, tickX, barsBottom + 2.5, 0.5);
    const auto elapsed = static_cast<std::int64_t>((timeline.toMs - timeline.fromMs) * tick / kAxisTicks);
    const std::string text = durationText(elapsed);
    const double textLength = textWidth(PdfFont::Regular, kFontSize, text);
    const double left = std::clamp(tickX - textLength / 2, x, x + width - textLength);
    page.text(left, barsBottom + 4 + kFontSize, PdfFont::Regular, kFontSize, text);
  }
}

}  // namespace lumtor::portable
