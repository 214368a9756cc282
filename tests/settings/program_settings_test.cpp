/*
 * Starts the program on a TestRig and checks the settings file, the boxes of the settings dialog
 * and the port's speed against each other. The start reads the file, creates a hidden dialog from
 * it and writes true flags back, so a test of the start puts its file in place first. After that a
 * click on a stored box goes to the file at once, while the fixed speed goes to the port and stays
 * out of the file. Tests of missing write permission run in a child process and hand back their
 * outcome as text.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/serial/switcher_line.h"
#include "core/app/settings_dialog.h"
#include "testing/test_rig.h"
#include "tests/settings/without_root.h"

namespace lumtor {
namespace {

using doubles::TestRig;

const char* const kSettings = "exe/Lumtor.ini";

// ---- start-up: the load, then the hidden dialog's creation ----------------------------------

// A write-back killed half-way leaves its copy beside the file; the next start removes such
// copies, but not one that a write-back still running (another copy of the program) is writing,
// nor anything else in the folder.
TEST(SettingsCopiesTest, CopiesLeftByAKilledWriteBackAreRemovedAndNothingElse) {
  TestRig rig;
  rig.folder.write(kSettings, "[Configuracao]\r\nLimpaLista=1\r\n");
  // A copy's name is the file's name with a dot before it, then a dot and six letters or digits.
  // The names in the second list miss this in one way each: three or seven characters, no leading
  // dot, another file's name, a dash. Writin fits it and is spared by its lock alone.
  const std::vector<std::string> leftovers = {"exe/.Lumtor.ini.Ab3xYz", "exe/.Lumtor.ini.000000"};
  const std::vector<std::string> others = {"exe/.Lumtor.ini.bak", "exe/.Lumtor.ini.Ab3xYz1", "exe/Lumtor.ini.Ab3xYz",
                                           "exe/.CSerial.ini.Ab3xYz", "exe/.Lumtor.ini.Ab-xYz", "exe/.Lumtor.ini.Writin"};
  for (const auto& name : leftovers) rig.folder.write(name, std::string(4096, 'x'));
  for (const auto& name : others) rig.folder.write(name, "kept");
  int writing = ::open((rig.folder / "exe/.Lumtor.ini.Writin").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(writing, 0);
  // flock belongs to the open file description, so this lock holds off another descriptor even
  // within the same process. It must stay open until the start is over, since closing it would
  // release the lock and let the copy be removed.
  ASSERT_EQ(::flock(writing, LOCK_EX), 0);

  Lumtor& app = rig.start();

  EXPECT_TRUE(app.hiddenSettingsDialog()->form.cbLimpaLista.checked());
  for (const auto& name : leftovers) EXPECT_FALSE(std::filesystem::exists(rig.folder / name)) << name;
  for (const auto& name : others) EXPECT_EQ(rig.folder.read(name), "kept") << name;
  ::close(writing);
}


// One start of the program: the file before it, the three flags the boxes must show, and the file
// after it, compared byte for byte.
struct StartCase {
  const char* what;
  std::optional<std::string> file;  // nullopt: no settings file
  bool autoWrite, clearComDb, autoTest;
  std::optional<std::string> fileAfter;  // nullopt: still no file
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.what; }

class SettingsStartTest : public ::testing::TestWithParam<StartCase> {};

// Creating the dialog writes a true flag back as 1 and leaves a false one alone. AutoGravar=5 thus
// becomes AutoGravar=1, and limpalista = $10, hexadecimal 16 and so not zero, becomes limpalista=1
// with the key's case and the LF endings kept. AutoModoTeste=0 and AutoGravar=true stay as
// written, and a start without a file creates none.
TEST_P(SettingsStartTest, FlagsFromTheFileAndTrueValuesWrittenBack) {
  const StartCase& c = GetParam();
  TestRig rig;
  if (c.file) rig.folder.write(kSettings, *c.file);
  Lumtor& app = rig.start();
  ASSERT_NE(app.hiddenSettingsDialog(), nullptr);
  const SettingsForm& form = app.hiddenSettingsDialog()->form;
  EXPECT_EQ(form.cbAutoGrava.checked(), c.autoWrite);
  EXPECT_EQ(form.cbLimpaLista.checked(), c.clearComDb);
  EXPECT_EQ(form.cbIniciarModoTeste.checked(), c.autoTest);
  EXPECT_FALSE(form.cbBaudRate.checked());
  EXPECT_FALSE(form.cmbBaud.visible());
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
  if (c.fileAfter) {
    EXPECT_EQ(rig.folder.read(kSettings), *c.fileAfter);
  } else {
    EXPECT_FALSE(std::filesystem::exists(rig.folder / kSettings));
  }
}

const std::string kAllOn = "[Configuracao]\r\nAutoGravar=1\r\nLimpaLista=1\r\nAutoModoTeste=1\r\n";

// The what texts become part of the test names, where googletest takes only letters, digits and
// underscores, and no two alike.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsStartTest,
    ::testing::Values(
        StartCase{"NoFileAllOffAndNoFileCreated", std::nullopt, false, false, false, std::nullopt},
        StartCase{"AllOnKeptAsTheyAre", kAllOn, true, true, true, kAllOn},
        StartCase{"FiveTurnsOnAndIsRewrittenAsOne", "[Configuracao]\r\nAutoGravar=5\r\n", true, false, false,
                  "[Configuracao]\r\nAutoGravar=1\r\n"},
        StartCase{"WordTrueIsNoIntegerSoOffAndUntouched", "[Configuracao]\r\nAutoGravar=true\r\n", false, false,
                  false, "[Configuracao]\r\nAutoGravar=true\r\n"},
        StartCase{"HexAndOtherCaseAndLfLines", "; mine\n[configuracao]\nlimpalista = $10\nAutoModoTeste=0\n",
                  false, true, false, "; mine\n[configuracao]\nlimpalista=1\nAutoModoTeste=0\n"},
        StartCase{"KeysOfAnotherSectionIgnored", "[Outro]\r\nAutoGravar=1\r\n", false, false, false,
                  "[Outro]\r\nAutoGravar=1\r\n"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(SettingsStartFailureTest, ReadOnlyFolderReportsTheWriteAndLeavesLaterBoxesClear) {
  // An EXPECT that failed in the child process would not by itself fail the test, so the body
  // returns text for the pattern to check. Root passes over the mode bits, so the refusal shows
  // only without its rights.
  EXPECT_EXIT(doubles::exitWithoutRootRights([] {
                const std::string original = "[Configuracao]\r\nAutoGravar=1\r\nLimpaLista=1\r\n";
                TestRig rig;
                rig.folder.write(kSettings, original);
                ::chmod((rig.folder / "exe").c_str(), 0555);
                // Two flags are on in the file, but the first write-back fails and ends the
                // filling of the boxes: AutoGrava is already ticked and LimpaLista is never
                // reached, hence boxes=100.
                Lumtor& app = rig.start();
                const SettingsForm& form = app.hiddenSettingsDialog()->form;
                std::string outcome = doubles::reportsInOneLine(rig.dialogs.errorReports);
                outcome += std::string(" boxes=") + "01"[form.cbAutoGrava.checked()] +
                           "01"[form.cbLimpaLista.checked()] + "01"[form.cbIniciarModoTeste.checked()];
                outcome += rig.folder.read(kSettings) == original ? " file=kept" : " file=changed";
                return outcome;
              }),
              ::testing::ExitedWithCode(0),
              "Unable to write to /[^ ;]*/exe/Lumtor\\.ini\\.//Arquivo: /[^ ;]*/exe/Lumtor\\.ini/"
              "Motivo: este usuário não tem permissão de escrita no arquivo ou na sua pasta \\(Linux: EACCES, erro "
              "13\\)\\./Solução: dê ao seu usuário o direito de escrita [^;]*/exe\\.; boxes=100 file=kept \\|end");
}

