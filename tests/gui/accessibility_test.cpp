// What a screen reader hears and what a keyboard reaches: Portuguese names for every control,
// never an internal one; tab order, access keys, F1 and a focus mark that follows the focus.
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

#include "core/serial/switcher_speeds.h"
#include "core/ui/settings_form.h"
#include "qt/keyboard.h"
#include "qt/main_window.h"
#include "qt/settings_dialog_widget.h"
#include "testing/case_names.h"
#include "testing/recording_platform.h"
#include "testing/test_rig.h"
#include "tests/gui/gui_app.h"

namespace lumtor::qt_ui {
namespace {

using lumtor::doubles::NameFromWhat;
using lumtor::doubles::TestRig;

// Every accessible object below `root`, as a screen reader walks them.
void walk(QAccessibleInterface* root, const std::function<void(QAccessibleInterface*)>& visit) {
  // Visits the parent before its children, depth first. `root` is used at once and so must not be
  // null.
  visit(root);
  for (int i = 0; i < root->childCount(); ++i) {
    // An accessible object may give null for one of its child indexes; such a gap is skipped and
    // the walk goes on with the next index.
    if (QAccessibleInterface* child = root->child(i)) walk(child, visit);
  }
}

// What a screen reader says that is the internal name of some control of `window`.
QStringList internalNamesSpoken(QWidget* window) {
  QSet<QString> internal;
  for (QObject* object : window->findChildren<QObject*>()) {
    // Unnamed objects are left out: with an empty string in the set, each accessible object that
    // has an empty name would count as speaking an internal one. Plain QObjects such as actions
    // are included, not just widgets.
    if (!object->objectName().isEmpty()) internal.insert(object->objectName());
  }
  QStringList spoken;
  // Walks accessible objects rather than widgets, so parts without a widget of their own, such as
  // table cells, are checked too.
  walk(QAccessible::queryAccessibleInterface(window), [&](QAccessibleInterface* accessible) {
    const QString name = accessible->text(QAccessible::Name);
    // The match is on the whole name and minds case: "Porta" passes although a control is named
    // "edPorta". A name spoken by two objects is listed twice.
    if (internal.contains(name)) spoken << name;
  });
  return spoken;
}

// Widgets a keyboard can land on whose screen reader name is empty.
QStringList focusableWithoutName(QWidget* window) {
  QStringList unnamed;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    // Qt::TabFocus is one bit that StrongFocus and WheelFocus also contain. A widget with a focus
    // proxy hands the focus on, and the proxy is checked in its own right. Widgets of another
    // top-level window, such as a pop-up, are passed over. Visibility is not tested, so controls
    // on pages out of sight count as well.
    if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy() || widget->window() != window) continue;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    if (accessible && accessible->text(QAccessible::Name).isEmpty()) {
      // The class name still tells which widget it is when the object name is empty too.
      unnamed << widget->objectName() + " (" + widget->metaObject()->className() + ")";
    }
  }
  return unnamed;
}

// Gives the tests a started program behind a window that is shown, filled and active.
class AccessibilityTest : public ::testing::Test {
 protected:
  // The order matters: Qt needs the application object before the first widget, and the rig is
  // started before the window is built on its app. The window is then made active because
  // QApplication::focusWidget() stays null while no window of the program is active.
  AccessibilityTest() {
    doubles::guiApp();
    rig.start();
    window = std::make_unique<MainWindow>(*rig.app);
    doubles::showMainWindow(*window);
    QApplication::setActiveWindow(window.get());
    QApplication::processEvents();
  }
  MainForm& form() { return rig.app->form(); }
  template <typename W = QWidget>
  W* find(const QString& name) {
    W* widget = window->findChild<W*>(name);
    EXPECT_NE(widget, nullptr) << name.toStdString();
    return widget;
  }
  // Asks the accessible interface and not the widget's accessibleName(), so it hears the final
  // answer, including what Qt falls back on when no name was set.
  QString spoken(const char* name, QAccessible::Text text = QAccessible::Name) {
    return QAccessible::queryAccessibleInterface(find(QString::fromLatin1(name)))->text(text);
  }

  // Declared before the window so that it is destroyed after it: the window is built on a
  // reference to the rig's app.
  TestRig rig;
  std::unique_ptr<MainWindow> window;
};

