// The main window shows every control of the program and forwards what the user does.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "qt/main_window.h"
#include "qt/memo_widget.h"
#include "qt/placeholder_list_widget.h"
#include "testing/test_rig.h"
#include "tests/gui/gui_app.h"

namespace lumtor::qt_ui {
namespace {

using lumtor::doubles::TestRig;

// Runs the real program behind a shown and filled window. Handlers stay the program's own unless a
// test replaces them.
class MainWindowTest : public ::testing::Test {
 protected:
  // The application object has to exist before the first widget, and the rig is started before the
  // window is built on its app.
  MainWindowTest() {
    doubles::guiApp();
    rig.start();
    window = std::make_unique<MainWindow>(*rig.app);
    doubles::showMainWindow(*window);
    QApplication::processEvents();
  }
  MainForm& form() { return rig.app->form(); }
  template <typename W>
  W* find(const char* name) {
    // A missing widget is recorded as a failure under its name and null is returned, so tests that
    // go on to use the pointer often assert it first.
    W* widget = window->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  // Shows a page in the view and in the model without running the page-change handler.
  void showPage(int page) { form().pcPaginas.setActivePage(page); }

  // Declared before the window and so destroyed after it, since the window is built on a reference
  // to the rig's app.
  TestRig rig;
  std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, WindowHasTheProgramsTitleAndStartsOnThePortPage) {
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Morvane Tecnologia - Lumtor V 3.1.0.0"));
  // The window's own size must therefore be 669 by 502.
  EXPECT_EQ(window->size() + QSize(8, 31), QSize(677, 533));
  auto* pages = find<QTabWidget>("pcPaginas");
  // Asserted, as the tab texts below mean nothing with another number of pages.
  ASSERT_EQ(pages->count(), 4);
  EXPECT_EQ(pages->tabText(0), QStringLiteral("Porta"));
  EXPECT_EQ(pages->tabText(1), QStringLiteral("Configuração"));
  EXPECT_EQ(pages->tabText(2), QStringLiteral("Modo Teste"));
  EXPECT_EQ(pages->tabText(3), QStringLiteral("Comunicação"));
  EXPECT_EQ(pages->currentIndex(), 0);
  EXPECT_EQ(pages->size(), QSize(545, 162));
}

// What one control must be right after the start. `shown` holds for the time its own page is in
// front.
struct ControlCase {
  const char* name;
  const char* kind;       // Qt class name
  int page;               // -1: outside the pages
  const char* accessible; // what a screen reader calls it
  const char* toolTip;    // "" when none
  bool enabled;
  bool shown;
};

// Puts the control's name into a failure message. The suite below has no name generator, so
// GoogleTest numbers its cases and this is what tells them apart.
std::ostream& operator<<(std::ostream& out, const ControlCase& c) { return out << c.name; }

class MainWindowControls : public MainWindowTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(MainWindowControls, ControlHasItsKindNameAndStartState) {
  const ControlCase& c = GetParam();
  // A control on a page that is not in front is not visible, so its page is turned to first.
  // Controls outside the pages, marked -1, need no turn.
  if (c.page >= 0) showPage(c.page);
  QApplication::processEvents();
  QWidget* widget = find<QWidget>(c.name);
  ASSERT_NE(widget, nullptr);
  // Accepts subclasses: lbListaCOM is a PlaceholderListWidget and passes as a QListWidget.
  EXPECT_TRUE(widget->inherits(c.kind)) << widget->metaObject()->className();
  // Reads the name set on the widget itself, without the fallbacks Qt adds for a screen reader.
  EXPECT_EQ(widget->accessibleName(), QString::fromUtf8(c.accessible));
  EXPECT_EQ(widget->toolTip(), QString::fromUtf8(c.toolTip));
  EXPECT_EQ(widget->isEnabled(), c.enabled);
  EXPECT_EQ(widget->isVisible(), c.shown);
}

// The two stop buttons are the controls that start disabled, and cbLogEntrada is the one that
// starts hidden. Buttons with a picture alone carry the same text as name and tool tip.
INSTANTIATE_TEST_SUITE_P(
    Composition, MainWindowControls,
    ::testing::Values(
        ControlCase{"tbExplorar", "QToolButton", -1, "Explorar", "Explorar", true, true},
        ControlCase{"tbGerenciador", "QToolButton", -1, "Gerenciador de Dispositivos", "Gerenciador de Dispositivos", true, true},
        ControlCase{"tbArquivoConfiguracao", "QToolButton", -1, "Arquivo de configuração", "Arquivo de configuração", true, true},
        ControlCase{"tbGerarArquivo", "QToolButton", -1, "Gerar arquivo de configuração", "Gerar arquivo de configuração", true, true},
        ControlCase{"tbConfiguracaoPrograma", "QToolButton", -1, "Configuração do programa.", "Configuração do programa.", true, true},
        ControlCase{"tbAjuda", "QToolButton", -1, "Ajuda", "Ajuda", true, true},
        ControlCase{"tbImagemComutadora", "QToolButton", -1, "Ver imagem da Comutadora USB", "Ver imagem da Comutadora USB", true, true},
        ControlCase{"lbTermTitulo", "QLabel", -1, "TERM:", "", true, true},
        ControlCase{"lbTERM", "QLabel", -1, "00", "", true, true},
        ControlCase{"cbLogEntrada", "QCheckBox", -1, "Log de entrada", "", true, false},
        ControlCase{"edPorta", "QLineEdit", 0, "Porta", "", true, true},
        ControlCase{"btnIniciar", "QPushButton", 0, "Iniciar", "Inicia a comunicação", true, true},
        ControlCase{"btnParar", "QPushButton", 0, "Parar", "Finaliza a comunicação", false, true},
        ControlCase{"btnCancelar", "QPushButton", 0, "Cancela Busca", "Cancela busca automática", true, true},
        ControlCase{"lbListaCOM", "QListWidget", 0, "Portas COM", "Portas COM", true, true},
        ControlCase{"Label1", "QLabel", 1, "Baud", "", true, true},
        ControlCase{"Label2", "QLabel", 1, "Velocidade", "", true, true},
        ControlCase{"Label3", "QLabel", 1, "Retorno ESC", "", true, true},
        ControlCase{"cbSTBAUD", "QComboBox", 1, "Baud", "", true, true},
        ControlCase{"cbSTVEL485", "QComboBox", 1, "Velocidade", "", true, true},
        ControlCase{"cbESC", "QComboBox", 1, "Retorno ESC", "", true, true},
        ControlCase{"btSTBAUD", "QPushButton", 1, "Velocidade Baud", "Velocidade da comunicação serial", true, true},
        ControlCase{"btSTVEL485", "QPushButton", 1, "Velocidade 485", "Velocidade da comunicação RS485", true, true},
        ControlCase{"btESC", "QPushButton", 1, "Retorno ESC", "Versão do retorno ESC", true, true},
        ControlCase{"btnGravar", "QPushButton", 1, "Gravar", "Grava configuração", true, true},
        ControlCase{"btnRestStatus", "QPushButton", 1, "Reset", "Limpa Grid do pragrama.", true, true},
        ControlCase{"btnIniciaModoTeste", "QPushButton", 2, "Iniciar", "Inicia modo teste", true, true},
        ControlCase{"btnPararModoTeste", "QPushButton", 2, "Parar", "Finaliza modo teste", false, true},
        ControlCase{"Label4", "QLabel", 2, "TM", "", true, true},
        ControlCase{"edTM", "QLineEdit", 2, "TM", "", true, true},
        ControlCase{"Label5", "QLabel", 2, "MSG:", "", true, true},
        ControlCase{"lbBytes", "QLabel", 2, "Bytes da mensagem", "", true, true},
        ControlCase{"edMsg", "QComboBox", 2, "MSG", "", true, true},
        ControlCase{"btnMsg", "QPushButton", 2, "Envia Msg", "", true, true},
        ControlCase{"btnLimpa", "QPushButton", 2, "Limpa", "", true, true},
        ControlCase{"cbAdd", "QCheckBox", 3, "Add", "", true, true},
        ControlCase{"cbHexa", "QCheckBox", 3, "Hexa", "", true, true},
        ControlCase{"cbNLinhas", "QCheckBox", 3, "Exibir Nº Linha", "", true, true},
        ControlCase{"sbClear", "QToolButton", 3, "Limpa", "Limpa", true, true},
        ControlCase{"mmComunicacao", "QPlainTextEdit", 3, "Comunicação", "", true, true},
        ControlCase{"mmLog", "QPlainTextEdit", -1, "Registro", "", true, true},
        ControlCase{"sgMonitor", "QTableWidget", -1, "Monitor", "", true, true}));

TEST_F(MainWindowTest, ShowingTheLogCheckBoxNeitherMovesNorWidensAnything) {
  // Size and page geometry are taken while the box is still hidden, to be compared after it
  // appears.
  const QSize before = window->size();
  const QRect pages = window->pages()->geometry();
  form().cbLogEntrada.setVisible(true);
  QApplication::processEvents();
  auto* box = find<QCheckBox>("cbLogEntrada");
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(window->size(), before);
  EXPECT_EQ(window->pages()->geometry(), pages);
  // The box's right edge, in window coordinates, must not pass the window's width: room for it has
  // to be there already.
  EXPECT_LE(box->mapTo(window.get(), QPoint(box->width(), 0)).x(), window->width());
}

TEST_F(MainWindowTest, ComboBoxesListTheirItemsAndStartEmpty) {
  struct Case {
    const char* name;
    QStringList items;
  };
  const Case cases[] = {
      {"cbSTBAUD", {"57600", "115200", "38400", "230400"}},
      {"cbSTVEL485", {"177 kbps", "345 kbps"}},
      {"cbESC", {"ESC - V3.0", "ESC - V2.0"}},
      {"edMsg", {"Teste de Escrita", "12345678901234567890", "ABCDEFGHIJKLMNOPQRSTUVXWYZ0123456789012", ""}},
  };
  // Qt selects the first item by itself when items are added to an empty combo box. The empty
  // current text shows that this selection was undone or prevented. The last item of edMsg is an
  // empty string and belongs to the list.
  for (const Case& c : cases) {
    auto* box = find<QComboBox>(c.name);
    ASSERT_NE(box, nullptr);
    QStringList shown;
    for (int i = 0; i < box->count(); ++i) shown << box->itemText(i);
    EXPECT_EQ(shown, c.items) << c.name;
    EXPECT_TRUE(box->isEditable()) << c.name;
    EXPECT_EQ(box->currentText(), QString()) << c.name;
  }
}

TEST_F(MainWindowTest, EveryToolButtonShowsAPictureAndTheSeparatorIs85Wide) {
  auto* bar = find<QToolBar>("ToolBar1");
  ASSERT_NE(bar, nullptr);
  // Direct children only, so buttons nested deeper in other widgets of the bar are not picked up.
  const auto buttons = bar->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
  int pictures = 0;
  const QStringList names = {"tbExplorar", "tbGerenciador", "tbArquivoConfiguracao", "tbGerarArquivo", "tbConfiguracaoPrograma", "tbAjuda", "tbImagemComutadora"};
  for (QToolButton* button : buttons) {
    if (!names.contains(button->objectName())) continue;  // the bar's own extension button
    EXPECT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
    // An icon made from a picture that cannot be loaded is not null but yields an empty pixmap, so
    // the picture is really rendered and measured.
    QImage image = button->icon().pixmap(24, 24).toImage();
    EXPECT_GT(image.width(), 0);
    ++pictures;
  }
  // The loop passes over names it does not know and would be silent about a missing button; the
  // count catches that.
  EXPECT_EQ(pictures, 7);
  auto* gap = find<QWidget>("tbEspaco");
  ASSERT_NE(gap, nullptr);
  EXPECT_EQ(gap->width(), 85);
  // The separator stands between the file buttons and the settings button.
  EXPECT_LT(find<QWidget>("tbGerarArquivo")->x(), gap->x());
  EXPECT_LT(gap->x(), find<QWidget>("tbConfiguracaoPrograma")->x());
}

TEST_F(MainWindowTest, LowerPanelsHoldTheRedLogAndTheMonitorGrid) {
  auto* log = find<QPlainTextEdit>("mmLog");
  EXPECT_TRUE(log->isReadOnly());
  EXPECT_TRUE(log->font().bold());
  EXPECT_EQ(log->font().pointSize(), 10);
  EXPECT_EQ(log->palette().color(QPalette::Text), QColor(Qt::red));
  EXPECT_EQ(find<QWidget>("Panel2")->width(), 378);

  auto* grid = find<QTableWidget>("sgMonitor");
  EXPECT_EQ(grid->columnCount(), 3);
  // Row 0 holds the headings, which leaves 11 rows for terminals.
  EXPECT_EQ(grid->rowCount(), 12);
  EXPECT_EQ(grid->columnWidth(0), 30);
  EXPECT_EQ(grid->columnWidth(1), 50);
  EXPECT_EQ(grid->columnWidth(2), 185);
  EXPECT_EQ(grid->rowHeight(5), 18);
  // Headings and terminal numbers are fixed cells: never selected, never edited.
  EXPECT_FALSE(grid->item(0, 1)->flags() & Qt::ItemIsSelectable);
  EXPECT_FALSE(grid->item(3, 0)->flags() & Qt::ItemIsSelectable);
  // A cell with a terminal's state can be selected but not edited: its text is changed by the
  // program, not by the user.
  EXPECT_TRUE(grid->item(3, 1)->flags() & Qt::ItemIsSelectable);
  EXPECT_FALSE(grid->item(3, 1)->flags() & Qt::ItemIsEditable);

  auto* status = find<QLabel>("stbStatus.Panels[0]");
  auto* connection = find<QLabel>("stbStatus.Panels[1]");
  EXPECT_EQ(status->text(), QStringLiteral("STATUS"));
  EXPECT_EQ(connection->text(), QStringLiteral("Desconectado"));
  EXPECT_EQ(status->width(), 60);
  // A lower bound, where the first panel has an exact width, so this panel may be wider.
  EXPECT_GE(connection->width(), 120);
}

TEST_F(MainWindowTest, PortListHasTheRefreshPopUpMenu) {
  auto* menu = find<QMenu>("PopupMenu1");
  ASSERT_NE(menu, nullptr);
  // Asserted before the test indexes the first action.
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Atualiza"));
  int refreshes = 0;
  // Replaces the program's own refresh, so the test sees that the menu entry reaches the model's
  // handler and nothing else happens.
  form().miAtualiza.onClick = [&] { ++refreshes; };
  menu->actions()[0]->trigger();
  EXPECT_EQ(refreshes, 1);
}

// Each tool button, clicked in the window, does its job through the platform.
TEST_F(MainWindowTest, ToolButtonsClickedInTheWindowReachThePlatform) {
  // A tool button and a function that counts its traces in the rig's doubles. The counts grow over
  // the whole test, so they are compared before and after each click.
  struct Case {
    const char* name;
    std::function<std::size_t(TestRig&)> effects;
  };
  const Case cases[] = {
      {"tbExplorar", [](TestRig& r) { return r.launcher.starts.size() + r.launcher.opens.size(); }},
      {"tbGerenciador", [](TestRig& r) { return r.launcher.starts.size() + r.launcher.opens.size(); }},
      {"tbArquivoConfiguracao", [](TestRig& r) { return r.dialogs.openRuns.size(); }},
      {"tbGerarArquivo", [](TestRig& r) { return r.dialogs.boxes.size(); }},  // no port or speed yet: a warning
      {"tbConfiguracaoPrograma", [](TestRig& r) { return static_cast<std::size_t>(r.windows.settingsShown); }},
      {"tbAjuda", [](TestRig& r) { return r.launcher.starts.size() + r.launcher.opens.size(); }},
      {"tbImagemComutadora", [](TestRig& r) { return static_cast<std::size_t>(r.windows.picturesShown); }},
  };
  for (const Case& c : cases) {
    // Buttons that go through the launcher share one sum of starts and opens, so either way of
    // launching counts as the one effect. Taking the count here keeps the earlier buttons out of
    // it.
    std::size_t before = c.effects(rig);
    QTest::mouseClick(find<QToolButton>(c.name), Qt::LeftButton);
    // Exactly one more: a button that did nothing and one that acted twice both fail.
    EXPECT_EQ(c.effects(rig), before + 1) << c.name;
  }
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
}

// A change made by the program shows in the widget and never runs a change handler.
struct ModelChangeCase {
  // A change made on the model, and a check that the widget shows it. Neither uses a fixture, so
  // two suites with different timing can share the cases.
  const char* what;
  std::function<void(MainForm&)> change;
  std::function<bool(MainWindow&)> shown;
};

// These suites have no name generator either; this labels a failing case.
std::ostream& operator<<(std::ostream& out, const ModelChangeCase& c) { return out << c.what; }

class ModelChanges : public MainWindowTest, public ::testing::WithParamInterface<ModelChangeCase> {};

// Counts the runs of the handlers that a change made by the program must not reach.
void countChangeHandlers(MainForm& f, int& runs) {
  // Each handler gets its own copy of this lambda, but the copies add to the same `runs`, which
  // must live as long as the handlers may be called.
  auto count = [&runs] { ++runs; };
  f.edPorta.onChange = count;
  f.edTM.onChange = count;
  f.edMsg.onChange = count;
  f.cbSTBAUD.onChange = count;
  f.pcPaginas.onChange = count;
  f.lbListaCOM.onClick = count;
  f.sgMonitor.onClick = count;
  // The handlers of these two check boxes are emptied instead of counted, so the program's own
  // reaction to them stays out of the test.
  f.cbAdd.onClick = nullptr;
  f.cbLogEntrada.onClick = nullptr;
}

TEST_P(ModelChanges, ShowInTheWidgetWithoutRunningChangeHandlers) {
  int handlerRuns = 0;
  // Installed before the change is made, so a handler run by the change itself is counted as well
  // as one run later by the widget's update.
  countChangeHandlers(form(), handlerRuns);

  GetParam().change(form());
  QApplication::processEvents();
  // Brings over what the event loop may not have delivered yet, so the check does not depend on
  // timing.
  window->showPendingChanges();
  EXPECT_TRUE(GetParam().shown(*window));
  // Guards against an echo: the widget's own change signal, set off by the update, must not come
  // back to the model as if the user had acted.
  EXPECT_EQ(handlerRuns, 0);
}

// The same changes made while the window is built but not yet drawn, when the pages out of sight
// have no controls yet: they show once it has been drawn.
class ModelChangesBeforeTheFirstPicture : public ::testing::TestWithParam<ModelChangeCase> {
 protected:
  // Builds the window but does not show it. MainWindowTest cannot serve as base here, since its
  // constructor shows the window and waits for the pages to be filled.
  ModelChangesBeforeTheFirstPicture() {
    doubles::guiApp();
    rig.start();
    window = std::make_unique<MainWindow>(*rig.app);
  }
  TestRig rig;
  std::unique_ptr<MainWindow> window;
};

TEST_P(ModelChangesBeforeTheFirstPicture, ShowOnceTheWindowIsDrawn) {
  int handlerRuns = 0;
  countChangeHandlers(rig.app->form(), handlerRuns);

  // Comes before the window is shown, so the model has to keep the change until there is a control
  // to show it.
  GetParam().change(rig.app->form());
  doubles::showMainWindow(*window);
  window->showPendingChanges();
  EXPECT_TRUE(GetParam().shown(*window));
  EXPECT_EQ(handlerRuns, 0);
}

// Finds a widget without a fixture and without recording a failure; it gives null when there is
// none.
template <typename W>
W* child(MainWindow& w, const char* name) {
  return w.findChild<W*>(QString::fromLatin1(name));
}

// The cell positions differ in order: setCell(1, 4, "ON") takes column then row, while the
// widget's item(4, 1) takes row then column. Texts given to the model are Windows-1252 bytes:
// "\xE7\x80" must show as "ç€".
const ModelChangeCase kModelChanges[] = {
        ModelChangeCase{"edit text", [](MainForm& f) { f.edPorta.setText("COM7"); },
                        [](MainWindow& w) { return child<QLineEdit>(w, "edPorta")->text() == "COM7"; }},
        ModelChangeCase{"edit text in Windows-1252", [](MainForm& f) { f.edTM.setText("\xE7\x80"); },
                        [](MainWindow& w) { return child<QLineEdit>(w, "edTM")->text() == QStringLiteral("ç€"); }},
        ModelChangeCase{"drop-down selection", [](MainForm& f) { f.cbSTBAUD.setItemIndex(3); },
                        [](MainWindow& w) {
                          auto* box = child<QComboBox>(w, "cbSTBAUD");
                          // Index and text are both checked, because an editable box can show a
                          // text without having its item selected.
                          return box->currentIndex() == 3 && box->currentText() == "230400";
                        }},
        ModelChangeCase{"drop-down cleared",
                        [](MainForm& f) {
                          // Selects "115200" first so that the clearing is a real change; a box
                          // that starts at -1 would have nothing to clear.
                          f.cbSTBAUD.setItemIndex(1);
                          f.cbSTBAUD.setItemIndex(-1);
                        },
                        [](MainWindow& w) { return child<QComboBox>(w, "cbSTBAUD")->currentText().isEmpty(); }},
        ModelChangeCase{"drop-down free text", [](MainForm& f) { f.edMsg.setText("Ol\xE1"); },
                        [](MainWindow& w) { return child<QComboBox>(w, "edMsg")->currentText() == QStringLiteral("Olá"); }},
        ModelChangeCase{"page", [](MainForm& f) { f.pcPaginas.setActivePage(2); },
                        [](MainWindow& w) { return w.pages()->currentIndex() == 2; }},
        ModelChangeCase{"list items and selection",
                        [](MainForm& f) {
                          f.lbListaCOM.setItems({"COM1 - /dev/ttyS0", "COM3 - /dev/ttyUSB0"});
                          f.lbListaCOM.setItemIndex(1);
                        },
                        [](MainWindow& w) {
                          auto* list = child<QListWidget>(w, "lbListaCOM");
                          // The count is tested first, so item(1) is reached only when there is a
                          // second entry.
                          return list->count() == 2 && list->currentRow() == 1 &&
                                 list->item(1)->text() == "COM3 - /dev/ttyUSB0";
                        }},
        ModelChangeCase{"grid cell", [](MainForm& f) { f.sgMonitor.setCell(1, 4, "ON"); },
                        [](MainWindow& w) { return child<QTableWidget>(w, "sgMonitor")->item(4, 1)->text() == "ON"; }},
        ModelChangeCase{"label", [](MainForm& f) { f.lbTERM.setCaption("07"); },
                        [](MainWindow& w) {
                          auto* label = child<QLabel>(w, "lbTERM");
                          // The accessible name must follow the caption; otherwise a screen reader
                          // would go on saying the old number.
                          return label->text() == "07" && label->accessibleName() == "07";
                        }},
        ModelChangeCase{"check box", [](MainForm& f) { f.cbAdd.setChecked(false); },
                        [](MainWindow& w) { return !child<QCheckBox>(w, "cbAdd")->isChecked(); }},
        ModelChangeCase{"shown", [](MainForm& f) { f.cbLogEntrada.setVisible(true); },
                        [](MainWindow& w) { return child<QCheckBox>(w, "cbLogEntrada")->isVisible(); }},
        ModelChangeCase{"enabled", [](MainForm& f) { f.btnParar.setEnabled(true); },
                        [](MainWindow& w) { return child<QPushButton>(w, "btnParar")->isEnabled(); }},
        ModelChangeCase{"status panel", [](MainForm& f) { f.stbStatus.setPanel(1, "Conectado..."); },
                        [](MainWindow& w) { return child<QLabel>(w, "stbStatus.Panels[1]")->text() == "Conectado..."; }},
        ModelChangeCase{"log line", [](MainForm& f) { f.mmLog.addLine("Porta COM fechada!"); },
                        [](MainWindow& w) {
                          // Each line added to the log ends with a line break, the last one
                          // included.
                          return child<QPlainTextEdit>(w, "mmLog")->toPlainText() == "Porta COM fechada!\n";
                        }}};

INSTANTIATE_TEST_SUITE_P(Mirror, ModelChanges, ::testing::ValuesIn(kModelChanges));
// The prefix Mirror can be used twice because the two suites have different fixtures. The same
// table thus runs once on a shown window and once on one not yet drawn.
INSTANTIATE_TEST_SUITE_P(Mirror, ModelChangesBeforeTheFirstPicture, ::testing::ValuesIn(kModelChanges));

// A page turned to before the window is first drawn shows its controls with its first picture.
TEST(MainWindowStart, APageTurnedToBeforeTheFirstPictureShowsItsControls) {
  // Written without the fixture, whose constructor would already have shown the window on the
  // first page.
  doubles::guiApp();
  TestRig rig;
  rig.start();
  MainWindow window(*rig.app);
  rig.app->form().pcPaginas.setActivePage(3);
  window.show();  // the picture is drawn by the loop, after this: what is visible now is in it
  for (const char* name : {"cbAdd", "cbHexa", "cbNLinhas", "sbClear", "mmComunicacao"}) {
    auto* control = child<QWidget>(window, name);
    // No events have been run since show(), so a control that is filled in later by the loop would
    // be missing here.
    ASSERT_NE(control, nullptr) << name;
    EXPECT_TRUE(control->isVisible()) << name;
  }
  // Shows that the other pages did not come to the front along with the one turned to.
  EXPECT_FALSE(child<QWidget>(window, "btnGravar")->isVisible());
}

// What the user does reaches the model and its handler once.
TEST_F(MainWindowTest, UserTypingAndClicksReachTheirHandlersOnce) {
  // The handlers below replace the program's own, so turning pages or sending a message here has
  // no effect beyond the counters.
  MainForm& f = form();
  int edits = 0, clicks = 0, pages = 0, boxes = 0, selections = 0;
  f.edTM.onChange = [&] { ++edits; };
  f.btnMsg.onClick = [&] { ++clicks; };
  f.pcPaginas.onChange = [&] { ++pages; };
  f.cbSTBAUD.onChange = [&] { ++selections; };
  f.cbLogEntrada.onClick = [&] { ++boxes; };

  showPage(2);
  auto* edTM = find<QLineEdit>("edTM");
  // The typed characters replace the selected text, which makes the result exactly "25".
  edTM->selectAll();
  QTest::keyClicks(edTM, "25");
  EXPECT_EQ(f.edTM.text(), "25");
  EXPECT_EQ(edits, 2);  // one change per typed character

  QTest::mouseClick(find<QPushButton>("btnMsg"), Qt::LeftButton);
  EXPECT_EQ(clicks, 1);

  window->pages()->setCurrentIndex(1);  // as a click on the tab
  EXPECT_EQ(f.pcPaginas.activePage(), 1);
  EXPECT_EQ(pages, 1);

  auto* baud = find<QComboBox>("cbSTBAUD");
  // Emits the box's signal without moving its current index, so the test shows what the model
  // makes of the signal: item 2 is "38400".
  baud->activated(2);  // as a pick from the list
  EXPECT_EQ(f.cbSTBAUD.itemIndex(), 2);
  EXPECT_EQ(f.cbSTBAUD.text(), "38400");
  EXPECT_EQ(selections, 1);
  // The caret stands at the end, so "38400" becomes "384009". That is free text, and the selection
  // falls to -1.
  QTest::keyClicks(baud->lineEdit(), "9");
  EXPECT_EQ(f.cbSTBAUD.itemIndex(), -1);
  EXPECT_EQ(f.cbSTBAUD.text(), "384009");
  EXPECT_EQ(selections, 2);
  // Typing an item's text selects nothing, Enter included.
  baud->lineEdit()->selectAll();
  QTest::keyClicks(baud->lineEdit(), "57600");
  // In an editable QComboBox, Return normally chooses the entry with the same text. Here index -1
  // must remain, and the key must not count as a change: 2 so far plus the 5 characters of "57600"
  // make 7.
  QTest::keyClick(baud->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(f.cbSTBAUD.itemIndex(), -1);
  EXPECT_EQ(f.cbSTBAUD.text(), "57600");
  EXPECT_EQ(selections, 7);  // one change per typed character

  f.cbLogEntrada.setVisible(true);
  // The box has to be visible and laid out before a mouse click can hit it.
  QApplication::processEvents();
  QTest::mouseClick(find<QCheckBox>("cbLogEntrada"), Qt::LeftButton);
  EXPECT_TRUE(f.cbLogEntrada.checked());
  EXPECT_EQ(boxes, 1);
}

TEST_F(MainWindowTest, ClickOnADisabledModelLeavesTheWidgetAsTheModelIs) {
  MainForm& f = form();
  int clicks = 0;
  f.cbHexa.onClick = [&] { ++clicks; };
  showPage(3);
  auto* hexa = find<QCheckBox>("cbHexa");
  // The widget can be clicked while the model refuses: the model has the last word.
  f.cbHexa.setEnabled(false);
  // Enabled again behind the model's back, after the model was disabled. This produces the
  // disagreement the test needs: a widget that takes the click and a model that refuses it.
  hexa->setEnabled(true);
  QTest::mouseClick(hexa, Qt::LeftButton);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(f.cbHexa.checked());
  // The click toggles the QCheckBox by itself, so the widget must be set back to the model's state
  // after the refusal.
  EXPECT_FALSE(hexa->isChecked());
}

TEST_F(MainWindowTest, ListClickRunsTheClickHandlerOncePerClick) {
  MainForm& f = form();
  f.lbListaCOM.setItems({"COM1", "COM2", "COM3"});
  int clicks = 0;
  f.lbListaCOM.onClick = [&] { ++clicks; };
  auto* list = find<QListWidget>("lbListaCOM");
  // Lets the new items reach the list and be laid out, as the rectangle of the second one is
  // needed next.
  QApplication::processEvents();
  QRect second = list->visualItemRect(list->item(1));
  // Item views receive the mouse in their viewport, and visualItemRect() gives its rectangle in
  // the viewport's coordinates.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(f.lbListaCOM.itemIndex(), 1);
  EXPECT_EQ(clicks, 1);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());  // same item again
  EXPECT_EQ(clicks, 2);
  list->setFocus();
  // Moving the selection with the keyboard counts like a click: from item 1 to item 2, as the
  // third run of the handler.
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(f.lbListaCOM.itemIndex(), 2);
  EXPECT_EQ(clicks, 3);
}

TEST_F(MainWindowTest, ThePortListDrawsItsPlaceholderLineWithoutAddingAnItem) {
  MainForm& f = form();
  // The placeholder text belongs to the subclass, so the plain QListWidget that the name finds is
  // cast and checked.
  auto* list = dynamic_cast<PlaceholderListWidget*>(find<QListWidget>("lbListaCOM"));
  ASSERT_NE(list, nullptr);
  showPage(0);
  f.lbListaCOM.setItems({});
  f.lbListaCOM.setPlaceholderText("");
  QApplication::processEvents();
  // The reference picture: no items and no placeholder line.
  const QImage blank = list->grab().toImage();

  f.lbListaCOM.setPlaceholderText("Nenhuma porta serial encontrada: conecte o adaptador USB.");
  QApplication::processEvents();
  // The line must stay out of the items, or the user could select it as if it were a port.
  EXPECT_EQ(list->count(), 0);
  EXPECT_EQ(list->placeholderText(), QStringLiteral("Nenhuma porta serial encontrada: conecte o adaptador USB."));
  EXPECT_EQ(list->accessibleDescription(), list->placeholderText());
  // Compares pixels with the blank picture, since the property could hold the text without
  // anything being painted.
  EXPECT_NE(list->grab().toImage(), blank) << "the line is not drawn";

  // With entries the line goes below them; the entries stay the only items.
  f.lbListaCOM.setItems({"Porta Comunica\xE7\xE3o (COM1)"});
  f.lbListaCOM.setPlaceholderText("Sem permiss\xE3o para abrir as portas");
  QApplication::processEvents();
  EXPECT_EQ(list->count(), 1);
  EXPECT_EQ(list->placeholderText(), QStringLiteral("Sem permissão para abrir as portas"));
}

TEST_F(MainWindowTest, GridClickSelectsTheTerminalCell) {
  MainForm& f = form();
  int clicks = 0;
  f.sgMonitor.onClick = [&] { ++clicks; };
  auto* grid = find<QTableWidget>("sgMonitor");
  // The item is addressed by row then column, so the click should arrive in the model as row 5,
  // column 2.
  QRect cell = grid->visualItemRect(grid->item(5, 2));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(f.sgMonitor.row(), 5);
  EXPECT_EQ(f.sgMonitor.column(), 2);
  EXPECT_EQ(clicks, 1);
}

// The terminal chosen by the program is taken back by clicking the cell that is still current.
TEST_F(MainWindowTest, GridClickOnTheCurrentCellChoosesItsTerminalAgain) {
  MainForm& f = form();
  auto* grid = find<QTableWidget>("sgMonitor");
  QRect row5 = grid->visualItemRect(grid->item(5, 1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row5.center());
  // Row 5 is terminal "04", one less than the row. The program's own click handler is still
  // installed here, and it is what sets the caption.
  ASSERT_EQ(f.lbTERM.caption(), "04");
  f.lbTERM.setCaption("07");  // as test mode moves it to a terminal that came on line

  // The current cell does not change with this click. A grid that reported nothing but changes of
  // the current cell would leave "07" standing.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row5.center());
  EXPECT_EQ(f.lbTERM.caption(), "04");

  int clicks = 0;
  // From here on clicks are only counted, and the caption no longer follows them.
  f.sgMonitor.onClick = [&] { ++clicks; };
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(8, 2)).center());
  EXPECT_EQ(clicks, 1);  // a click that moves the current cell runs the handler once
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(0, 2)).center());
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(3, 0)).center());
  EXPECT_EQ(clicks, 1);  // headings and addresses are not cells to choose
  // The refused clicks must not move the model either: it stays on row 8, the last cell chosen.
  EXPECT_EQ(f.sgMonitor.row(), 8);
}