// A file that cannot be kept is told once a run: the first failed write at start, not every
// click on a box after it. The file stays as it was.
TEST(SettingsStartFailureTest, AReadOnlyFileIsToldOnceAndNotOnEveryClick) {
  EXPECT_EXIT(doubles::exitWithoutRootRights([] {
                const std::string original = "[Configuracao]\r\nAutoGravar=1\r\n";
                TestRig rig;
                rig.folder.write(kSettings, original);
                ::chmod((rig.folder / kSettings).c_str(), 0444);
                // The first refused write comes here, from writing AutoGravar back, and makes the
                // one report. The folder keeps its mode; that of the file alone is enough for
                // EACCES.
                Lumtor& app = rig.start();
                for (int click = 0; click < 3; ++click) {
                  app.dispatcher().run([&] {
                    rig.inSettingsDialog([](SettingsForm& form) { form.cbLimpaLista.userClick(); });
                  });
                }
                std::string outcome = doubles::reportsInOneLine(rig.dialogs.errorReports);
                outcome += rig.folder.read(kSettings) == original ? " file=kept" : " file=changed";
                return outcome;
              }),
              ::testing::ExitedWithCode(0),
              "^Unable to write to /[^ ;]*/exe/Lumtor\\.ini\\.//Arquivo: [^;]*/Motivo: [^;]*"
              "\\(Linux: EACCES, erro 13\\)\\./Solução: dê ao seu usuário o direito de escrita \\(chmod u\\+w "
              "\"/[^;]*/exe/Lumtor\\.ini\"\\)[^;]*; file=kept \\|end");
}

