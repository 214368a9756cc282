// The serial adapter leaving while its port is open, on every page, and coming back: what the
// technician sees, what stops, and test mode taking up its work again by itself.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/serial/switcher_line.h"
#include "testing/case_names.h"
#include "testing/simulated_switcher.h"
#include "tests/testmode/test_mode_fixture.h"

namespace lumtor::doubles {
namespace {

const SerialPortEntry kAdapter{"/dev/ttyUSB0", "COM3", true};
const Bytes kRemovedLine = " - Adaptador removido: COM3 (/dev/ttyUSB0)";

// Public: the situations below drive it from outside.
class AdapterLeaves : public ::testing::Test {
 public:
  void SetUp() override {
    switcher = std::make_unique<SimulatedSwitcher>(rig.serial, rig.loop);
    switcher->model.setAllOnline(true);
    rig.ports.entries = {kAdapter};
    app = &rig.start();
    form().edPorta.setText("COM3");
  }

  void pullOut(std::int64_t delayMs = 0) {
    rig.serial.unplug(delayMs);
    rig.loop.post(delayMs, [this] { rig.ports.entries.clear(); });
  }
  void plugBackIn() {
    rig.serial.plugIn();
    rig.ports.entries = {kAdapter};
  }

  void startTestMode() {
    form().pcPaginas.userSelect(MainForm::kPageModoTeste);
    form().btnIniciaModoTeste.userClick();
    rig.loop.advance(1000);
    ASSERT_TRUE(testModeRuns());
  }
  bool testModeRuns() {
    return rig.serial.isOpen() && rig.ticking("tmPrograma") && form().sgMonitor.cell(1, 1) == "ON";
  }

  // "hh:mm:ss:zzz" of virtual time `ms`; the rig's day starts at 10:00:00.000.
  static Bytes stampAt(std::int64_t ms) {
    return "10:" + zeroPadded(ms / 60000 % 60, 2) + ":" + zeroPadded(ms / 1000 % 60, 2) + ":" + zeroPadded(ms % 1000, 3);
  }

  // What every loss leaves behind, whatever the page: port closed and said so, nothing running,
  // nothing stale, nothing sent after, no error box.
  void expectGivenUp(std::int64_t lostAtMs) {
    MainForm& f = form();
    EXPECT_FALSE(rig.serial.isOpen());
    EXPECT_FALSE(rig.serial.isOpen());
    EXPECT_EQ(f.stbStatus.panel(1), "Deconectado");
    std::vector<Bytes> lines = f.mmLog.lines();
    ASSERT_GE(lines.size(), 2u) << f.mmLog.text();
    EXPECT_EQ(lines[lines.size() - 2], stampAt(lostAtMs) + kRemovedLine);
    EXPECT_EQ(lines.back(), "Porta COM fechada!");
    expectGrid(f.sgMonitor, {});
    EXPECT_FALSE(rig.ticking("tmLocaliza"));
    EXPECT_FALSE(rig.ticking("tmPrograma"));
    EXPECT_FALSE(rig.ticking("tmConfig"));
    EXPECT_TRUE(rig.ticking("tmLocalizaCOM"));
    EXPECT_TRUE(f.btnIniciar.enabled());
    EXPECT_FALSE(f.btnParar.enabled());
    EXPECT_TRUE(f.btnIniciaModoTeste.enabled());
    EXPECT_FALSE(f.btnPararModoTeste.enabled());
      EXPECT_TRUE(rig.dialogs.errorReports.empty()) << rig.dialogs.errorReports.front();
    EXPECT_TRUE(rig.dialogs.boxes.empty());

    std::size_t writes = rig.serial.writes().size();
    Bytes log = f.mmLog.text();
    rig.loop.advance(10000);
    EXPECT_EQ(rig.serial.writes().size(), writes) << "sent after the loss";
    EXPECT_EQ(f.mmLog.text(), log);
    EXPECT_EQ(f.stbStatus.panel(1), "Deconectado");
  }