TEST_F(AccessibilityTest, NoControlIsAnnouncedByItsInternalName) {
  for (int page = 0; page < window->pages()->count(); ++page) {
    // The page is changed in the model; the events are run so that the view has followed before
    // the walk.
    form().pcPaginas.setActivePage(page);
    QApplication::processEvents();
    EXPECT_EQ(internalNamesSpoken(window.get()), QStringList()) << "page " << page;
  }
  // An empty label is called by what it will show.
  EXPECT_EQ(form().lbBytes.caption(), "");
  EXPECT_EQ(spoken("lbBytes"), QStringLiteral("Bytes da mensagem"));
}

TEST_F(AccessibilityTest, EveryControlTheKeyboardReachesHasAName) {
  // Comparing lists rather than testing for emptiness makes a failure print the offending widgets.
  EXPECT_EQ(focusableWithoutName(window.get()), QStringList());
}

// One field and the name it must be spoken by, written in UTF-8.
struct SpokenCase {
  const char* what;  // object name
  const char* name;
};

// Lets GoogleTest print the object name of a failing case in place of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const SpokenCase& c) { return out << c.what; }

class SpokenNames : public AccessibilityTest, public ::testing::WithParamInterface<SpokenCase> {};

// A field is called by its label and says what it holds; its object name stays the internal one.
TEST_P(SpokenNames, FieldIsCalledByItsLabelAndDescribed) {
  const SpokenCase& c = GetParam();
  EXPECT_EQ(spoken(c.what), QString::fromUtf8(c.name));
  const QString description = spoken(c.what, QAccessible::Description);
  EXPECT_FALSE(description.isEmpty());
  // A description that repeats the name would make the screen reader say the same thing twice.
  EXPECT_NE(description, spoken(c.what));
  // The cast gives null for fields of other kinds, which skip this block. For a box, the inner
  // text field must give the same name and description as the box itself.
  if (auto* box = qobject_cast<QComboBox*>(find(QString::fromLatin1(c.what)))) {
    // The text field inside an editable box is where a screen reader lands.
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(box->lineEdit());
    EXPECT_EQ(field->text(QAccessible::Name), QString::fromUtf8(c.name));
    EXPECT_EQ(field->text(QAccessible::Description), description);
  }
}

// edMsg is an editable combo box although its name resembles those of the line edits edPorta and
// edTM, so it takes the combo box branch as well.
INSTANTIATE_TEST_SUITE_P(Fields, SpokenNames,
                         ::testing::Values(SpokenCase{"edPorta", "Porta"}, SpokenCase{"cbSTBAUD", "Baud"},
                                           SpokenCase{"cbSTVEL485", "Velocidade"},
                                           SpokenCase{"cbESC", "Retorno ESC"}, SpokenCase{"edTM", "TM"},
                                           SpokenCase{"edMsg", "MSG"}, SpokenCase{"mmLog", "Registro"},
                                           SpokenCase{"mmComunicacao", "Comunicação"},
                                           SpokenCase{"sgMonitor", "Monitor"}),
                         NameFromWhat());

// With a caption, the caption is the name and the hint the description; with a picture alone, the
// hint has to serve as the name.
TEST_F(AccessibilityTest, ButtonsWithACaptionAreDescribedByTheirHint) {
  EXPECT_EQ(spoken("btnGravar"), QStringLiteral("Gravar"));
  EXPECT_EQ(spoken("btnGravar", QAccessible::Description), QStringLiteral("Grava configuração"));
  // A picture button is called by its hint.
  EXPECT_EQ(spoken("tbImagemComutadora"), QStringLiteral("Ver imagem da Comutadora USB"));
}

TEST_F(AccessibilityTest, StatusPanelsAreCalledByTheirText) {
  EXPECT_EQ(spoken("stbStatus.Panels[1]"), QStringLiteral("Desconectado"));
  form().stbStatus.setPanel(1, "Conectado [COM3 : 115.200]");
  // Brings the model's change into the widgets at once, so the check does not depend on when the
  // event loop would do it.
  window->showPendingChanges();
  EXPECT_EQ(spoken("stbStatus.Panels[1]"), QStringLiteral("Conectado [COM3 : 115.200]"));
}

// Builds the dialog without the main window. The form, the dialogs double and the dispatcher are
// declared before the dialog that refers to them, so they outlive it.
TEST(SettingsDialogAccessibility, NoControlIsAnnouncedByItsInternalName) {
  doubles::guiApp();
  SettingsForm form{speedItemsInTableOrder()};
  // Set before the dialog is built, so that this box is checked as a visible control too.
  form.cmbBaud.setVisible(true);
  lumtor::doubles::RecordingDialogs dialogs;
  Dispatcher dispatcher(dialogs);
  SettingsDialogWidget dialog(form, dispatcher);
  dialog.show();
  QApplication::processEvents();
  EXPECT_EQ(internalNamesSpoken(&dialog), QStringList());
  EXPECT_EQ(focusableWithoutName(&dialog), QStringList());
}