// A file in no encoding an editor saves reads as all settings off, is said so once after the
// window shows, and no click writes it.
TEST(SettingsStartFailureTest, AFileThatCannotBeUnderstoodIsSaidOnceAndNeverWritten) {
  // The length is given because the text holds zero bytes: taken as a plain C string it would end
  // after the first three.
  const std::string original("\xFF\xFE[\0C\0o\0n\0\x00\xD8", 12);  // UTF-16 broken by a lone surrogate
  TestRig rig;
  rig.folder.write(kSettings, original);
  Lumtor& app = rig.start();
  app.warnIfSettingsCannotBeKept();
  app.dispatcher().run([&] {
    rig.inSettingsDialog([](SettingsForm& form) {
      EXPECT_FALSE(form.cbAutoGrava.checked());
      // Unlike a refused write, this click raises no report, and the file keeps its bytes.
      form.cbAutoGrava.userClick();
    });
  });
  app.warnIfSettingsCannotBeKept();
  ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
  EXPECT_EQ(rig.dialogs.boxes[0].caption, "Aviso");
  EXPECT_EQ(rig.dialogs.boxes[0].text,
            "O arquivo de configurações não pôde ser lido e não será alterado.\n\nArquivo: "_cp +
                (rig.folder / kSettings) +
                "\nMotivo: o conteúdo do arquivo não está em nenhuma codificação que o programa leia.\nSolução: salve o "
                "arquivo de novo num editor como ANSI, UTF-8 ou UTF-16 (com marca), ou apague-o para que o programa "
                "crie outro. Até lá ele fica como está e as opções valem desligadas."_cp);
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
  EXPECT_EQ(rig.folder.read(kSettings), original);
}

// ---- the dialog ---------------------------------------------------------------------------

class SettingsDialogTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so the tests may use dialog without a
  // check of their own. It is the hidden dialog made at the start; rig.inSettingsDialog opens
  // another, which shows what has been kept outside the first form.
  void SetUp() override {
    app = &rig.start();
    dialog = app->hiddenSettingsDialog();
    ASSERT_NE(dialog, nullptr);
  }
  // Whether the next opening of the dialog shows the speed fixed by hand.
  bool speedShownFixed() {
    bool fixed = false;
    rig.inSettingsDialog([&](SettingsForm& form) { fixed = form.cbBaudRate.checked(); });
    return fixed;
  }
  TestRig rig;
  Lumtor* app = nullptr;
  SettingsDialog* dialog = nullptr;
};

struct BoxCase {
  const char* what;
  // A member pointer lets one test body serve all three boxes. The key cannot be derived from the
  // box: cbAutoGrava stores AutoGravar, and cbIniciarModoTeste stores AutoModoTeste.
  CheckBox SettingsForm::*box;
  const char* key;
};

void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.what; }

class StoredSettingTest : public SettingsDialogTest, public ::testing::WithParamInterface<BoxCase> {};

// There is no file at first. The first click creates it with the section and the one key; clearing
// the box writes 0 and does not remove the key.
TEST_P(StoredSettingTest, ClickStoresAtOnce) {
  const BoxCase& c = GetParam();
  CheckBox& box = dialog->form.*c.box;
  box.userClick();
  EXPECT_EQ(rig.folder.read(kSettings), "[Configuracao]\r\n" + std::string(c.key) + "=1\r\n");
  box.userClick();
  EXPECT_EQ(rig.folder.read(kSettings), "[Configuracao]\r\n" + std::string(c.key) + "=0\r\n");
}

