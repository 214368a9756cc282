/*
 * Shows the real widgets, grabs them as images and writes PNG files, adding 0 or 1 per picture to
 * a count of failures that becomes the result, so one failed picture does not stop the rest. The
 * main window's pages are switched with its signals blocked; the settings and diagnostics windows
 * run over forms built for the occasion. The diagnostics part shares one time variable between the
 * statistics and a loop whose timers do nothing, and draws the report straight into an image.
 */
#include "qt/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QSignalBlocker>
#include <QTabWidget>

#include <QPainter>
#include <QTextDocument>

#include "core/serial/switcher_speeds.h"
#include "core/app/diagnostics_window.h"
#include "core/diagnostics/installation_report.h"
#include "core/events/dispatcher.h"
#include "core/platform/windows.h"
#include "core/ui/settings_form.h"
#include "qt/demo_session.h"
#include "qt/diagnostics_window_widget.h"
#include "qt/main_window.h"
#include "qt/report_printer.h"
#include "qt/picture_window.h"
#include "qt/qt_dialogs.h"
#include "qt/settings_dialog_widget.h"

namespace lumtor::qt_ui {

namespace {

// Events are processed after show() so that pending layout and paint work is done before grab()
// renders the widget. Other events waiting at that moment are handled too.
int save(QWidget* widget, const QString& path) {
  widget->show();
  widget->raise();
  QApplication::processEvents();
  return widget->grab().save(path, "PNG") ? 0 : 1;
}

// The clock of the made-up session: time stands at its end, at a quarter past ten.
class StillLoop : public EventLoop {
 public:
  // Keeps a reference, not a copy: the loop follows the caller's variable, which must outlive it.
  explicit StillLoop(const std::int64_t& nowMs) : nowMs_(nowMs) {}
  void startTimer(Timer&, int) override {}
  void stopTimer(Timer&) override {}
  std::int64_t nowMs() override { return nowMs_; }
  TimeOfDay timeOfDay() override { return {10, 15, 0, 0}; }
  void watchReadable(int, std::function<void()>) override {}
  void unwatch(int) override {}

 private:
  const std::int64_t& nowMs_;
};

// Only the diagnostics window is shown here, by the picture itself.
class NoWindows : public WindowFactory {
 public:
  void showSettingsModal(SettingsForm&) override {}
  void showPictureModal() override {}
  void showDiagnostics(DiagnosticsForm&) override {}
};

// The "Diagnóstico" window and the report's first page, over the made-up session.
int saveDiagnostics(QWidget* parent, Dispatcher& dispatcher, const QDir& dir) {
  // Declared first because the statistics' clock and the loop both refer to it; locals are
  // destroyed in reverse order, so it outlives them.
  std::int64_t nowMs = 0;
  BusStatistics statistics([&nowMs] { return nowMs; });
  playDemoSession(statistics, nowMs);
  StillLoop loop(nowMs);
  NoWindows windows;
  DiagnosticsWindow diagnostics(statistics, loop, dispatcher, windows);
  diagnostics.form.mmObservacoes.setText("Terminal 09 sem alimentação; cabo do 05 refeito às 10:13."_cp);
  diagnostics.open();
  int failures = 0;
  {
    // The block destroys the widget while the form it shows is still there.
    DiagnosticsWindowWidget window(diagnostics.form, dispatcher, parent);
    window.showPendingChanges();
    failures += save(&window, dir.filePath(QStringLiteral("diagnostico.png")));
  }

  SessionFacts facts{"14/12/2026 10:15:00", "bancada-3", "tecnico", "COM3", "/dev/ttyUSB0",
                     "FTDI, FT232R USB UART, nº de série A10K7Q2B", "Comutadora Morvane CM-485 v3.0",
                     "115200, 345 kbps, ESC - V3.0", ""};
  const InstallationReport report =
      makeReport(facts, statistics, readClock(loop), cp1252ToUtf8(diagnostics.form.mmObservacoes.text()),
                 {"10:11:02:514 - Retorno ESC", "Modo teste finalizado!"});
  const QSizeF page(642, 720);  // the top of a page of A4 within its margins, at 96 pixels per inch
  QTextDocument document;
  layOutReport(document, report, page);
  QImage picture(page.toSize(), QImage::Format_RGB32);
  // A new QImage has uninitialised pixels, so the page is made white before text is drawn on it.
  picture.fill(Qt::white);
  {
    // The rectangle clips the drawing to the first 642 by 720 pixels, and the block ends the
    // painter before the image is saved.
    QPainter painter(&picture);
    document.drawContents(&painter, QRectF(QPointF(0, 0), page));
  }
  failures += picture.save(dir.filePath(QStringLiteral("relatorio.png")), "PNG") ? 0 : 1;
  return failures;
}

}  // namespace

// If the folder cannot be made, the saves into it fail and are counted.
int saveScreenshots(MainWindow& window, const QString& folder) {
  QDir().mkpath(folder);
  QDir dir(folder);
  int failures = 0;
  window.showPendingChanges();

  QTabWidget* pages = window.pages();
  const int active = pages->currentIndex();
  const char* names[] = {"porta", "configuracao", "modo-teste", "comunicacao"};
  // The bound of 4 is the length of names; a fifth page would read past its end. Page 0 becomes
  // main-0-porta.png.
  for (int page = 0; page < pages->count() && page < 4; ++page) {
    {
      QSignalBlocker block(pages);
      pages->setCurrentIndex(page);
    }
    failures += save(&window, dir.filePath(QStringLiteral("main-%1-%2.png").arg(page).arg(QLatin1String(names[page]))));
  }
  {
    // Puts back the page that was active before, again without a signal.
    QSignalBlocker block(pages);
    pages->setCurrentIndex(active);
  }

  // The settings dialog over a form of its own: nothing it shows is stored.
  QtDialogs dialogs;
  Dispatcher dispatcher(dialogs);
  {
    SettingsForm form{speedItemsInTableOrder()};
    SettingsDialogWidget dialog(form, dispatcher, &window);
    failures += save(&dialog, dir.filePath(QStringLiteral("settings.png")));
    // Cleared before the box is ticked so that the tick cannot run it; the speed list is then
    // shown and set by hand.
    form.cbBaudRate.onClick = nullptr;
    form.cbBaudRate.setChecked(true);
    form.cmbBaud.setVisible(true);
    form.cmbBaud.setItemIndex(0);
    failures += save(&dialog, dir.filePath(QStringLiteral("settings-speed.png")));
  }

  failures += saveDiagnostics(&window, dispatcher, dir);

  // The first size is the outer size less the 8 by 31 pixel frame, since resize() takes the client
  // area.
  for (QSize size : {PictureWindow::kOuterSize - QSize(8, 31), QSize(900, 420)}) {
    PictureWindow picture(&window);
    picture.resize(size);
    failures += save(&picture, dir.filePath(QStringLiteral("picture-%1x%2.png").arg(size.width()).arg(size.height())));
  }
  return failures;
}

}  // namespace lumtor::qt_ui