// Tab moves through each page in reading order and on to the log and the grid.
struct TabOrderCase {
  const char* what;
  int page;
  std::vector<const char*> order;  // from the first control of the page
};

class TabOrder : public AccessibilityTest, public ::testing::WithParamInterface<TabOrderCase> {};

TEST_P(TabOrder, FollowsTheReadingOrderOfThePage) {
  const TabOrderCase& c = GetParam();
  form().pcPaginas.setActivePage(c.page);
  QApplication::processEvents();
  // Starts from a known control, since a page change made by the program does not say where the
  // focus is.
  find(QString::fromLatin1(c.order.front()))->setFocus(Qt::TabFocusReason);
  std::vector<std::string> visited;
  for (std::size_t i = 0; i < c.order.size(); ++i) {
    QWidget* focus = QApplication::focusWidget();
    // Stops the test here, as the next step reads through the pointer.
    ASSERT_NE(focus, nullptr);
    while (focus->parentWidget() && focus->objectName().isEmpty()) focus = focus->parentWidget();
    // Records the nearest named ancestor when the focused widget has no name itself.
    visited.push_back(focus->objectName().toStdString());
    // The key goes to the widget that really has the focus, not to the ancestor whose name was
    // recorded. Where the last Tab lands is not checked.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  // Converted to strings so that the texts are compared, not the addresses of the literals.
  EXPECT_EQ(visited, std::vector<std::string>(c.order.begin(), c.order.end()));
}

// btnParar and btnPararModoTeste are absent because they start disabled and Tab passes over
// disabled widgets. The last two lists end at mmLog, so the step on to the grid is checked by the
// first two.
INSTANTIATE_TEST_SUITE_P(
    Pages, TabOrder,
    ::testing::Values(
        TabOrderCase{"porta", 0, {"edPorta", "btnIniciar", "btnCancelar", "lbListaCOM", "mmLog", "sgMonitor"}},
        TabOrderCase{"configuracao", 1,
                     {"cbSTBAUD", "btSTBAUD", "cbSTVEL485", "btSTVEL485", "cbESC", "btESC", "btnGravar",
                      "btnRestStatus", "mmLog", "sgMonitor"}},
        TabOrderCase{"modo_teste", 2, {"btnIniciaModoTeste", "edTM", "btnDiagnostico", "edMsg", "btnMsg", "btnLimpa", "mmLog"}},
        TabOrderCase{"comunicacao", 3, {"cbAdd", "cbHexa", "cbNLinhas", "sbClear", "mmComunicacao", "mmLog"}}),
    NameFromWhat());

// Alt and a letter of the caption clicks the page's main action at once; the caption keeps its
// letters, and the same letter on a hidden page does nothing.
struct AccessKeyCase {
  const char* what;
  int page;
  Qt::Key key;
  const char* button;
  // A pointer to member lets the table name the model's button before any form exists; the test
  // applies it to its own form with `f.*c.model`.
  Button MainForm::*model;
};

class AccessKeys : public AccessibilityTest, public ::testing::WithParamInterface<AccessKeyCase> {};

TEST_P(AccessKeys, ClickThePagesButtonOnly) {
  const AccessKeyCase& c = GetParam();
  MainForm& f = form();
  // These buttons are enabled and given counting handlers, so that a key reaching the wrong one
  // shows up, even one that starts disabled such as btnParar. Replacing the handlers also keeps
  // the program's own actions from running.
  Button* buttons[] = {&f.btnIniciar, &f.btnParar, &f.btnGravar, &f.btnIniciaModoTeste, &f.btnPararModoTeste,
                       &f.btnMsg, &f.btnLimpa};
  std::map<const Button*, int> clicks;
  for (Button* button : buttons) {
    button->setEnabled(true);
    button->onClick = [&clicks, button] { ++clicks[button]; };
  }
  f.pcPaginas.setActivePage(c.page);
  QApplication::processEvents();

  // Sent to the window, not to the button, so the letter has to find its button through the
  // shortcut.
  QTest::keyClick(window.get(), c.key, Qt::AltModifier);
  const Button& expected = f.*c.model;
  // The map gets an entry when a button is clicked, so equality with a single entry of 1 proves
  // both one click on the right button and none on the others.
  EXPECT_EQ(clicks, (std::map<const Button*, int>{{&expected, 1}}));
  auto* widget = find<QAbstractButton>(QString::fromLatin1(c.button));
  // The widget's text carries an '&' before the access letter. Without it the text must equal the
  // model's caption, which is held in Windows-1252.
  EXPECT_EQ(widget->text().remove(QLatin1Char('&')), fromCp1252(expected.caption()));
  EXPECT_EQ(spoken(c.button), fromCp1252(expected.caption()));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, AccessKeys,
    ::testing::Values(AccessKeyCase{"start_search", 0, Qt::Key_I, "btnIniciar", &MainForm::btnIniciar},
                      AccessKeyCase{"stop_port", 0, Qt::Key_P, "btnParar", &MainForm::btnParar},
                      AccessKeyCase{"write", 1, Qt::Key_G, "btnGravar", &MainForm::btnGravar},
                      AccessKeyCase{"start_test_mode", 2, Qt::Key_I, "btnIniciaModoTeste", &MainForm::btnIniciaModoTeste},
                      AccessKeyCase{"stop_test_mode", 2, Qt::Key_P, "btnPararModoTeste", &MainForm::btnPararModoTeste},
                      AccessKeyCase{"send_message", 2, Qt::Key_E, "btnMsg", &MainForm::btnMsg},
                      AccessKeyCase{"clear_display", 2, Qt::Key_L, "btnLimpa", &MainForm::btnLimpa}),
    NameFromWhat());

TEST_F(AccessibilityTest, F1OpensTheManualFromAnyPage) {
  int manuals = 0;
  form().tbAjuda.onClick = [&] { ++manuals; };
  for (int page = 0; page < window->pages()->count(); ++page) {
    form().pcPaginas.setActivePage(page);
    QApplication::processEvents();
    QTest::keyClick(window.get(), Qt::Key_F1);
    // The count runs on over the pages: 1 after page 0, 4 after page 3. A key press that opened
    // nothing, or opened the manual twice, breaks the sum.
    EXPECT_EQ(manuals, page + 1) << "page " << page;
  }
}

TEST_F(AccessibilityTest, APictureButtonShowsItsHintWhenTheKeyboardLandsOnIt) {
  // Tool tips are shared by the whole application, so one left by an earlier test could pass for
  // this one.
  QToolTip::hideText();
  find("tbGerarArquivo")->setFocus(Qt::TabFocusReason);
  // The press moves the focus; the release goes where the focus now is.
  QTest::keyPress(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), find("tbConfiguracaoPrograma"));
  QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(QToolTip::isVisible());
  // The text is checked too, because a visible tip alone could belong to another control.
  EXPECT_EQ(QToolTip::text(), QStringLiteral("Configuração do programa."));
}

