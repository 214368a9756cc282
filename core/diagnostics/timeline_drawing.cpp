/*
 * Computes the timeline picture as boxes, lines and texts from the painter's metrics. The height
 * is split into a band for the legend, the rows of bars and a band for the axis; the width into
 * the number labels, the bars and room for the last time. xOf maps the timeline's clock onto the
 * bars. Later boxes cover earlier ones, so the order in which they are added matters.
 */
#include "core/diagnostics/timeline_drawing.h"

#include <algorithm>
#include <utility>

#include "core/diagnostics/figures_text.h"

namespace lumtor {
namespace {

constexpr int kAxisTicks = 4;

// The legend's and the axis's own lines, with a little room around the text.
double bandHeight(const TimelineMetrics& metrics) { return metrics.textHeight * 1.45; }

}  // namespace

double timelineHeightFor(const Timeline& timeline, double rowHeight, const TimelineMetrics& metrics) {
  // The reverse of the split in timelineDrawing: at text height 13 a band is 18.85, so 11 rows of
  // 16 need 213.7.
  return 2 * bandHeight(metrics) + rowHeight * static_cast<double>(timeline.rows.size());
}

TimelineDrawing timelineDrawing(const Timeline& timeline, double width, double height, const TimelineMetrics& metrics) {
  TimelineDrawing drawing;
  const double unit = metrics.textHeight / 13;  // the gaps grow with the font
  const double labelWidth = metrics.textWidth("00") + 8 * unit;
  // Room on the right for half of the last time under the bars.
  const double rightRoom = metrics.textWidth("00 min 00 s") / 2;
  const double band = bandHeight(metrics);
  const double barsLeft = labelWidth;
  const double barsTop = band;
  const double barsWidth = width - labelWidth - rightRoom;
  const double barsHeight = height - 2 * band;
  const std::size_t rows = timeline.rows.size();
  // Leaves with an empty drawing before rowHeight divides by the number of rows.
  if (rows == 0 || barsWidth <= 0 || barsHeight <= 0) return drawing;
  const double rowHeight = barsHeight / static_cast<double>(rows);
  const double barsBottom = barsTop + barsHeight;
  // At least 1 ms, so that xOf does not divide by zero when fromMs equals toMs.
  const double span = static_cast<double>(std::max<std::int64_t>(timeline.toMs - timeline.fromMs, 1));
  auto xOf = [&](std::int64_t ms) { return barsLeft + barsWidth * static_cast<double>(ms - timeline.fromMs) / span; };

  double legendX = barsLeft;
  for (auto [state, label] : {std::pair{TerminalState::OnLine, "ON"}, std::pair{TerminalState::OffLine, "OFF"},
                              std::pair{TerminalState::Unknown, "desconhecido"}}) {
    drawing.boxes.push_back({legendX, 3 * unit, 12 * unit, metrics.textHeight - 4 * unit, stateColour(state)});
    drawing.texts.push_back({legendX + 16 * unit, metrics.ascent, label});
    legendX += 30 * unit + metrics.textWidth(label);
  }
  for (std::size_t row = 0; row < rows; ++row) {
    const double top = barsTop + rowHeight * static_cast<double>(row);
    // The gap above and below is at most a quarter of the row, so the bar keeps at least half of
    // it: at unit 1 a row of 16 has a bar of 14, a row of 2 a bar of 1.
    const double barTop = top + std::min(unit, rowHeight / 4);
    const double barHeight = std::max(rowHeight - 2 * (barTop - top), metrics.hairline);
    // Grey fills the whole row first, so unknown spans need no boxes of their own.
    drawing.boxes.push_back({barsLeft, barTop, barsWidth, barHeight, stateColour(TerminalState::Unknown)});
    // Off line over on line, and never thinner than a hairline: a short drop must still show.
    for (TerminalState state : {TerminalState::OnLine, TerminalState::OffLine}) {
      // At hairline 1, a drop of 1 s in 10 hours on bars 600 wide would come out 0.017 wide; it is
      // drawn 1.5 wide.
      const double thinnest = metrics.hairline * (state == TerminalState::OffLine ? 1.5 : 0.5);
      for (auto [from, to] : timeline.spansOf(row, state)) {
        const double left = xOf(from);
        drawing.boxes.push_back({left, barTop, std::max(xOf(to) - left, thinnest), barHeight, stateColour(state)});
      }
    }
    const std::string number = zeroPadded(static_cast<long long>(row), 2);
    drawing.texts.push_back({barsLeft - 4 * unit - metrics.textWidth(number),
                             top + (rowHeight - metrics.textHeight) / 2 + metrics.ascent, number});
  }
  // The elapsed time under the bars.
  drawing.lines.push_back({barsLeft, barsBottom, barsLeft + barsWidth, barsBottom});
  for (int tick = 0; tick <= kAxisTicks; ++tick) {
    const double tickX = barsLeft + barsWidth * tick / kAxisTicks;
    drawing.lines.push_back({tickX, barsBottom, tickX, barsBottom + 3 * unit});
    // Taken from the real duration and not from span, so an empty timeline has 0 at each tick. Ten
    // minutes put 150000 ms at tick 1.
    const auto elapsed = static_cast<std::int64_t>((timeline.toMs - timeline.fromMs) * tick / kAxisTicks);
    const std::string text = durationText(elapsed);
    const double textWidth = metrics.textWidth(text);
    // Centred on its tick, but pulled inwards where it would pass the picture's edge.
    drawing.texts.push_back({std::clamp(tickX - textWidth / 2, 0.0, width - textWidth), barsBottom + 4 * unit + metrics.ascent, text});
  }
  return drawing;
}

}  // namespace lumtor
