// The Qt platform pieces: timers and descriptor watches on Qt's loop, message boxes, launching.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/events/timer.h"
#include "qt/qt_dialogs.h"
#include "qt/qt_event_loop.h"
#include "linux/opener_processes.h"
#include "qt/qt_launcher.h"
#include "tests/gui/gui_app.h"

namespace lumtor::qt_ui {
namespace {

// Runs the Qt versions of timers, descriptor watches, message boxes, file dialogs and program
// launching, and checks their effects from outside. Loop tests keep the loop turning with
// QTest::qWaitFor until a callback has changed a local variable. Dialog tests queue a zero-delay
// single shot before the blocking call; it fires inside the dialog's own nested loop, reads the
// active modal widget and closes it, which lets the call return. Launcher tests start small shell
// scripts in a temporary folder and judge by the file they write or the failure callback.
constexpr int kPatienceMs = 5000;  // an upper bound on waits for the loop, never a measured time

// WithGuiApp stands first among the bases, so it is constructed before the loop member and
// destroyed after it.
class QtEventLoopTest : public doubles::WithGuiApp, public ::testing::Test {
 protected:
  // Waits on the loop for a one-off timer of `ms`: whatever was due before it has had its turn.
  void waitForWitness(int ms) {
    Timer witness("tmLocalizaCOM", loop, ms);
    bool ticked = false;
    witness.onTimer = [&] {
      ticked = true;
      // A Timer repeats until it is disabled, so switching off here is what makes the witness
      // one-off.
      witness.setEnabled(false);
    };
    witness.setEnabled(true);
    // ASSERT_TRUE in a helper returns from the helper alone: after a time-out the calling test
    // carries on, with the failure recorded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticked; }, kPatienceMs));
  }

  // A member of the fixture, so timers local to a test body are gone before the loop they were
  // built on.
  QtEventLoop loop;
};

TEST_F(QtEventLoopTest, EnabledTimerTicksRepeatedlyUntilDisabled) {
  Timer timer("tmPrograma", loop, 5);
  int ticks = 0;
  timer.onTimer = [&] {
    // Switches itself off from inside its own tick, so the loop has to cope with losing a timer
    // while delivering it.
    if (++ticks == 3) timer.setEnabled(false);
  };
  timer.setEnabled(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks == 3; }, kPatienceMs));
  EXPECT_FALSE(loop.isCounting(timer));
  // A later, slower timer ticking proves the first has had time to tick again, had it run.
  waitForWitness(40);
  // At 5 ms a timer still running would have had about eight turns during the witness's 40 ms, so
  // an unchanged 3 means it really stopped.
  EXPECT_EQ(ticks, 3);
}

// As the port list's refresh does: off at the start of its tick, on again at its end.
TEST_F(QtEventLoopTest, ATimerTurnedOffAndOnInsideItsTickGoesOnTicking) {
  Timer timer("tmLocalizaCOM", loop, 5);
  int ticks = 0;
  timer.onTimer = [&] {
    timer.setEnabled(false);
    // Ticks 1, 2 and 3 turn the timer on again; tick 4 leaves it off. The count therefore reaches
    // 4 only if re-enabling during delivery starts a new interval.
    if (++ticks < 4) timer.setEnabled(true);
  };
  timer.setEnabled(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks == 4; }, kPatienceMs));
  EXPECT_FALSE(loop.isCounting(timer));
  waitForWitness(40);
  EXPECT_EQ(ticks, 4);
}

TEST_F(QtEventLoopTest, ATimerDisabledBeforeItsCountRunsOutNeverTicks) {
  Timer stopped("tmConfig", loop, 10);
  int stoppedTicks = 0;
  stopped.onTimer = [&] { ++stoppedTicks; };
  stopped.setEnabled(true);
  stopped.setEnabled(false);
  // Six times the stopped timer's 10 ms, so a zero count cannot come from looking too early.
  waitForWitness(60);
  EXPECT_EQ(stoppedTicks, 0);
}