  MainForm& form() { return app->form(); }

  TestRig rig;
  std::unique_ptr<SimulatedSwitcher> switcher;
  Lumtor* app = nullptr;
};

struct Situation {
  const char* what;
  int page;
  // Brings the program into the situation; returns how long after that the adapter is pulled.
  std::function<std::int64_t(AdapterLeaves&)> reach;
  Bytes firstLogLine;  // what the stop of that page leaves on top of the log ("" = not checked)
};

void PrintTo(const Situation& situation, std::ostream* out) { *out << situation.what; }

class OnEveryPage : public AdapterLeaves, public ::testing::WithParamInterface<Situation> {};

const Situation kSituations[] = {
    {"searching, pulled as the second speed is sent", MainForm::kPagePorta,
     [](AdapterLeaves& t) {
       t.switcher->model.silent = true;
       t.form().btnIniciar.userClick();
       return std::int64_t{2150};  // the same moment as the tick that sends "V" at 57600
     },
     ""},
    {"test mode running", MainForm::kPageModoTeste,
     [](AdapterLeaves& t) {
       t.startTestMode();
       return std::int64_t{30};
     },
     "Modo teste finalizado!"},
    {"test mode, pulled as a poll is sent", MainForm::kPageModoTeste,
     [](AdapterLeaves& t) {
       t.startTestMode();
       // Ticks come every 50 ms from the start: the pull lands on the one after next, ahead of it.
       return std::int64_t{100 - (t.rig.loop.nowMs() % 50)};
     },
     "Modo teste finalizado!"},
    {"communication page", MainForm::kPageComunicacao,
     [](AdapterLeaves& t) {
       t.form().pcPaginas.userSelect(MainForm::kPageComunicacao);
       t.form().mmComunicacao.userKeyPress('v');
       return std::int64_t{400};
     },
     ""},
    {"configuration read-back waiting for a reply", MainForm::kPageConfiguracao,
     [](AdapterLeaves& t) {
       // A write with nothing chosen, found again: the read-back of its values is due.
       t.form().btnIniciar.userClick();
       EXPECT_TRUE(t.rig.loop.runUntil(
           [&] { return t.form().pcPaginas.activePage() == MainForm::kPageConfiguracao; }, 10000));
       t.form().btnGravar.userClick();
       EXPECT_TRUE(t.rig.loop.runUntil([&] { return t.rig.ticking("tmConfig"); }, 10000));
       t.switcher->model.silent = true;
       // inside the first 3-second wait
       return t.rig.loop.nextTickOf("tmConfig") - t.rig.loop.nowMs() + 1500;
     },
     ""},
};

TEST_P(OnEveryPage, TheWorkStopsThePortClosesAndTheLogSaysWhichAdapterLeft) {
  const Situation& situation = GetParam();
  std::int64_t delay = situation.reach(*this);
  std::int64_t lostAt = rig.loop.nowMs() + delay;
  pullOut(delay);
  rig.loop.advanceTo(lostAt + 1000);
  EXPECT_EQ(form().pcPaginas.activePage(), situation.page);
  if (!situation.firstLogLine.empty()) {
    EXPECT_EQ(form().mmLog.lines().front(), situation.firstLogLine);
  }
  expectGivenUp(lostAt);

  // Typing on the communication page sends nothing now.
  form().mmComunicacao.userKeyPress('t');
  EXPECT_FALSE(rig.serial.isOpen());
}

INSTANTIATE_TEST_SUITE_P(Situations, OnEveryPage, ::testing::ValuesIn(kSituations), NameFromWhat());

// Pulled between two ticks of the search: the loss itself ends it, not a last idle tick.
TEST_F(AdapterLeaves, TheSearchTimerGoesOffWithTheLoss) {
  switcher->model.silent = true;
  form().btnIniciar.userClick();
  rig.loop.advance(2500);  // between the tick at 2150 and the next one, 1000 ms later
  ASSERT_TRUE(rig.ticking("tmLocaliza"));
  pullOut();
  rig.loop.advance(1);
  ASSERT_FALSE(rig.serial.isOpen());
  EXPECT_FALSE(rig.ticking("tmLocaliza"));
  EXPECT_NE(form().mmLog.text().find(kRemovedLine), Bytes::npos) << form().mmLog.text();
}

TEST_F(AdapterLeaves, TestModeResumesByItselfWhenTheSamePortReturnsWithinAMinute) {
  const struct {
    std::int64_t awayMs;
    bool resumes;
  } cases[] = {{800, true}, {30000, true}, {59000, true}, {61000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("away for " + std::to_string(c.awayMs) + " ms");
    startTestMode();
    pullOut();
    rig.loop.advance(c.awayMs);
    ASSERT_FALSE(rig.serial.isOpen());
    plugBackIn();
    rig.loop.advance(1000);
    EXPECT_EQ(rig.serial.isOpen(), c.resumes);
    if (c.resumes) {
      EXPECT_TRUE(rig.ticking("tmPrograma"));
      EXPECT_EQ(form().stbStatus.panel(1), "Conectado [COM3 : 115.200]");
      EXPECT_NE(form().mmLog.text().find(" - Adaptador reconectado: COM3"), Bytes::npos) << form().mmLog.text();
      rig.loop.advance(1000);
      EXPECT_TRUE(testModeRuns()) << "the grid fills again";
    } else {
      // Too late to pick it up by itself: one click does it.
      EXPECT_FALSE(rig.ticking("tmPrograma"));
      rig.loop.advance(5000);
      EXPECT_FALSE(rig.serial.isOpen());
      form().btnIniciaModoTeste.userClick();
      rig.loop.advance(1000);
      EXPECT_TRUE(testModeRuns());
    }
    EXPECT_TRUE(rig.dialogs.errorReports.empty());
    form().btnPararModoTeste.userClick();
    form().btnParar.userClick();
  }
}

// The technician moved on while the adapter was away: nothing starts behind their back.
TEST_F(AdapterLeaves, TestModeDoesNotResumeWhereTheTechnicianMovedOn) {
  const struct {
    const char* name;
    std::function<void(AdapterLeaves&)> moveOn;
  } cases[] = {
      {"left the test page", [](AdapterLeaves& t) { t.form().pcPaginas.userSelect(MainForm::kPagePorta); }},
      {"chose another port", [](AdapterLeaves& t) { t.form().edPorta.userSetText("COM4"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form().edPorta.setText("COM3");
    startTestMode();
    pullOut();
    rig.loop.advance(2000);
    c.moveOn(*this);
    std::size_t opens = static_cast<std::size_t>(rig.serial.openCount());
    plugBackIn();
    rig.loop.advance(3000);
    EXPECT_EQ(static_cast<std::size_t>(rig.serial.openCount()), opens);
    EXPECT_EQ(form().mmLog.text().find("Adaptador reconectado"), Bytes::npos);
    form().btnPararModoTeste.userClick();
    form().btnParar.userClick();
  }
}

// "Parar" (from code: the window disables it with the loss) and the window's close end the wait
// for the adapter: its return opens nothing, on the communication page as in test mode.
TEST_F(AdapterLeaves, NoReturnReopensThePortAfterPararOrTheWindowsClose) {
  const struct {
    const char* name;
    std::function<void(AdapterLeaves&)> reach;
    std::function<void(AdapterLeaves&)> end;
  } cases[] = {
      {"communication page, Parar",
       [](AdapterLeaves& t) { t.form().pcPaginas.userSelect(MainForm::kPageComunicacao); },
       [](AdapterLeaves& t) { t.form().btnParar.click(); }},
      {"test mode, Parar", [](AdapterLeaves& t) { t.startTestMode(); },
       [](AdapterLeaves& t) { t.form().btnParar.click(); }},
      {"communication page, window closed",
       [](AdapterLeaves& t) { t.form().pcPaginas.userSelect(MainForm::kPageComunicacao); },
       [](AdapterLeaves& t) { ASSERT_TRUE(t.app->requestClose()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app = &rig.start();
    form().edPorta.setText("COM3");
    c.reach(*this);
    ASSERT_TRUE(rig.serial.isOpen());
    pullOut();
    rig.loop.advance(2000);
    c.end(*this);
    const int opens = rig.serial.openCount();
    plugBackIn();
    rig.loop.advance(3000);
    EXPECT_FALSE(rig.serial.isOpen());
    EXPECT_EQ(rig.serial.openCount(), opens);
    EXPECT_EQ(form().mmLog.text().find("Adaptador reconectado"), Bytes::npos) << form().mmLog.text();
  }
}

// The communication page takes its port back as test mode does, and says so; where the
// technician left the page or chose another port, nothing opens.
TEST_F(AdapterLeaves, TheCommunicationPageReconnectsWhenItsPortReturns) {
  const struct {
    const char* name;
    std::function<void(AdapterLeaves&)> whileAway;
    bool reconnects;
  } cases[] = {
      {"stayed on the page", [](AdapterLeaves&) {}, true},
      {"left the page", [](AdapterLeaves& t) { t.form().pcPaginas.userSelect(MainForm::kPagePorta); }, false},
      {"chose another port", [](AdapterLeaves& t) { t.form().edPorta.userSetText("COM4"); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form().edPorta.setText("COM3");
    form().pcPaginas.userSelect(MainForm::kPageComunicacao);
    ASSERT_TRUE(rig.serial.isOpen());
    pullOut();
    rig.loop.advance(2000);
    ASSERT_FALSE(rig.serial.isOpen());
    c.whileAway(*this);
    plugBackIn();
    rig.loop.advance(1000);
    EXPECT_EQ(rig.serial.isOpen(), c.reconnects);
    EXPECT_EQ(form().mmLog.text().find(" - Adaptador reconectado: COM3") != Bytes::npos, c.reconnects)
        << form().mmLog.text();
    if (c.reconnects) {
      EXPECT_EQ(form().stbStatus.panel(1), "Conectado [COM3 : 115.200]");
      EXPECT_FALSE(rig.ticking("tmPrograma"));
      // A typed key reaches the switcher again, and its answer the page.
      form().mmComunicacao.userKeyPress('v');
      rig.loop.advance(500);
      EXPECT_NE(form().mmComunicacao.text().find("Comutadora"), Bytes::npos) << form().mmComunicacao.text();
    }
    EXPECT_TRUE(rig.dialogs.errorReports.empty());
    form().pcPaginas.userSelect(MainForm::kPagePorta);
    form().btnParar.userClick();
  }
}

// A list that is told of its changes lists the returning port at once, and the port is taken
// back at that moment, on the test page and the communication page alike.
class AdapterReturnsToAToldList : public AdapterLeaves {
 public:
  void SetUp() override {
    rig.ports.announces = true;
    AdapterLeaves::SetUp();
  }
};

TEST_F(AdapterReturnsToAToldList, TheReturnIsTakenAsTheListShowsThePort) {
  const struct {
    const char* name;
    int page;
    std::function<void(AdapterLeaves&)> reach;
  } cases[] = {
      {"test mode", MainForm::kPageModoTeste, [](AdapterLeaves& t) { t.startTestMode(); }},
      {"communication page", MainForm::kPageComunicacao,
       [](AdapterLeaves& t) { t.form().pcPaginas.userSelect(MainForm::kPageComunicacao); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.reach(*this);
    ASSERT_TRUE(rig.serial.isOpen());
    pullOut();
    rig.ports.announce();
    rig.loop.advance(2345);
    ASSERT_FALSE(rig.serial.isOpen());
    ASSERT_TRUE(form().lbListaCOM.items().empty());

    plugBackIn();
    rig.ports.announce();
    EXPECT_EQ(form().lbListaCOM.items(), std::vector<Bytes>{"USB Serial Port (COM3)"});
    EXPECT_TRUE(rig.serial.isOpen()) << "not taken back as it was listed";
    EXPECT_NE(form().mmLog.text().find(stampAt(rig.loop.nowMs()) + " - Adaptador reconectado: COM3"), Bytes::npos)
        << form().mmLog.text();
    EXPECT_EQ(form().pcPaginas.activePage(), c.page);
    if (c.page == MainForm::kPageModoTeste) {
      const std::size_t writes = rig.serial.writes().size();
      rig.loop.advance(100);
      EXPECT_GT(rig.serial.writes().size(), writes) << "no poll within 100 ms of the return";
    }
    EXPECT_TRUE(rig.dialogs.errorReports.empty());
    form().btnPararModoTeste.userClick();
    form().pcPaginas.userSelect(MainForm::kPagePorta);
    form().btnParar.userClick();
  }
}

TEST_F(AdapterLeaves, PulledTwiceInARowItIsToldTwiceAndComesBackTwice) {
  startTestMode();
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::int64_t lostAt = rig.loop.nowMs();
    pullOut();
    rig.loop.advance(1);
    EXPECT_EQ(form().mmLog.lines()[1], stampAt(lostAt) + kRemovedLine);
    EXPECT_FALSE(rig.serial.isOpen());
    rig.loop.advance(2000);
    plugBackIn();
    rig.loop.advance(2000);
    EXPECT_TRUE(testModeRuns());
  }
  EXPECT_EQ(rig.serial.openCount(), 3);
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
}

// Pulled and put back at once, before anything was said: the loss still counts once.
TEST_F(AdapterLeaves, PulledAgainBeforeTheFirstLossWasHandledCountsOnce) {
  startTestMode();
  pullOut();
  pullOut();
  rig.loop.advance(1000);
  std::vector<Bytes> lines = form().mmLog.lines();
  int told = 0;
  for (const Bytes& line : lines) told += line.find("Adaptador removido") != Bytes::npos;
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
}

// The settings dialog is modal; the loss and the return are handled behind it, and what the
// technician sets in it is kept.
TEST_F(AdapterLeaves, WhileTheSettingsDialogIsOpenTheLossIsHandledAndTheSettingsKept) {
  startTestMode();
  rig.windows.whileSettingsOpen = [&](SettingsForm& dialog) {
    pullOut();
    rig.loop.advance(1500);
    EXPECT_FALSE(rig.serial.isOpen());
    dialog.cbAutoGrava.userClick();
    dialog.cbBaudRate.userClick();
    dialog.cmbBaud.userSelect(1);  // 57600, stored for the next opening
    plugBackIn();
    rig.loop.advance(1500);
  };
  form().tbConfiguracaoPrograma.userClick();
  EXPECT_EQ(rig.windows.settingsShown, 1);
  EXPECT_TRUE(rig.serial.isOpen());
  EXPECT_EQ(rig.serial.speed(), 57600);
  EXPECT_EQ(rig.folder.read("exe/Lumtor.ini"), "[Configuracao]\r\nAutoGravar=1\r\n");
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
}

// A write error of an adapter that is still there is reported as before.
TEST_F(AdapterLeaves, AWriteErrorOfAPresentAdapterKeepsItsErrorBoxAndThePortOpen) {
  startTestMode();
  rig.serial.writeError = EINVAL;
  rig.loop.advance(2000);
  ASSERT_EQ(rig.dialogs.errorReports.size(), 1u);
  EXPECT_EQ(rig.dialogs.errorReports[0].rfind("Unable to write to com port", 0), 0u) << rig.dialogs.errorReports[0];
  EXPECT_TRUE(rig.serial.isOpen());
  EXPECT_EQ(form().mmLog.text().find("Adaptador removido"), Bytes::npos);
}

}  // namespace
}  // namespace lumtor::doubles
