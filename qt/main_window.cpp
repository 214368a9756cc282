/*
 * Builds the main window's widgets in code and binds each one to its control model in the form
 * that the Lumtor object holds, so the binder links what is on screen with the program's state.
 * The constructor makes the tool bar, the port page, the log, the terminal grid and the status
 * bar; the other three pages start empty and are filled once, after the first paint or when one of
 * them is shown. Keys typed in the communication memo are caught by the event filter and passed to
 * the program byte by byte, while Esc elsewhere reaches the cancel button through the window's own
 * key handler.
 */
#include "qt/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <vector>

#include "core/app/lumtor.h"
#include "qt/keyboard.h"
#include "qt/memo_widget.h"
#include "qt/pictures.h"
#include "qt/placeholder_list_widget.h"
#include "qt/window_geometry.h"

namespace lumtor::qt_ui {

namespace {

// Starts from the application's default font, so the family follows the desktop and just the size
// and the weight are fixed here.
QFont boldFont(int points) {
  QFont font;
  font.setPointSize(points);
  font.setBold(true);
  return font;
}

// Labels draw with WindowText, memos with Text; the memo's scroll bar keeps its own colours.
void paintRed(QWidget* widget, QPalette::ColorRole role) {
  // Setting a role without naming a colour group covers the active, inactive and disabled groups,
  // so the text stays red when the window loses the focus. The rest of the widget's palette is
  // kept.
  QPalette palette = widget->palette();
  palette.setColor(role, Qt::red);
  widget->setPalette(palette);
}

// A key that types a character into the communication memo: Tab moves the focus, and Delete is
// an editing key without a character (some platforms give it the text 0x7F all the same).
bool typesCharacter(const QKeyEvent* key) {
  // Esc counts as typed, because its text is the character 0x1B, and so does Enter. Arrows and a
  // lone Shift have an empty text and do not.
  return !key->text().isEmpty() && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab &&
         key->key() != Qt::Key_Delete;
}

// The controls of each page that the Tab key reaches, in the order the focus passes them.
std::vector<QWidget*> tabStopsOf(QWidget* page) {
  // The focus chain is a ring through the whole window, so the walk starts after the page and ends
  // on coming back to it. Widgets of other pages met on the way are dropped by the ancestor test,
  // and those that take the focus by click alone by the policy test.
  std::vector<QWidget*> stops;
  for (QWidget* w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain()) {
    if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)) stops.push_back(w);
  }
  return stops;
}

// Controls made later join the end of the window's focus chain; the keyboard goes on through
// the pages in their order and then to what follows them.
void keepReadingOrder(QTabWidget* pages) {
  // All stops are gathered before the first setTabOrder, since that call changes the very chain
  // tabStopsOf walks.
  std::vector<QWidget*> stops;
  for (int i = 0; i < pages->count(); ++i) {
    std::vector<QWidget*> page = tabStopsOf(pages->widget(i));
    stops.insert(stops.end(), page.begin(), page.end());
  }
  // Links neighbours pairwise: stops a, b, c give the calls (a, b) and (b, c). With fewer than two
  // stops nothing is changed.
  for (std::size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
}

}  // namespace

// The upper panel is built here and not later because the event handlers use pages_ and
// btnCancelar_ without a null check. The order of the build calls also matters to the keyboard, as
// widgets join the focus chain when they are made.
MainWindow::MainWindow(Lumtor& app, QWidget* parent) : QMainWindow(parent), app_(app), binder_(app.dispatcher()) {
  MainForm& f = app_.form();
  setObjectName(QStringLiteral("fmLumtor"));
  setWindowTitle(fromCp1252(f.caption));
  setAccessibleName(fromCp1252(f.caption));
  resize(clientSizeFor(kOuterSize));

  buildToolBar();
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(buildUpperPanel());
  column->addWidget(buildLowerArea(), 1);
  setCentralWidget(central);
  buildStatusBar();
  focusMark_ = new FocusMark(this);
}

// The child widgets are deleted by the base class after this body has run and after binder_ is
// gone, so their signals have to be silenced here, while everything they could reach still exists.
MainWindow::~MainWindow() {
  focusMark_->setWidget(nullptr);  // it would follow its control into the teardown
  // Widgets being torn down may still signal (a tab widget losing its pages); none of that is the user's.
  for (QObject* child : findChildren<QObject*>()) child->blockSignals(true);
}