// Characters typed into the communication memo become one Windows-1252 byte each and are never shown.
TEST_F(MainWindowTest, TypedCharactersReachTheKeyHandlerAsBytesAndAreNotShown) {
  std::string typed;
  // Replaces the program's handler, so the keys are collected as bytes and nothing is sent to a
  // port.
  form().mmComunicacao.onKeyPress = [&](char key) { typed.push_back(key); };
  int cancels = 0;
  form().btnCancelar.onClick = [&] { ++cancels; };
  window->pages()->setCurrentIndex(3);
  MemoWidget* memo = window->communicationMemo();
  memo->setFocus();
  QTest::keyClicks(memo, "t0");
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClick(memo, Qt::Key_Escape);
  for (QString text : {QStringLiteral("é"), QStringLiteral("€")}) {
    // Built by hand with key code 0, so the text alone says which character was typed. Each of the
    // two letters must come out as a single byte, E9 and 80.
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(memo, &key);
  }
  QTest::keyClick(memo, Qt::Key_Left);  // no character: moves the caret, sends nothing
  // Delete is an editing key, not a typed character, even where the platform gives it one.
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
  // The event carries the text 0x7F, so a memo that looked at the text alone would pass it on as a
  // character.
  QApplication::sendEvent(memo, &del);
  QTest::keyClick(memo, Qt::Key_Backspace);

  // Seven bytes in the order typed: t, 0, carriage return for Enter, 1B for Esc, E9, 80 and
  // backspace. The Left and Delete keys in between leave no trace.
  EXPECT_EQ(typed, std::string("t0\r\x1b") + "\xE9" + "\x80" + "\b");
  window->showPendingChanges();
  EXPECT_TRUE(memo->toPlainText().isEmpty());
  EXPECT_EQ(cancels, 0);  // Esc belongs to the memo here
}

