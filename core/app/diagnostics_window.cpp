/*
 * Copies the bus statistics into the form's grids, silence caption and state timeline. A single
 * private function does the redraw for opening, clearing, the timer and the report button. It also
 * restarts the timer while the window is open, so closing ends the cycle.
 */
#include "core/app/diagnostics_window.h"

#include "core/diagnostics/timeline.h"

namespace lumtor {

DiagnosticsWindow::DiagnosticsWindow(BusStatistics& statistics, EventLoop& loop, Dispatcher& dispatcher,
                                     WindowFactory& windows)
    : statistics_(statistics), loop_(loop), windows_(windows), timer_("tmDiagnostico", loop, kRefreshMs) {
  timer_.onTimer = [this, &dispatcher] { dispatcher.run([this] { refresh(); }); };
  form.onClose = [this] { closed(); };
  form.btnZerar.onClick = [this] {
    statistics_.clear();
    refresh();
  };
  form.btnSalvarRelatorio.onClick = [this] {
    // Brings the figures up to now, so the report and the window agree.
    refresh();
    if (onSaveReport) onSaveReport();
  };
}

void DiagnosticsWindow::open() {
  // Set before refresh, whose last line starts the timer only when open_ is true.
  open_ = true;
  refresh();
  windows_.showDiagnostics(form);
}

void DiagnosticsWindow::closed() {
  open_ = false;
  timer_.setEnabled(false);
}

void DiagnosticsWindow::refresh() {
  // Stays off if anything below throws, since only the last line turns it on again.
  timer_.setEnabled(false);
  const std::vector<std::vector<std::string>> rows = terminalRows(statistics_, readClock(loop_));
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (std::size_t column = 0; column < rows[row].size(); ++column) {
      // Grid row 0 is not written: rows[0] goes to grid row 1.
      form.sgTerminais.setCell(static_cast<int>(column), static_cast<int>(row) + 1, utf8ToCp1252(rows[row][column]));
    }
  }
  const std::vector<Figure> figures = lineFigures(statistics_);
  for (std::size_t row = 0; row < figures.size(); ++row) {
    form.sgLinha.setCell(0, static_cast<int>(row) + 1, utf8ToCp1252(figures[row].name));
    form.sgLinha.setCell(1, static_cast<int>(row) + 1, utf8ToCp1252(figures[row].value));
  }
  form.lbSilencio.setCaption(utf8ToCp1252(silenceSentence(statistics_)));
  form.tlEstados.setTimeline(timelineOf(statistics_));
  timer_.setEnabled(open_);
}

}  // namespace lumtor