// A window whose controls have no focus yet (one the desktop has not activated, say): no ring,
// not even at the frame's default place over the tool bar.
TEST(FocusMarkAtStart, NoRingUntilAControlHasTheFocus) {
  doubles::guiApp();
  QWidget window;
  auto* button = new QPushButton(QStringLiteral("Iniciar"), &window);
  button->move(40, 40);
  // Keeps Qt from giving the button the focus when the window is shown, which would end the state
  // under test before it is looked at.
  button->setFocusPolicy(Qt::NoFocus);
  // Button and mark are children of the window on the stack, which deletes them.
  auto* mark = new FocusMark(&window);
  window.show();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), nullptr);

  EXPECT_FALSE(mark->isVisible());

  button->setFocusPolicy(Qt::StrongFocus);
  button->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_TRUE(mark->isVisible());
  EXPECT_TRUE(mark->geometry().contains(button->geometry()));
}

TEST_F(AccessibilityTest, TheFocusMarkRingsTheFocusedControlAndFollowsIt) {
  auto* mark = window->findChild<FocusMark*>();
  ASSERT_NE(mark, nullptr);
  for (const char* name : {"edPorta", "btnIniciar", "lbListaCOM", "tbExplorar", "sgMonitor"}) {
    QWidget* target = find(QString::fromLatin1(name));
    target->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(mark->isVisible()) << name;
    // The controls lie at different depths of nesting, so both rectangles are mapped to the window
    // before they are compared.
    const QRect ring(mark->mapTo(window.get(), QPoint(0, 0)), mark->size());
    const QRect control(target->mapTo(window.get(), QPoint(0, 0)), target->size());
    EXPECT_TRUE(ring.contains(control)) << name;
    // contains() would accept a ring of the control's own size, hidden behind its edge. This asks
    // for kWidth on both sides together: if kWidth were 2, a control 100 wide would need a ring of
    // at least 104.
    EXPECT_GE(ring.width() - control.width(), 2 * FocusMark::kWidth) << name;
  }
}

}  // namespace
}  // namespace lumtor::qt_ui