TEST_F(MainWindowTest, TypingWithThePortClosedSendsAndShowsNothing) {
  window->pages()->setCurrentIndex(3);
  MemoWidget* memo = window->communicationMemo();
  memo->setFocus();
  // Turning to this page can open the port, as the next test shows once a port name is set. The
  // test is about a closed one, so it stops if the port is open.
  ASSERT_FALSE(rig.serial.isOpen());
  QTest::keyClicks(memo, "L05");
  EXPECT_TRUE(rig.serial.writes().empty());
  window->showPendingChanges();
  EXPECT_TRUE(memo->toPlainText().isEmpty());
  // Checked in the model as well as in the widget, so a typed text is not merely hidden from view.
  EXPECT_TRUE(form().mmComunicacao.text().empty());
}

// The whole communication page through the window: the page opens the port, typed keys go out
// and into the log, receptions come in at the top with their numbers.
TEST_F(MainWindowTest, CommunicationPageWorksThroughTheWindow) {
  // The name is set before the page is turned to, because turning to the page is what opens the
  // port.
  form().edPorta.setText("COM4");
  window->pages()->setCurrentIndex(3);  // as the user's click on the tab
  ASSERT_TRUE(rig.serial.isOpen());
  MemoWidget* memo = window->communicationMemo();

  QTest::keyClicks(memo, "t01d");
  // Each key goes out in a write of its own, and lower case letters are sent as capitals: "t01d"
  // leaves as T, 0, 1, D.
  EXPECT_EQ(rig.serial.writes(), (std::vector<Bytes>{"T", "0", "1", "D"}));
  window->showPendingChanges();
  // The four keys share one line of the log, and the memo itself shows no echo of them.
  EXPECT_EQ(find<QPlainTextEdit>("mmLog")->toPlainText(), QStringLiteral("T01D\n"));
  EXPECT_TRUE(memo->toPlainText().isEmpty());

  rig.serial.arrive("1");
  // The rig's loop is moved on by hand between the two arrivals, so each is handled as a reception
  // with its own number; together they would not test the numbering.
  rig.loop.advance(5);
  rig.serial.arrive("2");
  rig.loop.advance(5);
  window->showPendingChanges();
  // The newest reception stands at the top, so number 002 comes before 001.
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("Linha 002 - 2\nLinha 001 - 1\n"));
}

