// The "Diagnóstico" window of the whole program on virtual time against the simulated switcher:
// what it shows of each terminal and of the line, when it refreshes, and the report saved from
// it. The same session read again from its record gives the same figures.
#include <gtest/gtest.h>

#include "core/diagnostics/recorded_session.h"
#include "testing/fake_session_files.h"
#include "testing/simulated_switcher.h"
#include "testing/test_rig.h"

namespace lumtor::doubles {
namespace {

// One round comes to 11 * 50 = 550 ms, the 11 matching terminals 0 to 10. Tests advance the
// virtual clock in multiples of it, so that each terminal has had its turn before the figures are
// read.
constexpr int kRoundMs = 11 * 50;

// Stands in for the report writer: it keeps a copy of each report and its path, so a test can
// inspect them after the save has finished.
class RecordingReportPrinter : public ReportPrinter {
 public:
  void print(const InstallationReport& report, const std::string& path) override {
    // Thrown before anything is stored, so a failed save leaves `printed` empty. The path is part
    // of the text because the failure test expects it in the box the user sees.
    if (fail) throw std::runtime_error("Não foi possível gravar o relatório em " + path + ": disco cheio.");
    printed.push_back({report, path});
  }
  struct Printed {
    InstallationReport report;
    std::string path;
  };
  std::vector<Printed> printed;
  bool fail = false;
};

class DiagnosticsTest : public ::testing::Test {
 protected:
  // Only addresses are handed over here, and it happens before startSession() starts the rig, so
  // the program finds these doubles in place from its first moment.
  DiagnosticsTest() {
    rig.platform.sessionFiles = &files;
    rig.platform.reportPrinter = &printer;
    rig.platform.locations.computerName = "bancada-3";
  }
  // Members are destroyed in reverse order, so printer, switcher and files would go before the
  // rig. Dropping the program first means it cannot reach them through the platform's pointers
  // while it shuts down.
  ~DiagnosticsTest() override { rig.app.reset(); }

  // Found, settings written and read back, test mode started, as with both automatic settings on.
  void startSession() {
    // Written before rig.start() so the settings are there when the program starts; with both set,
    // one click on btnIniciar is enough to get as far as test mode.
    rig.folder.write("exe/Lumtor.ini", "[Configuracao]\r\nAutoGravar=1\r\nAutoModoTeste=1\r\n");
    rig.start();
    form().edPorta.setText("COM3");
    form().btnIniciar.userClick();
    // Runs virtual time until the tmPrograma timer ticks, for at most 60000 ms. If that does not
    // happen, the program's own log is printed to show how far it got.
    ASSERT_TRUE(rig.loop.runUntil([&] { return rig.ticking("tmPrograma"); }, 60000)) << form().mmLog.text();
  }
  DiagnosticsForm& window() { return rig.app->diagnostics().form; }
  MainForm& form() { return rig.app->form(); }
  // A cell of the terminals' table: column by heading, row by terminal.
  Bytes cell(const char* heading, int terminal) {
    // Cells are addressed as (column, row) and row 0 holds the headings, so terminal 3 is read
    // from row 4. The form holds Windows 1252 text, hence the conversion of the heading before
    // comparing.
    for (int column = 0; column < DiagnosticsForm::kTableColumns; ++column) {
      if (window().sgTerminais.cell(column, 0) == utf8ToCp1252(heading)) return window().sgTerminais.cell(column, terminal + 1);
    }
    // A misspelt heading marks the test as failed but does not stop it; the empty result then
    // usually fails the caller's comparison as well.
    ADD_FAILURE() << "no column " << heading;
    return {};
  }
  Bytes lineFigure(const char* name) {
    // Here column 0 is the figure's name and column 1 its value. The search starts at row 1, past
    // the top row.
    for (int row = 1; row < window().sgLinha.rows(); ++row) {
      if (window().sgLinha.cell(0, row) == utf8ToCp1252(name)) return window().sgLinha.cell(1, row);
    }
    ADD_FAILURE() << "no figure " << name;
    return {};
  }

