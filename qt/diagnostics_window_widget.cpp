/*
 * Lays out the diagnostics window from top to bottom and ties its widgets to the models in the
 * form. Most widgets are bound through binder_, which carries changes both ways. Two are wired by
 * hand: the timeline repaints itself when its model changes, and the notes field only sends its
 * text to the model. Closing the window goes to the form as a user action.
 */
#include "qt/diagnostics_window_widget.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/ui/diagnostics_form.h"
#include "qt/timeline_painter.h"

namespace lumtor::qt_ui {
namespace {

QTableWidget* table(QWidget* parent) {
  auto* grid = new QTableWidget(parent);
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionMode(QAbstractItemView::NoSelection);
  grid->setTabKeyNavigation(false);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->verticalHeader()->setMinimumSectionSize(18);
  grid->verticalHeader()->setDefaultSectionSize(20);
  return grid;
}

// Tall enough for every row, so that the table never scrolls.
void fitRows(QTableWidget* grid) {
  // Counts on every row having the default height: eleven rows of 20 in a frame 1 wide give 11 *
  // 20 + 2 = 222.
  grid->setFixedHeight(grid->rowCount() * grid->verticalHeader()->defaultSectionSize() + 2 * grid->frameWidth());
}

}  // namespace

TimelineWidget::TimelineWidget(TimelineChart& model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName(QString::fromStdString(model.name()));
  setAccessibleName(fromCp1252(model.spokenName()));
  setAccessibleDescription(fromCp1252(model.description()));
  setMinimumHeight(200);
  // The subscription may outlive the widget. The guard turns null when the widget is deleted, and
  // a later change then does nothing.
  QPointer<TimelineWidget> guard(this);
  model.changed.subscribe([guard] {
    if (guard) guard->update();
  });
}

void TimelineWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  paintTimeline(painter, QRectF(rect()).adjusted(4, 4, -4, -4), model_.timeline());
}

// Qt::Window makes this a window of its own even with a parent, which still owns it and deletes
// it.
DiagnosticsWindowWidget::DiagnosticsWindowWidget(DiagnosticsForm& form, Dispatcher& dispatcher, QWidget* parent)
    : QWidget(parent, Qt::Window), form_(form), binder_(dispatcher) {
  setObjectName(QStringLiteral("fmDiagnostico"));
  setWindowTitle(fromCp1252(form.caption));
  setAccessibleName(fromCp1252(form.caption));
  resize(kSize);
  auto* column = new QVBoxLayout(this);

  auto* terminals = table(this);
  binder_.bind(terminals, form.sgTerminais);
  // One width per column: the loop below reads an entry for each column of the grid, so a column
  // added to the model needs a width here. Binding comes first because a new table has no columns
  // or rows to size.
  const int widths[] = {60, 75, 55, 55, 60, 60, 115, 110};
  for (int c = 0; c < terminals->columnCount(); ++c) terminals->setColumnWidth(c, widths[c]);
  fitRows(terminals);
  column->addWidget(terminals);

  auto* silence = new QLabel(this);
  QFont bold = silence->font();
  bold.setBold(true);
  silence->setFont(bold);
  QPalette red = silence->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  silence->setPalette(red);
  // A long text grows downwards instead of widening the window.
  silence->setWordWrap(true);
  binder_.bind(silence, form.lbSilencio);
  column->addWidget(silence);

  auto* line = table(this);
  binder_.bind(line, form.sgLinha);
  line->setColumnWidth(0, 330);
  line->horizontalHeader()->setStretchLastSection(true);
  fitRows(line);
  column->addWidget(line);

  auto* timelineTitle = new QLabel(this);
  binder_.bind(timelineTitle, form.lbLinhaDoTempo);
  column->addWidget(timelineTitle);
  auto* timeline = new TimelineWidget(form.tlEstados, this);
  timelineTitle->setBuddy(timeline);
  // The only stretch in the column, so the timeline takes the height left over when the window
  // grows.
  column->addWidget(timeline, 1);

  auto* notesTitle = new QLabel(this);
  binder_.bind(notesTitle, form.lbObservacoes);
  column->addWidget(notesTitle);
  // Typed by the technician; the program never writes it, so it only follows the typing.
  auto* notes = new QPlainTextEdit(this);
  describe(notes, form.mmObservacoes, {});
  notes->setTabChangesFocus(true);
  notes->setFixedHeight(70);
  // Filled before the signal is connected, so that showing the stored text does not count as
  // typing.
  notes->setPlainText(fromCp1252(form.mmObservacoes.text()));
  connect(notes, &QPlainTextEdit::textChanged, this, [this, notes] {
    // The widget separates lines with LF and the model gets CR LF: "a\nb" is stored as "a\r\nb".
    // The whole text is sent at each change.
    const Bytes text = toCp1252(notes->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")));
    binder_.userAction([this, text] { form_.mmObservacoes.setText(text); });
  });
  notesTitle->setBuddy(notes);
  column->addWidget(notes);

  auto* buttons = new QHBoxLayout;
  auto* clear = new QPushButton(this);
  auto* save = new QPushButton(this);
  binder_.bind(clear, form.btnZerar);
  binder_.bind(save, form.btnSalvarRelatorio);
  buttons->addWidget(clear);
  buttons->addStretch(1);
  buttons->addWidget(save);
  column->addLayout(buttons);
}

void DiagnosticsWindowWidget::closeEvent(QCloseEvent* event) {
  // Kept for the next opening; the program stops its refresh.
  event->accept();
  binder_.userAction([this] { form_.userClose(); });
}

}  // namespace lumtor::qt_ui