TEST_F(QtEventLoopTest, ATimerDestroyedWhileEnabledIsForgotten) {
  int ticks = 0;
  {
    // The block ends with the timer still enabled, so destruction alone must take it off the loop.
    // The counter lives outside the block so that it can be checked afterwards.
    Timer gone("tmLocaliza", loop, 5);
    gone.onTimer = [&] { ++ticks; };
    gone.setEnabled(true);
  }
  waitForWitness(30);
  EXPECT_EQ(ticks, 0);
}

// Owns both ends of a pipe and closes them on destruction; reader() only lends its descriptor. The
// constructor uses EXPECT because gtest's ASSERT macros return from the function, which a
// constructor does not allow.
class Pipe {
 public:
  Pipe() { EXPECT_EQ(::pipe(fds_), 0); }
  ~Pipe() {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  int reader() const { return fds_[0]; }
  void put(char c) { EXPECT_EQ(::write(fds_[1], &c, 1), 1); }
  // Blocks while the pipe is empty, so call it only when a byte is known to be waiting.
  char take() {
    char c = 0;
    EXPECT_EQ(::read(fds_[0], &c, 1), 1);
    return c;
  }

 private:
  int fds_[2] = {-1, -1};
};

TEST_F(QtEventLoopTest, ClockMovesForwardAndTimeOfDayIsValid) {
  std::int64_t start = loop.nowMs();
  QTest::qWait(20);
  EXPECT_GE(loop.nowMs() - start, 20);  // milliseconds, not some other unit
  TimeOfDay now = loop.timeOfDay();
  // Folds the fields into milliseconds since midnight: 01:02:03.004 becomes (62 * 60 + 3) * 1000 +
  // 4 = 3723004.
  int shown = ((now.hour * 60 + now.minute) * 60 + now.second) * 1000 + now.millisecond;
  int clock = QTime::currentTime().msecsSinceStartOfDay();
  int apart = std::abs(clock - shown);
  // The two clocks are read one after the other and may fall on either side of midnight. With
  // 86399990 shown and 5 on the clock they are 86399985 apart, which the second condition accepts
  // as close.
  EXPECT_TRUE(apart < 1000 || apart > 86'400'000 - 1000) << shown << " vs " << clock;
  EXPECT_TRUE(now.hour >= 0 && now.hour < 24 && now.minute < 60 && now.second < 60 && now.millisecond < 1000);
}

TEST_F(QtEventLoopTest, WatchedDescriptorCallsBackUntilUnwatchedFromInsideTheCallback) {
  Pipe pipe;
  std::string seen;
  loop.watchReadable(pipe.reader(), [&] {
    // One byte is taken per call, so the length of seen also counts the calls. The second call
    // ends the watch while that very callback is still running.
    seen.push_back(pipe.take());
    if (seen.size() == 2) loop.unwatch(pipe.reader());
  });
  pipe.put('a');
  ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 1; }, kPatienceMs));
  pipe.put('b');
  ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2; }, kPatienceMs));
  pipe.put('c');  // nobody watches any more: stays in the pipe
  // Gives the loop 30 ms in which a watch that had survived would have reported the 'c'.
  Timer witness("tmConfig", loop, 30);
  bool witnessTicked = false;
  witness.onTimer = [&] {
    witnessTicked = true;
    witness.setEnabled(false);
  };
  witness.setEnabled(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return witnessTicked; }, kPatienceMs));
  EXPECT_EQ(seen, "ab");
  EXPECT_EQ(pipe.take(), 'c');
}

// Message boxes: found while modal, read and closed by a timer of the test.
struct BoxSeen {
  // Copies of what the box showed, because the box need not exist any more once the blocking call
  // has returned.
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttons = 0;
  QString buttonText;
};