  // Must stay the first member: files and switcher are built from its loop and serial port, and
  // members are built in the order of declaration.
  TestRig rig;
  FakeSessionFiles files{rig.loop};
  SimulatedSwitcher switcher{rig.serial, rig.loop};
  RecordingReportPrinter printer;
};

TEST_F(DiagnosticsTest, OpensFromTheTestModePageWithTheTerminalsTable) {
  // Set before the session starts, so terminal 3 is on line from its first query and its ON count
  // can equal its query count. Terminal 4 is left alone as the contrast.
  switcher.model.setOnline(3, true);
  startSession();
  rig.loop.advance(3 * kRoundMs);
  form().btnDiagnostico.userClick();
  // The window the rig saw opened has to be the program's own form, which is the one the helpers
  // read.
  ASSERT_EQ(rig.windows.diagnostics, &window());

  const char* headings[] = {"Terminal", "Consultas", "ON", "OFF", "Quedas", "Teclas", "Visto por último", "Disponibilidade"};
  for (int column = 0; column < 8; ++column) EXPECT_EQ(window().sgTerminais.cell(column, 0), utf8ToCp1252(headings[column]));
  for (int terminal = 0; terminal <= 10; ++terminal) EXPECT_EQ(cell("Terminal", terminal), zeroPadded(terminal, 2));
  // Compared with each other and not with a fixed number, so the test does not depend on how many
  // queries fit in the time spent. Equal counts with OFF at 0 are what make 100 %.
  EXPECT_EQ(cell("ON", 3), cell("Consultas", 3));
  EXPECT_EQ(cell("OFF", 3), "0");
  EXPECT_EQ(cell("Disponibilidade", 3), "100 %");
  EXPECT_EQ(cell("ON", 4), "0");
  EXPECT_EQ(cell("Disponibilidade", 4), "0 %");
  EXPECT_EQ(cell("Visto por último", 4), "-");
  EXPECT_EQ(window().caption, "Diagnóstico"_cp);
}

TEST_F(DiagnosticsTest, RefreshesAFewTimesASecondOnlyWhileOpen) {
  switcher.model.setAllOnline(true);
  startSession();
  EXPECT_FALSE(rig.ticking("tmDiagnostico"));
  form().btnDiagnostico.userClick();
  // The text is copied now, since the cell itself changes as the clock advances.
  const Bytes before = cell("Consultas", 0);
  rig.loop.advance(2 * kRoundMs);
  EXPECT_NE(cell("Consultas", 0), before);
  // The wait until the next tick can be at most one full refresh period, wherever in the period
  // the clock stands.
  EXPECT_EQ(rig.loop.nextTickOf("tmDiagnostico") - rig.loop.nowMs() <= DiagnosticsWindow::kRefreshMs, true);

  rig.windows.closeDiagnostics();
  EXPECT_FALSE(rig.ticking("tmDiagnostico"));
  // The form outlives its window, so its cells can still be read. Four rounds, 2200 ms, then pass
  // with the text unchanged.
  const Bytes closedAt = cell("Consultas", 0);
  rig.loop.advance(4 * kRoundMs);
  EXPECT_EQ(cell("Consultas", 0), closedAt) << "a closed window is not refreshed";
  // Counting went on all the same: the window shows it when opened again.
  form().btnDiagnostico.userClick();
  // The clock does not move between the click and this line, so opening has to fill the table at
  // once and not wait for the first tick.
  EXPECT_NE(cell("Consultas", 0), closedAt);
  EXPECT_TRUE(rig.ticking("tmDiagnostico"));
}

TEST_F(DiagnosticsTest, ATerminalThatComesAndGoesShowsItsDropsAndItsTimeline) {
  switcher.model.setAllOnline(true);
  startSession();
  form().btnDiagnostico.userClick();
  // Each state lasts two rounds, 1100 ms, long enough for terminal 6 to be queried in it. The two
  // rounds after the loop do the same for its last return.
  for (int drop = 0; drop < 2; ++drop) {
    rig.loop.advance(2 * kRoundMs);
    switcher.model.setOnline(6, false);
    rig.loop.advance(2 * kRoundMs);
    switcher.model.setOnline(6, true);
  }
  rig.loop.advance(2 * kRoundMs);
  EXPECT_EQ(cell("Quedas", 6), "2");
  EXPECT_EQ(cell("Quedas", 5), "0");
  const Timeline& timeline = window().tlEstados.timeline();
  std::vector<TerminalState> states;
  // Many queries were made, but the timeline keeps an entry only where the state changed: the
  // first ON, then off, on, off, on, five entries for two drops.
  for (const StateSince& change : timeline.rows.at(6)) states.push_back(change.state);
  using enum TerminalState;
  EXPECT_EQ(states, (std::vector<TerminalState>{OnLine, OffLine, OnLine, OffLine, OnLine}));
  EXPECT_EQ(timeline.toMs, rig.loop.nowMs());
}

TEST_F(DiagnosticsTest, ASilentSwitcherIsSaidSoWhileItLasts) {
  switcher.model.setAllOnline(true);
  startSession();
  form().btnDiagnostico.userClick();
  rig.loop.advance(kRoundMs);
  EXPECT_EQ(window().lbSilencio.caption(), "");
  switcher.model.silent = true;
  // Goes 500 ms past the limit so that the notice is already up when it is read.
  rig.loop.advance(BusStatistics::kSilenceMs + 500);
  // Counted from the last answer read, a tick or two after the switcher went quiet.
  const Bytes said = window().lbSilencio.caption();
  // Start and end are checked apart because the decimal after "3," depends on which tick read the
  // last answer.
  EXPECT_TRUE(said.starts_with("A Comutadora não responde há 3,"_cp)) << said;
  EXPECT_TRUE(said.ends_with(" s; os terminais continuam sendo consultados, um a cada 300 ms."_cp)) << said;
  switcher.model.silent = false;
  rig.loop.advance(1000);
  EXPECT_EQ(window().lbSilencio.caption(), "");
  // The notice has gone, but the longest silence stays among the line's figures after the switcher
  // answers again.
  EXPECT_EQ(lineFigure("Maior silêncio da Comutadora").substr(0, 2), "3,");
}

TEST_F(DiagnosticsTest, NoiseBetweenEventsIsCountedAsBytesThrownAway) {
  switcher.model.setAllOnline(true);
  startSession();
  form().btnDiagnostico.userClick();
  rig.loop.advance(kRoundMs);
  // Five bytes: three escapes, then Z and q. The escape \x01 ends before Z, which is not a
  // hexadecimal digit.
  rig.serial.arrive("\xff\xfe\x01Zq");
  rig.loop.advance(kRoundMs);
  EXPECT_EQ(lineFigure("Bytes descartados (ruído ou outro aparelho na linha)"), "5");
}

TEST_F(DiagnosticsTest, SavesTheReportWithTheSessionsFactsAndTheObservations) {
  switcher.model.setOnline(2, true);
  startSession();
  rig.loop.advance(2 * kRoundMs);
  form().btnDiagnostico.userClick();
  window().mmObservacoes.setText("Terminal 05 sem cabo.");
  // The answer is queued before the click because the save dialog takes it while the click is
  // being handled.
  rig.dialogs.saveAnswers.push_back("/tmp/relatorio.pdf");
  window().btnSalvarRelatorio.userClick();

  ASSERT_EQ(rig.dialogs.saveRuns.size(), 1u);
  // The name proposed to the user carries the port, while the report goes to the path the dialog
  // returned.
  EXPECT_EQ(rig.dialogs.saveRuns[0].fileName, "Relatorio-instalacao-COM3.pdf");
  ASSERT_EQ(printer.printed.size(), 1u);
  const InstallationReport& report = printer.printed[0].report;
  EXPECT_EQ(printer.printed[0].path, "/tmp/relatorio.pdf");
  EXPECT_EQ(report.title, "Relatório de instalação");
  // Looks a fact up by name. A missing one gives "(none)", so the comparison fails with a readable
  // value. It is a std::string because both returns of the lambda must have the same type.
  auto fact = [&](const char* name) {
    for (const Figure& f : report.facts) {
      if (f.name == name) return f.value;
    }
    return std::string("(none)");
  };
  EXPECT_EQ(fact("Porta"), "COM3");
  EXPECT_EQ(fact("Computador"), "bancada-3");
  EXPECT_EQ(fact("Usuário"), "tecnico");
  EXPECT_EQ(fact("Comutadora"), "Comutadora Morvane CM-485 v3.0");
  // The report holds UTF-8 and the form Windows 1252, so the baud text is converted before the
  // three settings are joined.
  EXPECT_EQ(fact("Configuração lida (Baud, RS485, retorno ESC)"), cp1252ToUtf8(form().cbSTBAUD.text()) + ", 345 kbps, ESC - V3.0");
  // Only the day is compared; the time after it depends on how long the session ran.
  EXPECT_EQ(fact("Data e hora").substr(0, 10), "14/12/2026");
  EXPECT_EQ(report.observations, "Terminal 05 sem cabo.");
  // The report's rows have no heading row in front, so terminal 2 is row 2 here and row 3 in the
  // window's grid. Column 2 is ON, after Terminal and Consultas.
  EXPECT_EQ(report.terminals.at(2).at(2), cp1252ToUtf8(cell("ON", 2)));
  EXPECT_FALSE(report.logLines.empty());
  EXPECT_LE(report.logLines.size(), kReportLogLines);
}

TEST_F(DiagnosticsTest, AReportThatCannotBeWrittenIsSaidInOneBox) {
  startSession();
  form().btnDiagnostico.userClick();
  printer.fail = true;
  rig.dialogs.saveAnswers.push_back("/full/relatorio.pdf");
  window().btnSalvarRelatorio.userClick();
  ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
  EXPECT_EQ(rig.dialogs.boxes[0].text, "Não foi possível gravar o relatório em /full/relatorio.pdf: disco cheio."_cp);
  EXPECT_EQ(rig.dialogs.boxes[0].caption, "Erro");
  // Cancelled: nothing is printed and nothing said.
  printer.fail = false;
  // No answer is queued this time, which the dialog double takes as a cancel. The box count stays
  // at 1, the one from the failed save.
  window().btnSalvarRelatorio.userClick();
  EXPECT_TRUE(printer.printed.empty());
  EXPECT_EQ(rig.dialogs.boxes.size(), 1u);
}

// The parameter says whether the switcher echoes; live window and record must agree in both cases.
class SameSession : public DiagnosticsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SameSession, ReadAgainFromItsRecordGivesTheSameFigures) {
  switcher.model.echo = GetParam();
  switcher.model.setAllOnline(true);
  switcher.model.setOnline(9, false);
  // Four keys, counting the final carriage return, which is where the "4" checked for terminal 4
  // comes from.
  switcher.model.scriptKeys(4, "abc\r");
  startSession();
  form().btnDiagnostico.userClick();
  // A terminal that comes and goes, noise between events, a switcher that answers late a while.
  for (int step = 0; step < 3; ++step) {
    // 587 ms a step: the odd 37 keeps the changes from falling at the same point of each round.
    // Terminal 7 starts on and goes off, on, off, which is two drops.
    rig.loop.advance(kRoundMs + 37);
    switcher.model.setOnline(7, step % 2 == 1);
    // Two bytes of noise in each of three steps make the 6 discarded bytes expected at the end.
    rig.serial.arrive(Bytes("\xff\x80", 2));
  }
  switcher.model.replyDelayMs = 2500;
  rig.loop.advance(6000);
  switcher.model.replyDelayMs = 20;
  rig.loop.advance(3 * kRoundMs);
  switcher.typeKeys(2, "x");
  rig.loop.advance(kRoundMs);
  form().btnPararModoTeste.userClick();  // with AutoModoTeste this also closes the port
  // First a refresh, so the window shows the final figures, then a flush interval, so the record
  // holds the last events. Reading either one earlier could make them differ by the tail of the
  // session.
  rig.loop.advance(DiagnosticsWindow::kRefreshMs);
  rig.loop.advance(SessionRecorder::kFlushIntervalMs);

