/*
 * Selects pages as a user would and checks what the program does on the way into and out of the
 * communication page. Entering it stops test mode, empties both memos, opens the port if it is
 * closed and has a name, and then hides the log switch. That order shows when the open fails,
 * since the memos are already empty but the switch stays visible. Later tests cover the display
 * boxes, the clear button and the log switch, which empty one memo or both. Actions wrapped in
 * user() run in the program's dispatcher.
 */
#include <cerrno>
#include <string>
#include <vector>

#include "core/serial/switcher_line.h"
#include "tests/terminal/terminal_fixture.h"

namespace lumtor::doubles {
namespace {

using PageChange = TerminalPage;

TEST_F(PageChange, EnteringTheTerminalStopsTestModeClearsAndOpensThePort) {
  form().mmLog.setText("10:00:00:000 - Modo teste\r\n");
  form().mmComunicacao.setText("old");
  int focusBefore = form().mmComunicacao.focusRequests();

  form().edPorta.setText("COM4");
  selectPage(MainForm::kPageComunicacao);

  EXPECT_EQ(form().mmLog.text(), "");
  EXPECT_EQ(form().mmComunicacao.text(), "");
  EXPECT_EQ(typedLine(), "");
  EXPECT_EQ(form().mmComunicacao.focusRequests(), focusBefore + 1);
  EXPECT_TRUE(rig.serial.isOpen());
  EXPECT_EQ(rig.serial.openedName(), "COM4");
  EXPECT_EQ(rig.serial.speed(), 115200);
  EXPECT_EQ(form().stbStatus.panel(1), "Conectado [COM4 : 115.200]");
  EXPECT_FALSE(form().btnIniciar.enabled());
  EXPECT_TRUE(form().btnParar.enabled());
  EXPECT_FALSE(form().cbLogEntrada.visible());
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
}

TEST_F(PageChange, RunningTestModeStopsSilentlyOnEnteringTheTerminal) {
  selectPage(MainForm::kPageModoTeste);
  user([&] { form().btnIniciaModoTeste.userClick(); });
  ASSERT_TRUE(rig.ticking("tmPrograma"));
  // With a 50 ms tick this covers the ticks at 50 and 100 ms, so test mode is well under way.
  rig.loop.advance(120);
  // A mark in the grid, so that finding the cell empty later proves a reset.
  form().sgMonitor.setCell(1, 1, "ON");

  selectPage(MainForm::kPageComunicacao);
  // Room for twenty more ticks; a single one would write the closing message into the log.
  rig.loop.advance(1000);

  EXPECT_FALSE(rig.ticking("tmPrograma"));
  EXPECT_EQ(form().sgMonitor.cell(1, 1), "");
  EXPECT_TRUE(form().btnIniciaModoTeste.enabled());
  EXPECT_FALSE(form().btnPararModoTeste.enabled());
  EXPECT_EQ(form().mmLog.text(), "") << "no closing message from a last tick";
  EXPECT_EQ(form().pcPaginas.activePage(), MainForm::kPageComunicacao);
  EXPECT_TRUE(rig.serial.isOpen());
}

struct SpeedCase {
  const char* what;
  BaudRate before;
  int customBefore;
  int lineSpeed;
  const char* panel;
};

class PageSpeedTest : public PageChange, public ::testing::WithParamInterface<SpeedCase> {};

// br9600 counts as the untouched start value and gives 115200, while br57600, br38400 and a custom
// 230400 reach the line unchanged.
TEST_P(PageSpeedTest, OnlyTheStartSpeedIsRaisedTo115200) {
  const SpeedCase& c = GetParam();
  if (c.before == BaudRate::brCustom) {
    SetCustomBaud(port(), c.customBefore);
  } else {
    SetStandardBaud(port(), c.before);
  }
  selectPage(MainForm::kPageComunicacao);
  // Compares the whole history, so opening at one speed and then switching to another would fail.
  EXPECT_EQ(rig.serial.speedHistory(), std::vector<int>{c.lineSpeed});
  EXPECT_EQ(form().stbStatus.panel(1), c.panel);
}

INSTANTIATE_TEST_SUITE_P(Speeds, PageSpeedTest,
                         ::testing::Values(SpeedCase{"start", BaudRate::br9600, 0, 115200, "Conectado [COM3 : 115.200]"},
                                           SpeedCase{"s57600", BaudRate::br57600, 0, 57600, "Conectado [COM3 : 57.600]"},
                                           SpeedCase{"s38400", BaudRate::br38400, 0, 38400, "Conectado [COM3 : 38.400]"},
                                           SpeedCase{"custom", BaudRate::brCustom, 230400, 230400,
                                                     "Conectado [COM3 : 230.400]"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(PageChange, AnOpenPortIsKeptAsItIs) {
  // Set on the port itself, while the edit box still says COM3 from the fixture: a reopen under
  // that name would show up in openedName().
  port().Port = "COM1";
  SetStandardBaud(port(), BaudRate::br38400);
  port().OpenPort();
  form().stbStatus.setPanel(1, "Conectado [COM1 : 38.400]");
  form().mmLog.setText("x");

  selectPage(MainForm::kPageComunicacao);

  EXPECT_EQ(rig.serial.openCount(), 1);
  EXPECT_EQ(rig.serial.openedName(), "COM1");
  EXPECT_EQ(rig.serial.speed(), 38400);
  EXPECT_EQ(form().stbStatus.panel(1), "Conectado [COM1 : 38.400]");
  // Still enabled, because the page change switches the buttons along with its own open, which
  // does not happen here.
  EXPECT_TRUE(form().btnIniciar.enabled());
  EXPECT_EQ(form().mmLog.text(), "");
}

TEST_F(PageChange, NoPortNameMeansNoOpen) {
  form().edPorta.setText("");
  selectPage(MainForm::kPageComunicacao);
  EXPECT_FALSE(rig.serial.isOpen());
  EXPECT_EQ(rig.serial.openCount(), 0);
  EXPECT_EQ(form().stbStatus.panel(1), "Desconectado");
  EXPECT_TRUE(form().btnIniciar.enabled());
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
}

TEST_F(PageChange, AnOpenErrorIsReportedAndEndsThePageChange) {
  // Makes the log switch visible first; hiding it is a step after the open, so it tells whether
  // the page change went on.
  selectPage(MainForm::kPageModoTeste);
  ASSERT_TRUE(form().cbLogEntrada.visible());
  form().mmLog.setText("x");
  rig.serial.openError = EBUSY;

  selectPage(MainForm::kPageComunicacao);

  ASSERT_EQ(rig.dialogs.errorReports.size(), 1u);
  // rfind with position 0 can match only at the start, so this checks a prefix and leaves the rest
  // of the report open. EBUSY appears as code 5.
  EXPECT_EQ(rig.dialogs.errorReports[0].rfind("Unable to open com port (win error code: 5)\n\nDispositivo: /dev/ttyUSB0\n"
                                               "Motivo: a porta está em uso por outro programa",
                                               0),
            0u)
      << rig.dialogs.errorReports[0];
  EXPECT_TRUE(form().cbLogEntrada.visible()) << "the rest of the page change does not run";
  EXPECT_FALSE(rig.serial.isOpen());
  EXPECT_EQ(form().stbStatus.panel(1), "Desconectado");
  EXPECT_TRUE(form().btnIniciar.enabled());
  EXPECT_FALSE(form().btnParar.enabled());
  EXPECT_EQ(form().mmLog.text(), "") << "the memos were cleared before the open";
}

TEST_F(PageChange, SelectingThePageAgainReopensAPortClosedMeanwhile) {
  selectPage(MainForm::kPageComunicacao);
  receive("a");
  port().ClosePort();
  selectPage(MainForm::kPagePorta);
  selectPage(MainForm::kPageComunicacao);
  EXPECT_EQ(rig.serial.openCount(), 2);
  EXPECT_EQ(form().mmComunicacao.text(), "");
  receive("b");
  // Numbering starts again at 001, although a line was shown before the port closed.
  EXPECT_EQ(form().mmComunicacao.text(), "Linha 001 - b\r\n");
}

TEST_F(PageChange, LeavingTheTerminalKeepsPortAndMemos) {
  selectPage(MainForm::kPageComunicacao);
  type("t0");
  receive("a");
  selectPage(MainForm::kPageConfiguracao);
  EXPECT_TRUE(rig.serial.isOpen());
  EXPECT_EQ(form().mmLog.text(), "T0");
  EXPECT_EQ(form().mmComunicacao.text(), "Linha 001 - a\r\n");
}

TEST_F(PageChange, TheLogSwitchIsVisibleOnTestModePageOnly) {
  // Without a port name, passing through the communication page opens nothing.
  form().edPorta.setText("");
  const std::vector<std::pair<int, bool>> steps = {
      {MainForm::kPageModoTeste, true},      {MainForm::kPagePorta, false},
      {MainForm::kPageModoTeste, true},      {MainForm::kPageComunicacao, false},
      {MainForm::kPageModoTeste, true},      {MainForm::kPageConfiguracao, false}};
  // Each other page is entered from the test mode page, so that the switch has to go from visible
  // to hidden.
  for (const auto& [page, visible] : steps) {
    selectPage(page);
    EXPECT_EQ(form().cbLogEntrada.visible(), visible) << "page " << page;
  }
  // Pages turned by the program run nothing.
  form().pcPaginas.setActivePage(MainForm::kPageModoTeste);
  EXPECT_FALSE(form().cbLogEntrada.visible());
}

// The three display boxes share one handler.
class DisplayBoxTest : public TerminalPage, public ::testing::WithParamInterface<CheckBox MainForm::*> {};

TEST_P(DisplayBoxTest, ClickingABoxEmptiesOnlyTheTerminal) {
  openPage();
  type("t0");
  receive("a");
  // The parameter is a pointer to member, so one test body reaches each of the three boxes.
  CheckBox& box = form().*GetParam();
  int focusBefore = form().mmComunicacao.focusRequests();
  user([&] { box.userClick(); });
  EXPECT_EQ(form().mmComunicacao.text(), "");
  EXPECT_EQ(form().mmComunicacao.focusRequests(), focusBefore + 1);
  EXPECT_EQ(form().mmLog.text(), "T0");
  // The half-typed T0 survives, so typing can go on with its third key.
  EXPECT_EQ(typedLine(), "T0");
}

INSTANTIATE_TEST_SUITE_P(Boxes, DisplayBoxTest,
                         ::testing::Values(&MainForm::cbAdd, &MainForm::cbHexa, &MainForm::cbNLinhas));

TEST_F(TerminalPage, ClearButtonEmptiesBothMemosAndTheTypedLine) {
  openPage();
  type("t0");
  receive("a");
  user([&] { form().sbClear.userClick(); });
  EXPECT_EQ(form().mmComunicacao.text(), "");
  EXPECT_EQ(form().mmLog.text(), "");
  EXPECT_EQ(typedLine(), "");
  type("1");
  EXPECT_EQ(form().mmLog.text(), "1") << "a new line starts after the clear";
}

// Starts from an unticked box: the first click must tick it and the second untick it. A fresh line
// is put in the log before each click, so both clears are seen.
TEST_F(TerminalPage, LogSwitchClearsTheLogBothWays) {
  for (bool tick : {true, false}) {
    form().mmLog.setText("line\r\n");
    user([&] { form().cbLogEntrada.userClick(); });
    EXPECT_EQ(form().cbLogEntrada.checked(), tick);
    EXPECT_EQ(form().mmLog.text(), "");
  }
}

}  // namespace
}  // namespace lumtor::doubles