TEST_F(MainWindowTest, EscapeClicksCancelOnlyWhileTheButtonCanBeUsed) {
  MainForm& f = form();
  int cancels = 0;
  f.btnCancelar.onClick = [&] { ++cancels; };
  auto* edPorta = find<QLineEdit>("edPorta");
  edPorta->setFocus();
  // The key is pressed in the text field, not on the button, and still has to reach the button's
  // handler.
  QTest::keyClick(edPorta, Qt::Key_Escape);
  EXPECT_EQ(cancels, 1);

  f.btnCancelar.setEnabled(false);
  QTest::keyClick(edPorta, Qt::Key_Escape);
  EXPECT_EQ(cancels, 1);

  // Enabled again, so that in the last step nothing but the hidden page can hold the click back.
  f.btnCancelar.setEnabled(true);
  showPage(1);  // the button is on a page that is not shown
  auto* edit = find<QComboBox>("cbSTBAUD");
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_EQ(cancels, 1);
}

TEST_F(MainWindowTest, ClosingTheWindowRunsTheProgramsCloseAndAFailedDatabaseWriteDoesNotKeepItOpen) {
  // Ticks the option through the settings dialog before the close.
  rig.inSettingsDialog([](SettingsForm& settings) { settings.cbLimpaLista.userClick(); });
  // Makes the database double fail, so the close meets an error on its way.
  rig.comDb.fail = true;
  // Closes twice, showing the window again in between, to see that the failure neither blocks a
  // close nor is reported again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    window->show();
    // close() returns false when the window refuses to close, so the answer is checked along with
    // the visibility.
    EXPECT_TRUE(window->close()) << attempt;
    EXPECT_FALSE(window->isVisible()) << attempt;
    // Reported at the first close only; the second does not meet the same error.
    EXPECT_EQ(rig.dialogs.errorReports.size(), 1u) << attempt;
  }
  // The double recorded no write, which confirms that the closes above met the failure.
  EXPECT_TRUE(rig.comDb.writesMade.empty());
}

}  // namespace
}  // namespace lumtor::qt_ui
