// Whatever changes a field's text, the program gets the change as typing gives it, and the field
// shows what the program holds.
#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

#include "qt/main_window.h"
#include "testing/case_names.h"
#include "testing/test_rig.h"
#include "tests/gui/gui_app.h"

namespace lumtor::qt_ui {
namespace {

using lumtor::doubles::NameFromWhat;
using lumtor::doubles::TestRig;

// The ways text reaches a line edit other than a key press, each adding `text` at the end of the
// field, where the caret of a field set by the program is.
void paste(QLineEdit* edit, const QString& text) {
  // Goes through the application's clipboard and leaves the text there afterwards.
  QGuiApplication::clipboard()->setText(text);
  edit->paste();
}

// Sends the enter, move and drop events in the order of a real drag. sendEvent() returns once the
// event is handled, so the data may live on the stack.
void drop(QLineEdit* edit, const QString& text) {
  QMimeData data;
  data.setText(text);
  // Two pixels inside the right edge at half height: for a field 100 by 20 that is (98, 10), past
  // the end of a short text, so the drop lands after its last character.
  const QPoint end(edit->width() - 2, edit->height() / 2);
  QDragEnterEvent enter(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(edit, &enter);
  QDragMoveEvent move(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(edit, &move);
  QDropEvent drop(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(edit, &drop);
}

void commitFromInputMethod(QLineEdit* edit, const QString& text) {
  QInputMethodEvent event;
  // The event has a commit string and no text still being composed, as when an input method
  // delivers a finished word.
  event.setCommitString(text);
  QCoreApplication::sendEvent(edit, &event);
}

// As a screen reader or a test robot changes a field's contents.
QAccessibleInterface* accessibleOf(QLineEdit* edit) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(edit);
  EXPECT_NE(accessible, nullptr);
  EXPECT_NE(accessible->editableTextInterface(), nullptr);
  return accessible;
}

void insertThroughAccessibility(QLineEdit* edit, const QString& text) {
  // The offset is the length of the present text, thus its end: with "COM" in the field the
  // insertion is at 3.
  accessibleOf(edit)->editableTextInterface()->insertText(static_cast<int>(edit->text().size()), text);
}

void setValueThroughAccessibility(QLineEdit* edit, const QString& text) {
  // Setting the value replaces the whole contents, so the present text is put in front to make it
  // an addition like the others.
  accessibleOf(edit)->setText(QAccessible::Value, edit->text() + text);
}

// Runs the real program behind a shown window and counts the change handlers of four fields.
class FieldTextTest : public ::testing::Test {
 protected:
  FieldTextTest() {
    doubles::guiApp();
    rig.start();
    window = std::make_unique<MainWindow>(*rig.app);
    doubles::showMainWindow(*window);
    QApplication::processEvents();
    MainForm& f = form();
    // Wraps each handler so that it counts and then runs what the program had installed. The old
    // handler is copied into the lambda before the assignment replaces it; a reference to it would
    // make the wrapper call itself. An empty one is counted and not called. Changes made while the
    // program starts come before this and are not counted.
    for (auto* handler : {&f.edPorta.onChange, &f.edTM.onChange, &f.edMsg.onChange, &f.cbSTBAUD.onChange}) {
      *handler = [this, program = *handler] {
        ++changes;
        if (program) program();
      };
    }
  }
  MainForm& form() { return rig.app->form(); }
  // Looks for a box first, because the name belongs to the combo box and its inner line edit is
  // what the text sources work on.
  QLineEdit* edit(const char* name) {
    if (auto* box = window->findChild<QComboBox*>(QString::fromLatin1(name))) return box->lineEdit();
    return window->findChild<QLineEdit*>(QString::fromLatin1(name));
  }

  TestRig rig;
  std::unique_ptr<MainWindow> window;
  // Shared by the four fields and not reset, so a test either starts from 0 or compares with an
  // earlier value.
  int changes = 0;
};

// A way of adding text to the end of a field. What it must leave behind is the same for each
// source, so the tests need no expected values here.
struct SourceCase {
  const char* what;
  std::function<void(QLineEdit*, const QString&)> add;
};

class TextSources : public FieldTextTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(TextSources, ReachTheModelOnceAndAreWhatTheProgramUses) {
  form().edPorta.setText("COM");
  GetParam().add(edit("edPorta"), QStringLiteral("7"));
  // The program's own setText("COM") runs no handler; the source then adds "7". That gives "COM7"
  // and a count of exactly 1.
  EXPECT_EQ(form().edPorta.text(), "COM7");
  EXPECT_EQ(changes, 1);

  // The port searched is the one the field shows.
  rig.app->dispatcher().run([&] { form().btnIniciar.userClick(); });
  EXPECT_EQ(rig.serial.openedName(), "COM7");
}

TEST_P(TextSources, InAnEditableBoxLeaveTheListSelectionAsTypingDoes) {
  // Item 1 is "115200". Adding "0" makes "1152000" and drops the selection to -1, while the
  // selection made here by the program does not count as a change.
  form().cbSTBAUD.setItemIndex(1);
  QLineEdit* baud = edit("cbSTBAUD");
  GetParam().add(baud, QStringLiteral("0"));
  EXPECT_EQ(form().cbSTBAUD.text(), "1152000");
  EXPECT_EQ(form().cbSTBAUD.itemIndex(), -1);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(baud->text(), QStringLiteral("1152000"));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, TextSources,
    ::testing::Values(
        SourceCase{"paste", paste}, SourceCase{"drag and drop", drop},
        SourceCase{"input method", commitFromInputMethod},
        SourceCase{"accessible text inserted", insertThroughAccessibility},
        SourceCase{"accessible value set", setValueThroughAccessibility},
        SourceCase{"set on the widget", [](QLineEdit* edit, const QString& text) { edit->setText(edit->text() + text); }}),
    NameFromWhat());

TEST_F(FieldTextTest, UndoAndRedoReachTheModel) {
  QLineEdit* tm = edit("edTM");
  tm->selectAll();
  QTest::keyClicks(tm, "25");
  ASSERT_EQ(form().edTM.text(), "25");
  // Undo may take more than one change to do its work, so the test asks that the count grows, not
  // by how much.
  int typed = changes;

  tm->undo();
  // How much one undo takes back is left to Qt. The model is therefore compared with whatever the
  // field now shows, and the next check makes sure that something was undone.
  EXPECT_EQ(form().edTM.text(), typedText(tm->text()));
  EXPECT_NE(form().edTM.text(), "25");
  EXPECT_GT(changes, typed);
  int undone = changes;

  tm->redo();
  EXPECT_EQ(form().edTM.text(), "25");
  EXPECT_EQ(tm->text(), QStringLiteral("25"));
  EXPECT_GT(changes, undone);
}

TEST_F(FieldTextTest, APickFromTheListRunsTheChangeOnceWithTheItemSelected) {
  form().pcPaginas.setActivePage(MainForm::kPageConfiguracao);
  auto* box = window->findChild<QComboBox*>(QStringLiteral("cbSTBAUD"));
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Down);  // a pick made with the keyboard on the closed box
  // The box starts with nothing selected (-1), so the first Down picks item 0 and the second item
  // 1. Index and text both change with a pick, yet the handler runs once.
  EXPECT_EQ(form().cbSTBAUD.itemIndex(), 0);
  EXPECT_EQ(form().cbSTBAUD.text(), "57600");
  EXPECT_EQ(changes, 1);
  QTest::keyClick(box, Qt::Key_Down);
  EXPECT_EQ(form().cbSTBAUD.itemIndex(), 1);
  EXPECT_EQ(form().cbSTBAUD.text(), "115200");
  EXPECT_EQ(changes, 2);
}

// Text that typing could not produce is converted or left out as typing would, never kept as is.
struct BadTextCase {
  // `arriving` is the Unicode text pasted; `held` is the Windows-1252 bytes the program must end
  // up with.
  const char* what;
  QString arriving;
  Bytes held;
};

class BadText : public FieldTextTest, public ::testing::WithParamInterface<BadTextCase> {};

TEST_P(BadText, IsHeldAsTypingWouldHoldItAndShownAsHeld) {
  const BadTextCase& c = GetParam();
  for (const char* name : {"edMsg", "edPorta"}) {
    QLineEdit* field = edit(name);
    // Selects the present contents so that the paste replaces them and `held` is the whole text.
    field->selectAll();
    paste(field, c.arriving);
    const Bytes& held = std::string(name) == "edMsg" ? form().edMsg.text() : form().edPorta.text();
    EXPECT_EQ(held, c.held) << name;
    // The field must show the converted text, not the pasted one: where the model holds "COM?7",
    // the field reads "COM?7" too.
    EXPECT_EQ(field->text(), fromCp1252(held)) << name;
  }
  // The byte count is that of what the program holds.
  EXPECT_EQ(form().lbBytes.caption(), std::to_string(c.held.size()) + " bytes");
}

// A character beyond the basic plane is two UTF-16 units but gives one '?'. U+0085 is a control
// character and is dropped, although the byte 0x85 is printable in Windows-1252. Some literals are
// split because a hex escape takes in every hex digit after it: "\x80a" would be read as one
// number.
INSTANTIATE_TEST_SUITE_P(
    Conversions, BadText,
    ::testing::Values(
        BadTextCase{"outside Windows 1252", QStringLiteral("COM\u4E2D7"), "COM?7"},
        BadTextCase{"outside the basic plane", QString::fromUtf8("x\xF0\x9F\x98\x80y"), "x?y"},
        BadTextCase{"Windows 1252 letters", QStringLiteral("\u20ACa\u00E7\u0160"), "\x80" "a\xE7\x8A"},
        BadTextCase{"line breaks", QStringLiteral("Teste\r\nde\nEscrita\r"), "TestedeEscrita"},
        BadTextCase{"tab and control characters", QStringLiteral("a\tb\x01" "c\u0085d\x7F"), "abcd"},
        BadTextCase{"only a line break", QStringLiteral("\n"), ""}),
    NameFromWhat());

TEST_F(FieldTextTest, AVeryLongPasteIsCutWhereTypingStops) {
  QLineEdit* msg = edit("edMsg");
  // Read from the widget, so the test follows the limit if it changes. Of longest + 5000 letters,
  // the model, the field and the byte count must agree on `longest`.
  const int longest = msg->maxLength();
  paste(msg, QString(longest + 5000, QLatin1Char('A')));
  EXPECT_EQ(form().edMsg.text(), Bytes(static_cast<std::size_t>(longest), 'A'));
  EXPECT_EQ(msg->text().size(), longest);
  EXPECT_EQ(form().lbBytes.caption(), std::to_string(longest) + " bytes");
}

}  // namespace
}  // namespace lumtor::qt_ui