TEST(QtDialogsTest, MessageBoxesShowDecodedTextCaptionIconAndOneOkButton) {
  doubles::guiApp();
  struct Case {
    Bytes text, caption;
    MessageIcon icon;
    // Expected strings are UTF-8, while the text given to the dialog is in Windows-1252: the
    // single byte E3 in the second case has to come out as ã.
    const char* expectedText;
    const char* expectedTitle;
    QMessageBox::Icon expectedIcon;
  };
  const Case cases[] = {
      {"Porta COM fechada!", "Aviso", MessageIcon::Warning, "Porta COM fechada!", "Aviso", QMessageBox::Warning},
      {"N\xE3o foi poss\xEDvel", "ERRO", MessageIcon::Error, "Não foi possível", "ERRO", QMessageBox::Critical},
  };
  QtDialogs dialogs;
  for (const Case& c : cases) {
    // Shared with the queued lambda, so a shot that fires late, after a call that opened no box,
    // still writes to live memory.
    auto seen = std::make_shared<BoxSeen>();
    QTimer::singleShot(0, [seen] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      seen->title = box->windowTitle();
      seen->text = box->text();
      seen->icon = box->icon();
      seen->buttons = static_cast<int>(box->buttons().size());
      seen->buttonText = box->buttons().value(0)->text();
      box->accept();
    });
    dialogs.messageBox(c.text, c.caption, c.icon);
    EXPECT_EQ(seen->text, QString::fromUtf8(c.expectedText));
    EXPECT_EQ(seen->title, QString::fromUtf8(c.expectedTitle));
    EXPECT_EQ(seen->icon, c.expectedIcon);
    EXPECT_EQ(seen->buttons, 1);
    // Qt may put an & into a button's text to mark its shortcut letter, so it is removed before
    // comparing.
    EXPECT_EQ(seen->buttonText.remove('&'), QStringLiteral("OK"));
  }
}

TEST(QtDialogsTest, ErrorReportIsACriticalBoxWithTheErrorsText) {
  doubles::guiApp();
  QtDialogs dialogs;
  auto seen = std::make_shared<BoxSeen>();
  QTimer::singleShot(0, [seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seen->text = box->text();
    seen->icon = box->icon();
    box->accept();
  });
  // The literal is split because a hex escape swallows every hex digit after it: the c of "cnico"
  // would otherwise become part of \xA9.
  dialogs.errorReport("Unable to write to /home/t\xC3\xA9" "cnico/Lumtor.ini");
  EXPECT_EQ(seen->text, QStringLiteral("Unable to write to /home/técnico/Lumtor.ini"));
  EXPECT_EQ(seen->icon, QMessageBox::Critical);
}

// File dialogs: the user types a name and accepts; the test plays the user from a timer.
TEST(QtDialogsTest, FileDialogsTakeTypedNamesAddTheExtensionAndNeverAskAboutReplacing) {
  doubles::guiApp();
  QTemporaryDir dir;
  QFile existing(dir.filePath(QStringLiteral("CSerial.ini")));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  struct Case {
    bool save;
    QString typed;
    QString expected;  // file name inside dir; empty = cancelled
  };
  // "novo" gains the extension, an existing name is accepted for saving, and a name with no file
  // behind it is accepted for opening. The null string makes the test press cancel.
  const Case cases[] = {
      {true, QStringLiteral("novo"), QStringLiteral("novo.ini")},
      {true, QStringLiteral("CSerial.ini"), QStringLiteral("CSerial.ini")},  // replaced without a question
      {false, QStringLiteral("ainda-nao-existe.ini"), QStringLiteral("ainda-nao-existe.ini")},
      {false, QString(), QString()},
  };
  QtDialogs dialogs;
  for (const Case& c : cases) {
    auto options = std::make_shared<QFileDialog::Options>();
    auto suffix = std::make_shared<QString>();
    QTimer::singleShot(0, [c, options, suffix] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      *options = dialog->options();
      *suffix = dialog->defaultSuffix();
      if (c.typed.isEmpty()) {
        dialog->reject();
        return;
      }
      dialog->selectFile(c.typed);
      // A question about replacing would be a second modal window inside accept(): answer it
      // with a failure instead of hanging.
      auto accepting = std::make_shared<bool>(true);
      // Runs during accept() only if that opens a nested loop. Otherwise it fires after accepting
      // has been cleared and returns before looking at the dialog pointer, which may be stale by
      // then.
      QTimer::singleShot(0, [accepting, dialog] {
        if (!*accepting) return;
        if (QWidget* other = QApplication::activeModalWidget(); other && other != dialog) {
          ADD_FAILURE() << "a second window asked something";
          other->close();
        }
      });
      // QFileDialog declares accept() protected, but it is public in QDialog; through the base
      // pointer the virtual call still reaches the file dialog's own version.
      static_cast<QDialog*>(dialog)->accept();  // as the user's click on Save or Open
      *accepting = false;
    });
    FileDialogOptions asked{QFile::encodeName(dir.path()).toStdString(), "CSerial.ini", "ini", "*.ini"};
    std::optional<std::string> chosen = c.save ? dialogs.saveFile(asked) : dialogs.openFile(asked);
    // Also proves that a dialog appeared: without one the suffix would still be empty, and the
    // cancelled case would look like a success.
    EXPECT_EQ(*suffix, QStringLiteral("ini"));
    if (c.save) {
      EXPECT_TRUE(*options & QFileDialog::DontConfirmOverwrite);
    }
    if (c.expected.isEmpty()) {
      EXPECT_FALSE(chosen.has_value());
    } else {
      ASSERT_TRUE(chosen.has_value()) << c.typed.toStdString();
      EXPECT_EQ(QString::fromStdString(*chosen), dir.filePath(c.expected));
    }
  }
}