void MainWindow::buildToolBar() {
  MainForm& f = app_.form();
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("ToolBar1"));
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setIconSize(QSize(24, 24));
  // The main window's own context menu offers this action to hide the bar; with the action
  // invisible the user cannot make the tool bar disappear.
  bar->toggleViewAction()->setVisible(false);
  addToolBar(Qt::TopToolBarArea, bar);
  // Makes one picture button and binds it to its model. The bar lays its widgets out in the order
  // they are added, so the sequence of the calls below is the order on screen.
  auto add = [this, bar](Button& model, Picture image) {
    auto* button = new QToolButton(bar);
    button->setIcon(picture(image));
    button->setAutoRaise(true);
    bar->addWidget(button);
    binder_.bind(button, model);
  };
  add(f.tbExplorar, Picture::Explore);
  add(f.tbGerenciador, Picture::DeviceManager);
  add(f.tbArquivoConfiguracao, Picture::NetworkFile);
  add(f.tbGerarArquivo, Picture::GenerateFile);
  auto* gap = new QWidget(bar);
  gap->setObjectName(QStringLiteral("tbEspaco"));
  gap->setFixedWidth(85);
  bar->addWidget(gap);
  add(f.tbConfiguracaoPrograma, Picture::Settings);
  add(f.tbAjuda, Picture::Help);
  add(f.tbImagemComutadora, Picture::SwitcherPhoto);
}

QWidget* MainWindow::buildUpperPanel() {
  MainForm& f = app_.form();
  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("Panel1"));
  // The pages' 162 and the margins of 4 above and below fit in these 195. Across, 4 + 545 + 4 + 2
  // = 555 are taken, which leaves at most 122 of the initial outer width of 677 for the side
  // column.
  panel->setFixedHeight(195);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(4, 4, 2, 4);
  row->setSpacing(4);

  pages_ = new QTabWidget(panel);
  pages_->setFont(boldFont(10));
  pages_->setFixedSize(545, 162);
  // Tab positions carry meaning: 0 is the port page, and 1, 2 and 3 are the pages that
  // fillLaterPages fills by number. The event filter likewise takes any position above 0 for a
  // page to be filled, so a tab put in between changes both.
  pages_->addTab(buildPortPage(), QString());
  for (const char* name : {"TabSheet2", "TabSheet3", "TabSheet4"}) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    // Turned to before the first picture, by the user or the program, it is filled as it shows.
    page->installEventFilter(this);
    pages_->addTab(page, QString());
  }
  // Bound after all four tabs exist, so the binder meets the complete set of pages.
  binder_.bind(pages_, f.pcPaginas);
  row->addWidget(pages_, 0, Qt::AlignTop);

  // The column right of the pages takes what is left of the window's width and never widens it,
  // whatever it shows.
  auto* sideColumn = new QWidget(panel);
  sideColumn->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* side = new QVBoxLayout(sideColumn);
  side->setContentsMargins(0, 0, 0, 0);
  auto* term = new QHBoxLayout;
  auto* label6 = new QLabel(sideColumn);
  auto* lbTERM = new QLabel(sideColumn);
  for (QLabel* label : {label6, lbTERM}) {
    label->setFont(boldFont(10));
    paintRed(label, QPalette::WindowText);
  }
  binder_.bind(label6, f.lbTermTitulo);
  binder_.bind(lbTERM, f.lbTERM);
  term->addWidget(label6);
  term->addWidget(lbTERM);
  term->addStretch(1);
  side->addLayout(term);
  auto* checkBox1 = new QCheckBox(sideColumn);
  // Keeps the check box's own font size and changes the weight alone, unlike the labels above,
  // which get a fixed 10 points.
  QFont bold = checkBox1->font();
  bold.setBold(true);
  checkBox1->setFont(bold);
  binder_.bind(checkBox1, f.cbLogEntrada);
  side->addWidget(checkBox1);
  side->addStretch(1);
  row->addWidget(sideColumn, 1);
  return panel;
}

// May be called many times: several paints can each post a call before the first one runs, and
// every showing of a later page calls it too. The flag is set before the filling starts, so a call
// arriving meanwhile returns at once; a second pass would put a second set of controls on pages
// that already have their layout.
void MainWindow::fillLaterPages() {
  if (laterPagesFilled_) return;
  laterPagesFilled_ = true;
  fillConfigurationPage(pages_->widget(1));
  fillTestPage(pages_->widget(2));
  fillCommunicationPage(pages_->widget(3));
  // Has to follow the three fills, since the controls it puts in order do not exist before them.
  keepReadingOrder(pages_);
}

