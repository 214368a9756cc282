// The whole program on virtual time against the simulated switcher, recording into memory: what a
// session leaves in its record, the setting that turns recording off, and the log memo's menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/diagnostics/recorded_session.h"
#include "core/settings/program_settings.h"
#include "testing/case_names.h"
#include "testing/fake_session_files.h"
#include "testing/simulated_switcher.h"
#include "testing/test_rig.h"

namespace lumtor::doubles {
namespace {

using record::EventKind;

// Each test drives the program's own form on the virtual clock while the records go to a store in
// memory and the simulated switcher answers on the serial port. Lines reach the store at
// intervals, so a test that reads a record still being written first advances the loop by
// kFlushIntervalMs.
class ProgramRecordTest : public ::testing::Test {
 protected:
  // The platform gets a bare pointer, so the fixture keeps ownership of the store. It is set here
  // so that it is in place before a test calls start().
  ProgramRecordTest() { rig.platform.sessionFiles = &files; }
  // The program closes its port, and ends its record, while the records are still there.
  ~ProgramRecordTest() override { rig.app.reset(); }

  MainForm& form() { return rig.app->form(); }
  // Parses the stored content anew on each call, so a Reading taken earlier does not show lines
  // flushed after it.
  record::Reading reading(const std::string& name) { return record::readRecord(files.files.at(name).content); }
  std::vector<std::string> details(const std::string& name, EventKind kind) {
    std::vector<std::string> found;
    // The range is a data member of the temporary Reading, which keeps that temporary alive for
    // the whole loop. An accessor that returns a reference would not.
    for (const record::Event& e : reading(name).events) {
      if (e.kind == kind) found.push_back(e.detail);
    }
    return found;
  }