// A proposed full path decides the folder a dialog opens in, over the initial folder; without one
// the initial folder counts.
TEST(QtDialogsTest, FileDialogsOpenInTheProposedFilesFolderElseTheInitialFolder) {
  doubles::guiApp();
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("initial")));
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("proposed")));
  const std::string initial = QFile::encodeName(dir.filePath(QStringLiteral("initial"))).toStdString();
  const std::string proposed = QFile::encodeName(dir.filePath(QStringLiteral("proposed"))).toStdString();
  struct Case {
    bool save;
    std::string initialDir;
    std::string fileName;
    std::string shownFolder;
    QString shownName;
  };
  const Case cases[] = {
      {true, "", proposed + "/CSerial.ini", proposed, QStringLiteral("CSerial.ini")},
      {false, initial, proposed + "/rede.ini", proposed, QStringLiteral("rede.ini")},
      {false, initial, "", initial, QString()},
  };
  QtDialogs dialogs;
  for (const Case& c : cases) {
    auto folder = std::make_shared<QString>();
    auto name = std::make_shared<QString>();
    QTimer::singleShot(0, [folder, name] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      *folder = dialog->directory().absolutePath();
      // The object name Qt's own dialog gives its name field. If it is not found, name stays empty
      // and the two cases with a file name fail.
      auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (edit) *name = edit->text();
      dialog->reject();
    });
    FileDialogOptions asked{c.initialDir, c.fileName, "ini", "*.ini"};
    EXPECT_FALSE((c.save ? dialogs.saveFile(asked) : dialogs.openFile(asked)).has_value());
    EXPECT_EQ(QFile::encodeName(*folder).toStdString(), c.shownFolder) << c.fileName;
    EXPECT_EQ(name->toStdString(), c.shownName.toStdString()) << c.fileName;
  }
}

TEST(ErrorTextTest, DecodesUtf8AndFallsBackToWindows1252) {
  EXPECT_EQ(errorText("caf\xC3\xA9"), QStringLiteral("café"));
  // A lone E9 announces a three-byte UTF-8 sequence that never follows, so the text is invalid as
  // UTF-8 and the byte is read as é in Windows-1252.
  EXPECT_EQ(errorText("caf\xE9"), QStringLiteral("café"));
  EXPECT_EQ(errorText("plain"), QStringLiteral("plain"));
}

// The launcher hands every argument over as one item: blanks and shell characters stay inside.
class QtLauncherTest : public ::testing::Test {
 protected:
  QtLauncherTest() {
    doubles::guiApp();
    recorder = dir.filePath(QStringLiteral("record.sh"));
    QFile script(recorder);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    // Writes the working folder and then one argument per line to a temporary name, and renames it
    // last. A test waiting for the final name therefore cannot read a half-written record.
    script.write("#!/bin/sh\nout=\"$LUMTOR_RECORD\"\npwd > \"$out.tmp\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.tmp\"; done\nmv \"$out.tmp\" \"$out\"\n");
    // Closed before any launch: this flushes the script, and Linux refuses to execute a file that
    // is still open for writing.
    script.close();
    QFile::setPermissions(recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    record = dir.filePath(QStringLiteral("args.txt"));
    // Started programs inherit the environment, which is how the script learns where to write
    // without an extra argument that would spoil the record.
    qputenv("LUMTOR_RECORD", record.toLocal8Bit());
  }
  ~QtLauncherTest() override { qunsetenv("LUMTOR_RECORD"); }
  const OpenerProcesses processes{linux_platform::startOpener, linux_platform::openerEnded};
  // Waits for the record, then returns the working folder followed by the arguments. Empty lines
  // are dropped, so an empty argument would not show up here.
  QStringList recorded() {
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, kPatienceMs));
    QFile file(record);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  }
  QTemporaryDir dir;
  QString recorder, record;
};

