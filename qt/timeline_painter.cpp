#include "qt/timeline_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

#include "core/diagnostics/figures_text.h"
#include "core/text/bytes.h"

namespace lumtor::qt_ui {
namespace {

constexpr int kAxisTicks = 4;

QColor shown(TerminalState state) {
  const StateColour colour = stateColour(state);
  return {colour.red, colour.green, colour.blue};
}

}  // namespace

void paintTimeline(QPainter& painter, const QRectF& area, const Timeline& timeline) {
  painter.save();
  const QFontMetricsF metrics(painter.font());
  const qreal labelWidth = metrics.horizontalAdvance(QStringLiteral("00")) + 8;
  const qreal axisHeight = metrics.height() + 6;
  const qreal legendHeight = metrics.height() + 6;
  // Room on the right for half of the last time under the bars.
  const qreal rightRoom = metrics.horizontalAdvance(QStringLiteral("00 min 00 s")) / 2;
  const QRectF bars(area.left() + labelWidth, area.top() + legendHeight, area.width() - labelWidth - rightRoom,
                    area.height() - axisHeight - legendHeight);
  const std::size_t rows = timeline.rows.size();
  if (rows == 0 || bars.width() <= 0 || bars.height() <= 0) {
    painter.restore();
    return;
  }
  const qreal rowHeight = bars.height() / static_cast<qreal>(rows);
  const double span = static_cast<double>(std::max<std::int64_t>(timeline.toMs - timeline.fromMs, 1));
  auto xOf = [&](std::int64_t ms) { return bars.left() + bars.width() * static_cast<double>(ms - timeline.fromMs) / span; };

  // The legend above the bars.
  qreal x = bars.left();
  for (auto [state, text] : {std::pair{TerminalState::OnLine, "ON"}, std::pair{TerminalState::OffLine, "OFF"},
                             std::pair{TerminalState::Unknown, "desconhecido"}}) {
    const QString label = QString::fromUtf8(text);
    painter.fillRect(QRectF(x, area.top() + 3, 12, metrics.height() - 4), shown(state));
    painter.drawText(QPointF(x + 16, area.top() + metrics.ascent()), label);
    x += 16 + metrics.horizontalAdvance(label) + 14;
  }

  painter.setPen(Qt::NoPen);
  for (std::size_t row = 0; row < rows; ++row) {
    const QRectF bar(bars.left(), bars.top() + rowHeight * static_cast<qreal>(row) + 1, bars.width(),
                     std::max<qreal>(rowHeight - 2, 1));
    painter.fillRect(bar, shown(TerminalState::Unknown));
    // Off line over on line, and never thinner than a line: a short drop must still show.
    for (TerminalState state : {TerminalState::OnLine, TerminalState::OffLine}) {
      for (auto [from, to] : timeline.spansOf(row, state)) {
        const qreal left = xOf(from);
        const qreal width = std::max<qreal>(xOf(to) - left, state == TerminalState::OffLine ? 1.5 : 0.5);
        painter.fillRect(QRectF(left, bar.top(), width, bar.height()), shown(state));
      }
    }
  }

  painter.setPen(QPen(Qt::black));
  for (std::size_t row = 0; row < rows; ++row) {
    const QRectF label(area.left(), bars.top() + rowHeight * static_cast<qreal>(row), labelWidth - 4, rowHeight);
    painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(zeroPadded(static_cast<long long>(row), 2)));
  }
  // The elapsed time under the bars.
  painter.drawLine(QPointF(bars.left(), bars.bottom()), QPointF(bars.right(), bars.bottom()));
  for (int tick = 0; tick <= kAxisTicks; ++tick) {
    const qreal tx = bars.left() + bars.width() * tick / kAxisTicks;
    painter.drawLine(QPointF(tx, bars.bottom()), QPointF(tx, bars.bottom() + 3));
    const auto elapsed = static_cast<std::int64_t>((timeline.toMs - timeline.fromMs) * tick / kAxisTicks);
    const QString text = QString::fromStdString(durationText(elapsed));
    const qreal width = metrics.horizontalAdvance(text);
    const qreal left = std::clamp(tx - width / 2, area.left(), area.right() - width);
    painter.drawText(QPointF(left, bars.bottom() + 4 + metrics.ascent()), text);
  }
  painter.restore();
}

}  // namespace lumtor::qt_ui