  // Declared first because files and switcher are built on its loop and serial port. Members are
  // destroyed in reverse order, so without the reset in the destructor the program would outlive
  // both.
  TestRig rig;
  FakeSessionFiles files{rig.loop};
  SimulatedSwitcher switcher{rig.serial, rig.loop};
};

// With both Auto settings on, one click on btnIniciar runs the search, the write, a second search,
// the read-back and the start of test mode. The scripted key showing up in the grid proves that
// the chain has reached polling.
TEST_F(ProgramRecordTest, ASessionFromIniciarToTestModeLeavesEveryByteAndEveryStepInItsRecord) {
  rig.folder.write("exe/Lumtor.ini", "[Configuracao]\r\nAutoGravar=1\r\nAutoModoTeste=1\r\n");
  switcher.model.setSerialSpeedIndex(0);  // 57600: the search tries 115200 first
  switcher.model.setOnline(1, true);
  switcher.model.scriptKeys(1, "k");
  rig.start();
  form().edPorta.setText("COM3");
  form().btnIniciar.userClick();
  ASSERT_TRUE(rig.loop.runUntil([&] { return form().sgMonitor.cell(2, 2).substr(0, 1) == "k"; }, 60000)) << form().mmLog.text();
  form().btnPararModoTeste.userClick();  // with AutoModoTeste this also closes the port
  ASSERT_FALSE(rig.serial.isOpen());
  rig.loop.advance(SessionRecorder::kFlushIntervalMs);

  ASSERT_EQ(files.begun.size(), 1u);
  const std::string name = files.begun[0];
  record::Reading record = reading(name);
  // Zero means that every line could be read. Otherwise it is the number of the line that could
  // not, and the checks below would judge an incomplete session.
  ASSERT_EQ(record.failedLine, 0) << record.problem;
  EXPECT_EQ(record.events.front().kind, EventKind::Open);
  EXPECT_EQ(record.events.back().kind, EventKind::Close);

  // The order is part of the check. The first search needs two tries because the switcher starts
  // at 57600; the write moves it to 115200, so the second search finds it at the first try.
  EXPECT_EQ(details(name, EventKind::State),
            (std::vector<std::string>{"search-started", "speed-tried 115200", "speed-tried 57600", "found 57600",
                                      "written 115200, 345 kbps, ESC - V3.0", "speed-tried 115200", "found 115200",
                                      "read-back 115200, 345 kbps, ESC - V3.0", "test-mode-started",
                                      "test-mode-stopped"}));
  // Every byte the program wrote, in order, at the speed it was written.
  Bytes sent;
  bool speedsAgree = true;
  int speed = 0;
  // Follows the speed through the Open and Speed events and compares it with the one on each Sent
  // event. A Speed event recorded after the bytes it applies to would make the two differ, and
  // speedsAgree then stays false to the end.
  for (const record::Event& e : record.events) {
    if (e.kind == EventKind::Open || e.kind == EventKind::Speed) speed = e.bitsPerSecond;
    if (e.kind == EventKind::Sent) {
      sent += e.bytes;
      speedsAgree = speedsAgree && e.bitsPerSecond == speed;
    }
  }
  EXPECT_EQ(sent, rig.serial.written());
  EXPECT_TRUE(speedsAgree);
  // Joined before searching, because a text of the switcher may be spread over several Received
  // events.
  Bytes received;
  for (const record::Event& e : record.events) {
    if (e.kind == EventKind::Received) received += e.bytes;
  }
  EXPECT_NE(received.find("Comutadora Morvane"), Bytes::npos);
  // The literal is split so that the hexadecimal escape ends after 1B; written together, the
  // digits 0 and 1 would be taken into it.
  EXPECT_NE(received.find("\x1B" "01\x01"), Bytes::npos);

  std::vector<std::string> grid = details(name, EventKind::Grid);
  // The detail holds the cell's row and column, here row 2 and column 1; the cell's text is in the
  // event's bytes instead.
  EXPECT_NE(std::find(grid.begin(), grid.end(), "2 1"), grid.end()) << "terminal 01's status";
  std::vector<Bytes> log;
  for (const record::Event& e : record.events) {
    if (e.kind == EventKind::Log) log.push_back(e.bytes);
  }
  EXPECT_NE(std::find(log.begin(), log.end(), "Gravação enviada...Aguarde!\r\n"_cp), log.end());
}

// A reset of the monitor grid records the cells it changes, not the headings and addresses it
// leaves as they were: a Reset clicked again and again does not fill the record.
TEST_F(ProgramRecordTest, AResetOfTheMonitorGridRecordsOnlyTheCellsItChanges) {
  switcher.model.setAllOnline(true);
  rig.start();
  form().edPorta.setText("COM3");
  form().pcPaginas.userSelect(MainForm::kPageModoTeste);
  form().btnIniciaModoTeste.userClick();
  // Waits for the status in row 11, so that all eleven are counted in polled. A status arriving
  // later would add a line of its own and spoil the sum below.
  ASSERT_TRUE(rig.loop.runUntil([&] { return form().sgMonitor.cell(1, 11) == "ON"; }, 5000));
  // Flushes first, then counts the Grid events of the whole record so far. The checks therefore
  // compare totals, not the lines added by one step.
  auto gridLines = [&] {
    rig.loop.advance(SessionRecorder::kFlushIntervalMs);
    return details(files.begun.at(0), EventKind::Grid).size();
  };
  const std::size_t polled = gridLines();
  form().btnPararModoTeste.userClick();  // the port stays open, the grid is reset
  EXPECT_EQ(gridLines(), polled + 11) << "the eleven statuses emptied";
  form().pcPaginas.userSelect(MainForm::kPageConfiguracao);
  // Both clicks find the statuses already empty, so neither adds a line. The record is still open
  // at this point, so an equal count means unchanged cells and not a recording that has ended.
  form().btnRestStatus.userClick();
  form().btnRestStatus.userClick();
  EXPECT_EQ(gridLines(), polled + 11);
}

// The names carry the virtual time of the opening. The first port opens at 10-00-00.000; 2000 ms
// open and 1000 ms closed put the second at 10-00-03.000.
TEST_F(ProgramRecordTest, EachOpeningOfThePortHasARecordOfItsOwn) {
  rig.start();
  for (const char* port : {"COM3", "COM5"}) {
    form().edPorta.setText(port);
    form().btnIniciar.userClick();
    rig.loop.advance(2000);
    form().btnParar.userClick();
    rig.loop.advance(1000);
  }
  ASSERT_EQ(files.begun.size(), 2u);
  EXPECT_EQ(files.begun[0], "2026-12-14_10-00-00.000_COM3.log.gz");
  EXPECT_EQ(files.begun[1], "2026-12-14_10-00-03.000_COM5.log.gz");
  EXPECT_EQ(reading(files.begun[1]).events.front().port, "COM5");
}

// "Log de entrada" mirrors every key into the log memo: a backspace takes its last character off,
// Esc clears it. The record says each change in a few bytes, and reading it back gives the memo.
TEST_F(ProgramRecordTest, TheKeyLogMirrorIsRecordedAsItsChangesAndReadsBackToTheSameMemo) {
  // Each round types 30 characters, takes 20 off and presses enter. Esc then empties the memo, and
  // "ab" with one backspace leaves "a". That makes 3 * 20 + 1 = 61 cuts and one clear.
  switcher.model.setOnline(1, true);
  Bytes keys;
  for (int round = 0; round < 3; ++round) keys += Bytes(30, 'k') + Bytes(20, '\b') + "\r";
  keys += "\x1b" "ab\b";
  switcher.model.scriptKeys(1, keys);
  rig.start();
  form().edPorta.setText("COM3");
  form().pcPaginas.setActivePage(MainForm::kPageModoTeste);
  form().cbLogEntrada.setChecked(true);
  form().btnIniciaModoTeste.userClick();
  // No keys left means that the switcher has handed them all out, not that the memo shows them.
  // The extra second lets the program take in the last ones.
  ASSERT_TRUE(rig.loop.runUntil([&] { return switcher.model.scriptedKeysLeft(1) == 0; }, 120000));
  rig.loop.advance(1000);
  ASSERT_EQ(form().mmLog.text(), "a");
  form().btnPararModoTeste.userClick();
  rig.loop.advance(SessionRecorder::kFlushIntervalMs);

  ASSERT_EQ(files.begun.size(), 1u);
  record::Reading record = reading(files.begun[0]);
  ASSERT_EQ(record.failedLine, 0) << record.problem;
  std::vector<std::string> changes;
  std::size_t longest = 0;
  for (const record::Event& e : record.events) {
    if (e.kind != EventKind::Log) continue;
    // Additions are the ordinary case and are left out of the list, but their size still counts
    // for longest. A "set" would store the whole memo again for a single key, hence the demand for
    // none.
    if (e.detail != "add") changes.push_back(e.detail);
    longest = std::max(longest, e.bytes.size());
  }
  EXPECT_EQ(std::count(changes.begin(), changes.end(), "cut"), 3 * 20 + 1);
  EXPECT_EQ(std::count(changes.begin(), changes.end(), "clear"), 1);  // Esc
  EXPECT_EQ(std::count(changes.begin(), changes.end(), "set"), 0);
  EXPECT_LE(longest, 2u) << "a key's change is a key, or \"Cr\" for enter";
  // Replays the recorded changes from the start and compares the lines with the live memo, so a
  // change that is missing or out of order shows up here.
  EXPECT_EQ(RecordedSession(record.events).logLines(), form().mmLog.lines());
}

struct SettingCase {
  std::string what;
  std::string ini;  // "" for no settings file
  bool recording;
};

// WithParamInterface adds only the parameter, since the fixture already derives from Test. The
// case thus runs with the same store and rig as the tests above.
class RecordSettingTest : public ProgramRecordTest, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(RecordSettingTest, IsReadAtStartOnUnlessTheFileSaysOff) {
  const SettingCase& c = GetParam();
  if (!c.ini.empty()) rig.folder.write("exe/Lumtor.ini", c.ini);
  rig.start();
  EXPECT_EQ(rig.app->recorder().enabled(), c.recording);
  EXPECT_EQ(std::filesystem::exists(rig.exeFolder() + "Lumtor.ini"), !c.ini.empty()) << "start-up creates no file";
  if (!c.ini.empty()) {
    EXPECT_EQ(rig.folder.read("exe/Lumtor.ini"), c.ini) << "start-up changes nothing";
  }
  form().edPorta.setText("COM3");
  form().btnIniciar.userClick();
  // Checked straight after the click, without advancing the clock: a record begins with the
  // opening of the port, not with the first flush.
  EXPECT_EQ(files.begun.size(), c.recording ? 1u : 0u);
}

// Of these files only the one with GravaRegistro=0 turns recording off. A missing file, a missing
// key and a value that is no number all leave it on.
INSTANTIATE_TEST_SUITE_P(
    Files, RecordSettingTest,
    ::testing::Values(SettingCase{"no_file", "", true},
                      SettingCase{"older_file_without_the_key", "[Configuracao]\r\nAutoGravar=1\r\n", true},
                      SettingCase{"off", "[Configuracao]\r\nGravaRegistro=0\r\n", false},
                      SettingCase{"on", "[Configuracao]\r\nLimpaLista=0\r\nGravaRegistro=1\r\n", true},
                      SettingCase{"not_a_number_gives_the_default", "[Configuracao]\r\nGravaRegistro=nao\r\n", true}),
    NameFromWhat{});

TEST_F(ProgramRecordTest, TheSettingsDialogTurnsRecordingOffAndOnAndStoresItUnderItsOwnKey) {
  rig.folder.write("exe/Lumtor.ini", "[Configuracao]\r\nAutoGravar=1\r\n");
  rig.start();
  form().edPorta.setText("COM3");
  form().btnIniciar.userClick();
  ASSERT_TRUE(rig.app->recorder().recording());

  std::vector<bool> shown;
  // The hook plays the user while the dialog is open. It notes what the box shows before clicking
  // it, so the second opening proves that the first choice was kept: true, then false.
  rig.windows.whileSettingsOpen = [&](SettingsForm& dialog) {
    shown.push_back(dialog.cbGravaRegistro.checked());
    dialog.cbGravaRegistro.userClick();
  };
  form().tbConfiguracaoPrograma.userClick();
  EXPECT_EQ(rig.folder.read("exe/Lumtor.ini"), "[Configuracao]\r\nAutoGravar=1\r\nGravaRegistro=0\r\n");
  EXPECT_FALSE(rig.app->recorder().enabled());
  EXPECT_FALSE(rig.app->recorder().recording()) << "the record being written ends at once";

  form().tbConfiguracaoPrograma.userClick();
  EXPECT_EQ(shown, (std::vector<bool>{true, false}));
  EXPECT_EQ(rig.folder.read("exe/Lumtor.ini"), "[Configuracao]\r\nAutoGravar=1\r\nGravaRegistro=1\r\n");
  EXPECT_TRUE(rig.app->recorder().enabled());
}

TEST_F(ProgramRecordTest, NoRecordOnTheCommandLineWinsOverTheSettingForThisRunAndKeepsTheStoredChoice) {
  const std::string ini = "[Configuracao]\r\nGravaRegistro=1\r\n";
  rig.folder.write("exe/Lumtor.ini", ini);
  CommandLine line;
  line.noRecord = true;
  // The command line has to reach start(), so the program is created and started in two steps
  // here.
  rig.create().start(line);
  EXPECT_FALSE(rig.app->recorder().enabled());

  // Counts the openings, because the expectations inside the hook would pass unnoticed if it never
  // ran.
  int shown = 0;
  rig.windows.whileSettingsOpen = [&](SettingsForm& dialog) {
    ++shown;
    EXPECT_FALSE(dialog.cbGravaRegistro.checked());
    EXPECT_FALSE(dialog.cbGravaRegistro.enabled());
    EXPECT_NE(dialog.cbGravaRegistro.hint().find("--no-record"), Bytes::npos);
    // The box is disabled, so this click must have no effect. The comparison of the settings file
    // below would show a 0 stored by it.
    dialog.cbGravaRegistro.userClick();
  };
  form().tbConfiguracaoPrograma.userClick();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(rig.folder.read("exe/Lumtor.ini"), ini) << "the stored choice is the next run's";
  EXPECT_FALSE(rig.app->recorder().enabled());

  form().edPorta.setText("COM3");
  form().btnIniciar.userClick();
  rig.loop.advance(2000);
  EXPECT_TRUE(files.begun.empty());
}

TEST_F(ProgramRecordTest, TheLogMenuOpensTheRecordFolderOnceThereIsOne) {
  files.folderPath = rig.folder / "state/Lumtor";
  rig.start();
  form().miAbrirRegistros.click();
  EXPECT_TRUE(rig.launcher.opens.empty());
  ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
  EXPECT_EQ(rig.dialogs.boxes[0].text, "Nenhum registro da sessão gravado ainda."_cp);

  // The same menu item now opens the folder without a restart, so its existence is looked up at
  // each click.
  std::filesystem::create_directories(files.folderPath);
  form().miAbrirRegistros.click();
  ASSERT_EQ(rig.launcher.opens.size(), 1u);
  EXPECT_EQ(rig.launcher.opens[0].target, files.folderPath);

  rig.launcher.succeed = false;
  form().miAbrirRegistros.click();
  ASSERT_EQ(rig.dialogs.boxes.size(), 2u);
  // Finding the text at position 0 makes this a prefix check: the message and the path are fixed,
  // while the reason after the blank line is left open.
  EXPECT_EQ(cp1252ToUtf8(rig.dialogs.boxes[1].text).rfind("Não foi possível abrir a pasta:\n" + files.folderPath + "\n\n", 0), 0u);
}

TEST_F(ProgramRecordTest, SaveAsWritesWhatTheLogShowsByteForByte) {
  rig.start();
  form().mmLog.addLine("Gravação enviada...Aguarde!"_cp);
  form().mmLog.addLine("10:00:00:150 - Localizando a 115200");
  const std::string saved = rig.folder / "saved.txt";
  // Answers for the two save dialogs in turn: a path, then no path, which stands for a cancelled
  // dialog. The file must then keep the first text although the memo holds another.
  rig.dialogs.saveAnswers = {saved, std::nullopt};
  form().miSalvarComo.click();
  ASSERT_EQ(rig.dialogs.saveRuns.size(), 1u);
  EXPECT_EQ(rig.dialogs.saveRuns[0].defaultExtension, "txt");
  EXPECT_EQ(rig.folder.read("saved.txt"), "Gravação enviada...Aguarde!\r\n10:00:00:150 - Localizando a 115200\r\n"_cp);

  form().mmLog.setText("outro");
  form().miSalvarComo.click();  // cancelled
  EXPECT_EQ(rig.folder.read("saved.txt"), "Gravação enviada...Aguarde!\r\n10:00:00:150 - Localizando a 115200\r\n"_cp);
}

TEST_F(ProgramRecordTest, SaveAsIntoAFileThatCannotBeWrittenRaisesTheWriteError) {
  rig.start();
  std::filesystem::create_directories(rig.folder / "a-folder");
  // A folder already has this name, so opening it as a file for writing fails.
  rig.dialogs.saveAnswers = {rig.folder / "a-folder"};
  try {
    form().miSalvarComo.click();
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    // The slash binds tighter than the plus, so the path is put together first and then appended
    // to the message.
    EXPECT_EQ(std::string(error.what()), "Unable to write to " + rig.folder / "a-folder");
  }
}

}  // namespace
}  // namespace lumtor::doubles