TEST_P(StoredSettingTest, FailedWriteIsReportedWhileTheBoxShowsTheNewState) {
  const BoxCase& c = GetParam();
  // Writing a file below this path makes Lumtor.ini a folder, which stops the write even for root,
  // so no child process is needed. It comes after the start, which therefore met no obstacle.
  rig.folder.write("exe/Lumtor.ini/in-the-way", "");
  CheckBox& box = dialog->form.*c.box;
  try {
    // Called outside the dispatcher, so the error reaches the test itself. The box has changed by
    // the time the write fails and is not set back.
    box.userClick();
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "Unable to write to " + rig.exeFolder() + "Lumtor.ini");
  }
  EXPECT_TRUE(box.checked());
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, StoredSettingTest,
    ::testing::Values(BoxCase{"AutoGrava", &SettingsForm::cbAutoGrava, "AutoGravar"},
                      BoxCase{"LimpaLista", &SettingsForm::cbLimpaLista, "LimpaLista"},
                      BoxCase{"IniciarModoTeste", &SettingsForm::cbIniciarModoTeste, "AutoModoTeste"}),
    [](const auto& info) { return std::string(info.param.what); });

// The order of the boxes in the form plays no part: a new key goes after those the section already
// has.
TEST_F(SettingsDialogTest, KeysStandInTheOrderFirstTicked) {
  dialog->form.cbLimpaLista.userClick();
  dialog->form.cbAutoGrava.userClick();
  dialog->form.cbIniciarModoTeste.userClick();
  EXPECT_EQ(rig.folder.read(kSettings), "[Configuracao]\r\nLimpaLista=1\r\nAutoGravar=1\r\nAutoModoTeste=1\r\n");
}

TEST_F(SettingsDialogTest, NewDialogShowsTheFilesValuesAndTheFixedSpeed) {
  // Written after the start, so the hidden dialog was filled without it; the dialog opened below
  // has to read the file afresh.
  rig.folder.write(kSettings, "[Configuracao]\r\nAutoModoTeste=1\r\n");
  SetStandardBaud(app->port(), BaudRate::br57600);
  // The tick is made in one dialog and seen in the next, so it is remembered outside the form.
  // Index 1 is the list's 57600, taken from the port.
  dialog->form.cbBaudRate.userClick();

  rig.inSettingsDialog([&](SettingsForm& opened) {
    EXPECT_FALSE(opened.cbAutoGrava.checked());
    EXPECT_FALSE(opened.cbLimpaLista.checked());
    EXPECT_TRUE(opened.cbIniciarModoTeste.checked());
    EXPECT_TRUE(opened.cbBaudRate.checked());
    EXPECT_TRUE(opened.cmbBaud.visible());
    EXPECT_EQ(opened.cmbBaud.itemIndex(), 1);
  });
  EXPECT_EQ(app->port().baudRate(), BaudRate::br57600);

  dialog->form.cbBaudRate.userClick();
  rig.inSettingsDialog([&](SettingsForm& reopened) {
    EXPECT_FALSE(reopened.cbBaudRate.checked());
    EXPECT_FALSE(reopened.cmbBaud.visible());
  });
  EXPECT_EQ(rig.folder.read(kSettings), "[Configuracao]\r\nAutoModoTeste=1\r\n");
}

TEST_F(SettingsDialogTest, LimpaListaButtonResetsTheDatabaseWhateverTheBoxShows) {
  ASSERT_FALSE(dialog->form.cbLimpaLista.checked());
  dialog->form.sbLimpaLista.userClick();
  ASSERT_EQ(rig.comDb.writesMade.size(), 1u);
  EXPECT_EQ(rig.comDb.writesMade[0][0], 0x0F);

  // With the database refusing, the error passes out of the click and the count stays at one, as
  // the failed attempt is not recorded. Neither press has ticked the box or created the settings
  // file.
  rig.comDb.fail = true;
  EXPECT_THROW(dialog->form.sbLimpaLista.userClick(), std::runtime_error);
  EXPECT_EQ(rig.comDb.writesMade.size(), 1u);
  EXPECT_FALSE(dialog->form.cbLimpaLista.checked());
  EXPECT_FALSE(std::filesystem::exists(rig.folder / kSettings));
}

// ---- the fixed speed ----------------------------------------------------------------------

struct SpeedItemCase {
  const char* what;
  std::optional<BaudRate> standard;  // nullopt: the custom 230400
  // Looked at first: when it is false, standard is not used, so an empty standard means 230400
  // only together with true.
  bool setSpeed;                     // false: the start speed 9600
  int item;
};

void PrintTo(const SpeedItemCase& c, std::ostream* out) { *out << c.what; }

class FixedSpeedTest : public SettingsDialogTest, public ::testing::WithParamInterface<SpeedItemCase> {};