  ASSERT_EQ(files.begun.size(), 1u);
  const record::Reading reading = record::readRecord(files.files.at(files.begun[0]).content);
  // A failed line of 0 means the record was read to its end. Any other value stops the test here,
  // as figures from half a record would only mislead.
  ASSERT_EQ(reading.failedLine, 0) << reading.problem;
  const RecordedSession recorded(reading.events);

  std::vector<std::vector<std::string>> live;
  for (int terminal = 0; terminal <= 10; ++terminal) {
    std::vector<std::string> row;
    for (int column = 0; column < DiagnosticsForm::kTableColumns; ++column) {
      row.push_back(cp1252ToUtf8(window().sgTerminais.cell(column, terminal + 1)));
    }
    live.push_back(row);
  }
  EXPECT_EQ(terminalRows(recorded.statistics(), recorded.end()), live);
  // Goes by the record's figures and looks each one up in the window by name, so one that the
  // window lacks is reported too.
  for (const Figure& figure : lineFigures(recorded.statistics())) {
    EXPECT_EQ(utf8ToCp1252(figure.value), lineFigure(figure.name.c_str())) << figure.name;
  }
  EXPECT_EQ(cell("Quedas", 7), "2");  // off, on, off again
  // The exact counts are checked only without echo. With echo the test still demands that window
  // and record agree.
  if (!switcher.model.echo) {
    EXPECT_EQ(cell("Teclas", 4), "4");
    EXPECT_EQ(cell("Teclas", 2), "1");
    EXPECT_EQ(lineFigure("Bytes descartados (ruído ou outro aparelho na linha)"), "6");
  }
  // The timelines, each on its own clock; the window's goes on to now, the record's to its end.
  const Timeline& shown = window().tlEstados.timeline();
  const Timeline rebuilt = timelineOf(recorded.statistics());
  // Shifts the record's clock onto the window's. If the record starts at 0 and the window at 5000,
  // the offset is -5000, and a change recorded at 700 is compared as 700 + 5000 = 5700.
  const std::int64_t offset = rebuilt.fromMs - shown.fromMs;
  ASSERT_EQ(rebuilt.rows.size(), shown.rows.size());
  for (std::size_t row = 0; row < shown.rows.size(); ++row) {
    // Fatal on purpose: the inner loop indexes both rows by the length of the shown one.
    ASSERT_EQ(rebuilt.rows[row].size(), shown.rows[row].size()) << row;
    for (std::size_t i = 0; i < shown.rows[row].size(); ++i) {
      EXPECT_EQ(rebuilt.rows[row][i].atMs - offset, shown.rows[row][i].atMs) << row;
      EXPECT_EQ(rebuilt.rows[row][i].state, shown.rows[row][i].state) << row;
    }
  }
  EXPECT_EQ(recorded.facts().port, "COM3");
  EXPECT_EQ(recorded.facts().switcher, "Comutadora Morvane CM-485 v3.0");
  EXPECT_EQ(recorded.facts().settings, cp1252ToUtf8(form().cbSTBAUD.text()) + ", 345 kbps, ESC - V3.0");
}

INSTANTIATE_TEST_SUITE_P(Adapters, SameSession, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "echoing" : "plain"; });

}  // namespace
}  // namespace lumtor::doubles