TEST_F(QtLauncherTest, StartDetachedPassesEachArgumentWholeInTheWorkingFolder) {
  QtLauncher launcher(processes);
  std::string folder = QFile::encodeName(dir.path()).toStdString();
  ASSERT_TRUE(launcher.startDetached(recorder.toStdString(), {"a b", "$(touch x); rm -rf y", "ç"}, folder));
  EXPECT_EQ(recorded(), (QStringList{dir.path(), "a b", "$(touch x); rm -rf y", "ç"}));
  // Had a shell read the second argument, touch would have left a file x in the working folder.
  EXPECT_FALSE(QFile::exists(dir.filePath("x")));
}

TEST_F(QtLauncherTest, DesktopOpenerGetsTheTargetAsItsOnlyArgument) {
  struct Case {
    std::string target;
    bool relative;
  };
  for (const Case& c : {Case{"http://www.morvane.com.br/MorvaneHTML/manuais/Lumtor.pdf", false},
                        Case{"Lumtor.pdf", true}, Case{"/tmp/a folder/x; y", false}}) {
    // The previous round's record has to go, or recorded() would find it at once and return the
    // old target.
    QFile::remove(record);
    QtLauncher launcher(processes, recorder);
    std::string folder = QFile::encodeName(dir.path()).toStdString() + "/";
    bool failed = false;
    launcher.openWithDesktop(c.target, folder, [&] { failed = true; });
    QString expected = QString::fromStdString(c.target);
    if (c.relative) expected = QDir(dir.path()).filePath(expected);
    QStringList got = recorded();
    // Two lines: the working folder, then the target as one argument, even when it contains blanks
    // or a semicolon.
    ASSERT_EQ(got.size(), 2) << c.target;
    EXPECT_EQ(QDir::cleanPath(got[1]), QDir::cleanPath(expected)) << c.target;
    // The opener ended well: nothing is told, however long the program waits.
    QTest::qWait(500);
    EXPECT_FALSE(failed) << c.target;
  }
}

TEST_F(QtLauncherTest, AMissingProgramIsReportedAsNotStarted) {
  QtLauncher launcher(processes, dir.filePath(QStringLiteral("no-such-opener")));
  EXPECT_FALSE(launcher.startDetached(dir.filePath("no-such-program").toStdString(), {}, ""));
  int failures = 0;
  launcher.openWithDesktop("Lumtor.pdf", "", [&] { ++failures; });
  // No waiting in between: a program that cannot be started has to be reported before
  // openWithDesktop returns.
  EXPECT_EQ(failures, 1);
}

// xdg-open on a desktop with nothing to open the target with ends with status 3 or 4.
TEST_F(QtLauncherTest, AnOpenerThatEndsWithAnErrorIsToldOnceWhenItEnds) {
  const QString failing = dir.filePath(QStringLiteral("failing-opener"));
  QFile script(failing);
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  // The sleep keeps the opener alive past the launching call, so the test can tell a report at the
  // end from one made at the start.
  script.write("#!/bin/sh\nsleep 0.3\nexit 3\n");
  script.close();
  QFile::setPermissions(failing, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QtLauncher launcher(processes, failing);
  int failures = 0;

  launcher.openWithDesktop("http://www.morvane.com.br/MorvaneHTML/manuais/Lumtor.pdf", "", [&] { ++failures; });
  EXPECT_EQ(failures, 0) << "told before the opener ended";

  EXPECT_TRUE(QTest::qWaitFor([&] { return failures > 0; }, kPatienceMs));
  // Leaves half a second for a second, unwanted report to arrive.
  QTest::qWait(500);
  EXPECT_EQ(failures, 1);
}

}  // namespace
}  // namespace lumtor::qt_ui