QWidget* MainWindow::buildPortPage() {
  MainForm& f = app_.form();
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TabSheet1"));
  auto* grid = new QGridLayout(page);
  auto* edPorta = new QLineEdit(page);
  auto* btnIniciar = new QPushButton(page);
  auto* btnParar = new QPushButton(page);
  // Kept as a member because keyPressEvent asks whether this button is visible and enabled before
  // it lets Esc act.
  btnCancelar_ = new QPushButton(page);
  auto* list = new PlaceholderListWidget(page);
  list->viewport()->setCursor(Qt::PointingHandCursor);
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  listMenu_ = new QMenu(list);
  listMenu_->setObjectName(QStringLiteral("PopupMenu1"));
  auto* refresh = listMenu_->addAction(QString());
  binder_.bind(refresh, f.miAtualiza);
  // A scroll area reports the menu position in its viewport's coordinates, so the viewport does
  // the mapping; the list itself would be off by its frame. popup returns at once instead of
  // running a loop of its own.
  connect(list, &QWidget::customContextMenuRequested, listMenu_,
          [this, list](const QPoint& at) { listMenu_->popup(list->viewport()->mapToGlobal(at)); });

  binder_.bind(edPorta, f.edPorta);
  binder_.bind(btnIniciar, f.btnIniciar);
  binder_.bind(btnParar, f.btnParar);
  binder_.bind(btnCancelar_, f.btnCancelar);
  binder_.bind(list, f.lbListaCOM);

  grid->addWidget(edPorta, 0, 0, 1, 3);
  grid->addWidget(btnIniciar, 1, 0);
  grid->addWidget(btnParar, 1, 1);
  grid->addWidget(btnCancelar_, 1, 2);
  grid->setRowStretch(2, 1);
  // The list spans all three rows, and the empty third row takes the spare height, which keeps the
  // edit field and the buttons together at the top.
  grid->addWidget(list, 0, 3, 3, 1);
  grid->setColumnStretch(3, 1);
  return page;
}

void MainWindow::fillConfigurationPage(QWidget* page) {
  MainForm& f = app_.form();
  auto* grid = new QGridLayout(page);
  int r = 0;
  // One grid row for each setting: label, choice and button in columns 0 to 2. Column 3 stays
  // empty and takes the spare width, which pushes the two buttons of column 4 to the right edge.
  for (const SettingRow& row : f.settingRows()) {
    auto* label = new QLabel(page);
    auto* box = new QComboBox(page);
    box->setMinimumContentsLength(10);
    // The width is reckoned from the ten characters set above and not from the entries, so a long
    // entry cannot widen a page whose tab widget has a fixed size.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* button = new QPushButton(page);
    binder_.bind(label, row.label);
    binder_.bind(box, row.box);
    binder_.bind(button, row.button);
    grid->addWidget(label, r, 0);
    grid->addWidget(box, r, 1);
    grid->addWidget(button, r, 2);
    ++r;
  }
  auto* btnGravar = new QPushButton(page);
  auto* btnRestStatus = new QPushButton(page);
  binder_.bind(btnGravar, f.btnGravar);
  binder_.bind(btnRestStatus, f.btnRestStatus);
  grid->addWidget(btnGravar, 0, 4);
  grid->addWidget(btnRestStatus, 1, 4);
  grid->setColumnStretch(3, 1);
}