// Item 3 is shown for both 230400 and the start speed 9600, neither of which is among the first
// three items. For 9600 the list thus shows an item that is not the port's speed, and ticking the
// box must not apply it.
TEST_P(FixedSpeedTest, TickingShowsThePortsSpeedWithoutChangingIt) {
  const SpeedItemCase& c = GetParam();
  if (c.setSpeed) {
    if (c.standard) {
      SetStandardBaud(app->port(), *c.standard);
    } else {
      SetCustomBaud(app->port(), 230400);
    }
  }
  app->port().OpenPort();
  ASSERT_TRUE(rig.serial.isOpen());
  const int speed = rig.serial.speed();
  // The speed alone would not reveal the same value being applied a second time; the length of the
  // history does.
  const std::size_t applied = rig.serial.speedHistory().size();

  dialog->form.cbBaudRate.userClick();
  EXPECT_TRUE(dialog->form.cmbBaud.visible());
  EXPECT_EQ(dialog->form.cmbBaud.itemIndex(), c.item);
  EXPECT_TRUE(speedShownFixed());

  dialog->form.cbBaudRate.userClick();
  EXPECT_FALSE(dialog->form.cmbBaud.visible());
  EXPECT_FALSE(speedShownFixed());

  EXPECT_EQ(rig.serial.speed(), speed);
  EXPECT_EQ(rig.serial.speedHistory().size(), applied);
  EXPECT_FALSE(std::filesystem::exists(rig.folder / kSettings)) << "the fixed speed is never stored";
}

INSTANTIATE_TEST_SUITE_P(Speeds, FixedSpeedTest,
                         ::testing::Values(SpeedItemCase{"B115200", BaudRate::br115200, true, 0},
                                           SpeedItemCase{"B57600", BaudRate::br57600, true, 1},
                                           SpeedItemCase{"B38400", BaudRate::br38400, true, 2},
                                           SpeedItemCase{"Custom230400", std::nullopt, true, 3},
                                           SpeedItemCase{"StartSpeed9600", std::nullopt, false, 3}),
                         [](const auto& info) { return std::string(info.param.what); });

struct SpeedChoiceCase {
  const char* what;
  int item;           // -1: a text typed into the box
  BaudRate rate;
  int bitsPerSecond;
};

void PrintTo(const SpeedChoiceCase& c, std::ostream* out) { *out << c.what; }

class SpeedChoiceTest : public SettingsDialogTest, public ::testing::WithParamInterface<SpeedChoiceCase> {};

// No case ends at the start speed of 9600, so a choice without effect would be noticed.
TEST_P(SpeedChoiceTest, AppliedAtOnceToTheOpenPort) {
  const SpeedChoiceCase& c = GetParam();
  app->port().OpenPort();
  ASSERT_EQ(rig.serial.speed(), 9600);
  if (c.item < 0) {
    // The typed text is not taken as a speed: though it says 9600, the case expects the custom
    // 230400, the same as for item 3.
    dialog->form.cmbBaud.userSetText("9600");
  } else {
    dialog->form.cmbBaud.userSelect(c.item);
  }
  EXPECT_EQ(app->port().baudRate(), c.rate);
  EXPECT_EQ(rig.serial.speed(), c.bitsPerSecond);
  EXPECT_FALSE(speedShownFixed()) << "choosing a speed does not tick the box";
}

INSTANTIATE_TEST_SUITE_P(Choices, SpeedChoiceTest,
                         ::testing::Values(SpeedChoiceCase{"Item0", 0, BaudRate::br115200, 115200},
                                           SpeedChoiceCase{"Item1", 1, BaudRate::br57600, 57600},
                                           SpeedChoiceCase{"Item2", 2, BaudRate::br38400, 38400},
                                           SpeedChoiceCase{"Item3", 3, BaudRate::brCustom, 230400},
                                           SpeedChoiceCase{"TypedText", -1, BaudRate::brCustom, 230400}),
                         [](const auto& info) { return std::string(info.param.what); });

// Clearing the box does not undo the choice: the port does not go back to the 38400 it had when
// the box was ticked, and the list stays on item 3.
TEST_F(SettingsDialogTest, SpeedPickedAfterTickingStaysWhenTheBoxIsCleared) {
  SetStandardBaud(app->port(), BaudRate::br38400);
  dialog->form.cbBaudRate.userClick();
  EXPECT_EQ(dialog->form.cmbBaud.itemIndex(), 2);
  dialog->form.cmbBaud.userSelect(3);
  EXPECT_EQ(app->port().lineSpeed(), 230400);
  dialog->form.cbBaudRate.userClick();
  EXPECT_FALSE(speedShownFixed());
  EXPECT_EQ(app->port().lineSpeed(), 230400);
  EXPECT_EQ(dialog->form.cmbBaud.itemIndex(), 3);
}

}  // namespace
}  // namespace lumtor