// The order in which the controls are made is the order Tab visits them, whatever the layout below
// does with them. Moving a creation line therefore changes the keyboard's path even when the
// picture stays the same.
void MainWindow::fillTestPage(QWidget* page) {
  MainForm& f = app_.form();
  auto* grid = new QGridLayout(page);
  auto* start = new QPushButton(page);
  auto* stop = new QPushButton(page);
  auto* tmLabel = new QLabel(page);
  auto* edTM = new QLineEdit(page);
  edTM->setFixedWidth(50);
  auto* btnDiagnostico = new QPushButton(page);  // at the end of the top row: read after TM
  auto* msgLabel = new QLabel(page);
  auto* lbBytes = new QLabel(page);
  auto* edMsg = new QComboBox(page);
  edMsg->setMinimumContentsLength(20);
  edMsg->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  auto* btnMsg = new QPushButton(page);
  auto* btnLimpa = new QPushButton(page);
  binder_.bind(start, f.btnIniciaModoTeste);
  binder_.bind(stop, f.btnPararModoTeste);
  binder_.bind(tmLabel, f.lbTM);
  binder_.bind(edTM, f.edTM);
  binder_.bind(msgLabel, f.lbMSG);
  binder_.bind(lbBytes, f.lbBytes);
  binder_.bind(edMsg, f.edMsg);
  binder_.bind(btnMsg, f.btnMsg);
  binder_.bind(btnLimpa, f.btnLimpa);
  binder_.bind(btnDiagnostico, f.btnDiagnostico);

  auto* top = new QHBoxLayout;
  top->addWidget(start);
  top->addWidget(stop);
  top->addSpacing(20);
  top->addWidget(tmLabel);
  top->addWidget(edTM);
  top->addStretch(1);
  top->addWidget(btnDiagnostico);
  // Both upper rows are nested layouts across all three columns, so their widths do not shape the
  // columns of the message row below.
  grid->addLayout(top, 0, 0, 1, 3);
  auto* middle = new QHBoxLayout;
  middle->addWidget(msgLabel);
  middle->addWidget(lbBytes, 1);
  grid->addLayout(middle, 1, 0, 1, 3);
  grid->addWidget(edMsg, 2, 0);
  grid->addWidget(btnMsg, 2, 1);
  grid->addWidget(btnLimpa, 2, 2);
  grid->setColumnStretch(0, 1);
}

void MainWindow::fillCommunicationPage(QWidget* page) {
  MainForm& f = app_.form();
  auto* column = new QVBoxLayout(page);
  auto* top = new QHBoxLayout;
  for (CheckBox* model : {&f.cbAdd, &f.cbHexa, &f.cbNLinhas}) {
    auto* box = new QCheckBox(page);
    binder_.bind(box, *model);
    top->addWidget(box);
  }
  top->addStretch(1);
  auto* sbClear = new QToolButton(page);
  sbClear->setIcon(picture(Picture::ClearMemo));
  sbClear->setIconSize(QSize(20, 20));
  binder_.bind(sbClear, f.sbClear);
  top->addWidget(sbClear);
  column->addLayout(top);

  // Null until this page is filled. The event filter just compares the pointer, so it matches
  // nothing before then.
  mmComunicacao_ = new MemoWidget(page);
  mmComunicacao_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Typed characters go to the switcher, never into the memo.
  mmComunicacao_->setReadOnly(true);
  // Must come after setReadOnly, which replaces the interaction flags with mouse selection alone;
  // the keyboard flag is what lets the arrows move a caret and select text.
  mmComunicacao_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  mmComunicacao_->setFocusPolicy(Qt::StrongFocus);
  // A filter on the memo sees its keys before the memo does, which lets eventFilter take typed
  // characters away and leave the others.
  mmComunicacao_->installEventFilter(this);
  binder_.bind(mmComunicacao_, f.mmComunicacao);
  column->addWidget(mmComunicacao_, 1);
}

// The log has a fixed width of 378, and the grid's panel takes the rest, so widening the window
// widens the grid's side alone.
QWidget* MainWindow::buildLowerArea() {
  MainForm& f = app_.form();
  auto* area = new QWidget;
  auto* row = new QHBoxLayout(area);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  auto* panel2 = new QWidget(area);
  panel2->setObjectName(QStringLiteral("Panel2"));
  panel2->setFixedWidth(378);
  auto* left = new QVBoxLayout(panel2);
  left->setContentsMargins(1, 1, 1, 1);
  auto* mmLog = new MemoWidget(panel2);
  mmLog->setReadOnly(true);
  // The log and the grid are tab stops, last in the chain, so a keyboard reads the log and picks
  // a terminal as a mouse does.
  mmLog->setTabChangesFocus(true);
  // Set after setReadOnly for the same reason as in the communication memo: the other way round,
  // keyboard selection would be lost.
  mmLog->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  mmLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmLog->setFont(boldFont(10));
  paintRed(mmLog, QPalette::Text);
  binder_.bind(mmLog, f.mmLog);
  mmLog->setContextMenuPolicy(Qt::CustomContextMenu);
  logMenu_ = new QMenu(mmLog);
  logMenu_->setObjectName(QStringLiteral("PopupMenuLog"));
  binder_.bind(logMenu_->addAction(QString()), f.miAbrirRegistros);
  binder_.bind(logMenu_->addAction(QString()), f.miSalvarComo);
  connect(mmLog, &QWidget::customContextMenuRequested, logMenu_,
          [this, mmLog](const QPoint& at) { logMenu_->popup(mmLog->viewport()->mapToGlobal(at)); });
  left->addWidget(mmLog);
  row->addWidget(panel2);

  auto* panel3 = new QWidget(area);
  panel3->setObjectName(QStringLiteral("Panel3"));
  auto* right = new QVBoxLayout(panel3);
  right->setContentsMargins(1, 1, 1, 1);
  auto* grid = new QTableWidget(panel3);
  grid->setFont(boldFont(8));
  // Otherwise Tab would step from cell to cell and hold the keyboard inside the grid.
  grid->setTabKeyNavigation(false);
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setSelectionBehavior(QAbstractItemView::SelectItems);
  // A new table has no rows or columns, so the sizing below can act only on what this bind has
  // given it; placed before the bind, both loops would do nothing.
  binder_.bind(grid, f.sgMonitor);
  const int widths[] = {30, 50, 185};
  // Bounded by the table's columns and by the three widths listed, so a narrower table is not
  // overrun and a fourth column would keep its default width.
  for (int column = 0; column < grid->columnCount() && column < 3; ++column) grid->setColumnWidth(column, widths[column]);
  // Lowered first, so that the row height of 18 set next is not below the header's minimum.
  grid->verticalHeader()->setMinimumSectionSize(18);
  for (int r = 0; r < grid->rowCount(); ++r) grid->setRowHeight(r, 18);
  right->addWidget(grid);
  row->addWidget(panel3, 1);
  return area;
}

void MainWindow::buildStatusBar() {
  auto* bar = new QStatusBar(this);
  bar->setObjectName(QStringLiteral("stbStatus"));
  bar->setSizeGripEnabled(false);
  auto* status = new QLabel(bar);
  status->setFixedWidth(60);
  auto* connection = new QLabel(bar);
  connection->setMinimumWidth(120);
  bar->addWidget(status);
  bar->addWidget(connection);
  setStatusBar(bar);
  // Two labels share one model here, and their order in the list matches their places in the bar:
  // status first, connection second.
  binder_.bind({status, connection}, app_.form().stbStatus);
}

bool MainWindow::event(QEvent* event) {
  // The base class handles the event first, so a paint is finished before the filling is asked
  // for, and its result is returned unchanged.
  const bool handled = QMainWindow::event(event);
  // The pages out of sight wait until the window has been drawn once.
  if (event->type() == QEvent::Paint && !laterPagesFilled_) {
    // The zero timer runs the filling from the event loop, not from within the paint. With the
    // window as its context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this] { fillLaterPages(); });
  }
  return handled;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The program decides: an error while closing keeps the window (and the port) open.
  if (app_.requestClose()) {
    event->accept();
  } else {
    event->ignore();
  }
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // Esc is the cancel key of the window: it clicks "Cancela Busca" while that button can be used.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && btnCancelar_->isVisible() &&
      btnCancelar_->isEnabled()) {
    // Goes to the button's model inside userAction, the same way typed characters do. The button
    // sits on the port page and is not visible while another page is in front, so there Esc falls
    // through to the base class.
    binder_.userAction([this] { app_.form().btnCancelar.userClick(); });
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // indexOf gives -1 for whatever is not a page, such as the memo, and the port page is 0, so just
  // the three later pages pass. The event is not consumed, and the page goes on to show with its
  // controls in place.
  if (event->type() == QEvent::Show && pages_->indexOf(qobject_cast<QWidget*>(watched)) > 0) fillLaterPages();
  if (watched == mmComunicacao_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Tab keeps moving the focus; keys without a character (arrows, shift) move the caret.
    if (!typesCharacter(key)) return false;
    const Bytes bytes = toCp1252(key->text());
    // One key event may carry several characters; each byte becomes a user action of its own, in
    // the order typed.
    for (char byte : bytes) {
      binder_.userAction([this, byte] { app_.form().mmComunicacao.userKeyPress(byte); });
    }
    // Consumes the key, so neither the memo nor the window's keyPressEvent sees it. That is why
    // Esc typed in the memo goes to the program as a character and does not cancel the search.
    return true;
  }
  if (watched == mmComunicacao_ && event->type() == QEvent::ShortcutOverride) {
    // Claim Esc and the other typed keys before any shortcut sees them.
    auto* key = static_cast<QKeyEvent*>(event);
    // Accepting this event tells Qt to deliver the key as an ordinary KeyPress instead of trying
    // shortcuts, and the branch above then sends it on. Keys without a character are left alone,
    // so their shortcuts still work.
    if (typesCharacter(key)) {
      event->accept();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace lumtor::qt_ui
