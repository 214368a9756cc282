/*
 * Checks the com port object of a started application against a simulated serial line. Each test
 * gets a fresh rig whose port is closed; opening and closing then show in the status bar panel, in
 * the port-list timer and on the simulated device. Device failures are injected as errno values
 * and come out as EComPort or, from a receive handler, as an error report. Bytes put on the line
 * reach the application when the virtual loop is advanced, so a test lets them arrive, advances
 * the loop and then looks.
 */
#include <gtest/gtest.h>

#include "core/serial/switcher_line.h"
#include "testing/test_rig.h"
#include "testing/case_names.h"

namespace lumtor::doubles {
namespace {

class ComPortTest : public ::testing::Test {
 protected:
  // Must stay the first member: members are initialised in declaration order, app comes from
  // rig.start(), and form and port are references obtained through app.
  TestRig rig;
  Lumtor& app = rig.start();
  MainForm& form = app.form();
  ComPort& port = app.port();
};

TEST_F(ComPortTest, OpenShowsConnectedAndStopsThePortListRefreshCloseUndoesIt) {
  EXPECT_EQ(form.stbStatus.panel(1), "Desconectado");
  port.Port = "COM3";
  port.OpenPort();
  EXPECT_TRUE(port.Connected());
  EXPECT_EQ(form.stbStatus.panel(1), "Conectado...");
  EXPECT_FALSE(rig.ticking("tmLocalizaCOM"));
  EXPECT_EQ(rig.serial.openedName(), "COM3");
  EXPECT_EQ(rig.serial.speed(), 9600);

  port.ClosePort();
  EXPECT_FALSE(port.Connected());
  // Panel texts are compared exactly: a close leaves "Deconectado", not the "Desconectado" shown
  // before the first open.
  EXPECT_EQ(form.stbStatus.panel(1), "Deconectado");
  EXPECT_TRUE(rig.ticking("tmLocalizaCOM"));
}

TEST_F(ComPortTest, OpeningAnOpenPortOrClosingAClosedOneChangesNothing) {
  // If the close event ran on a port that was never opened, the panel would now read
  // "Deconectado".
  port.ClosePort();
  EXPECT_EQ(form.stbStatus.panel(1), "Desconectado");
  port.OpenPort();
  // A second open that ran its event again would overwrite this marker with "Conectado...".
  form.stbStatus.setPanel(1, "marker");
  port.OpenPort();
  EXPECT_EQ(form.stbStatus.panel(1), "marker");
  EXPECT_EQ(rig.serial.openCount(), 1);
}

// A zero in openError or settingsError lets that step succeed, so each row makes exactly one step
// fail. The message is compared as a whole.
struct OpenFailureCase {
  const char* what;
  int openError;
  int settingsError;
  const char* message;
};

std::ostream& operator<<(std::ostream& out, const OpenFailureCase& c) { return out << c.what; }

class OpenFailureTest : public ComPortTest, public ::testing::WithParamInterface<OpenFailureCase> {};

// Whichever step fails, the port is closed again and nothing announces a connection.
TEST_P(OpenFailureTest, AFailedOpenLeavesThePortClosedAndThePanelAndTimerAsTheyWere) {
  const OpenFailureCase& c = GetParam();
  rig.serial.openError = c.openError;
  rig.serial.settingsError = c.settingsError;
  // EXPECT_THROW alone could not compare the text, so the error is caught by hand and an open that
  // throws nothing is reported through ADD_FAILURE.
  try {
    port.OpenPort();
    ADD_FAILURE() << c.what << ": opened";
  } catch (const EComPort& error) {
    EXPECT_EQ(std::string(error.what()), c.message) << c.what;
  }
  EXPECT_FALSE(port.Connected()) << c.what;
  EXPECT_FALSE(rig.serial.isOpen()) << c.what;
  EXPECT_EQ(form.stbStatus.panel(1), "Desconectado") << c.what;
  // The port list's refresh goes on: no open announced itself.
  EXPECT_TRUE(rig.ticking("tmLocalizaCOM")) << c.what;
  // Once the cause is gone the same port opens.
  rig.serial.openError = rig.serial.settingsError = 0;
  port.OpenPort();
  EXPECT_TRUE(port.Connected());
  EXPECT_EQ(form.stbStatus.panel(1), "Conectado...");
}

// The numbers in the messages are Windows codes, not errno values: EBUSY is 16 on Linux but is
// told as 5, and EINVAL is 22 but is told as 87.
INSTANTIATE_TEST_SUITE_P(
    Steps, OpenFailureTest,
    ::testing::Values(OpenFailureCase{"no such port", ENOENT, 0, "Unable to open com port (win error code: 2)"},
                      OpenFailureCase{"held by another program", EBUSY, 0,
                                      "Unable to open com port (win error code: 5)"},
                      OpenFailureCase{"line settings refused", 0, EINVAL,
                                      "Unable to apply the line settings (win error code: 87)"}),
    NameFromWhat());

// The open and close events run while the port is open: the panel and the port-list timer
// change before the device is released.
TEST_F(ComPortTest, OpenAndCloseEventsSeeThePortOpen) {
  // Each event adds one entry, so the two values expected at the end also prove that each event
  // ran exactly once.
  std::vector<bool> seen;
  port.OnAfterOpen = [&] { seen.push_back(port.Connected() && rig.serial.isOpen() && rig.serial.isWatching()); };
  port.OnBeforeClose = [&] { seen.push_back(port.Connected() && rig.serial.isOpen()); };
  port.OpenPort();
  port.ClosePort();
  EXPECT_EQ(seen, (std::vector<bool>{true, true}));
  EXPECT_FALSE(rig.serial.isOpen());
}

TEST_F(ComPortTest, ErrorsCarryTheStepAndTheErrorNumber) {
  // The port was not opened, so the send fails. The inner catch checks the text and rethrows,
  // which lets EXPECT_THROW check the type as well.
  EXPECT_THROW(
      {
        try {
          port.SendBytes("V");
        } catch (const EComPort& error) {
          EXPECT_NE(std::string(error.what()).find(" (win error code: "), std::string::npos);
          throw;
        }
      },
      EComPort);
}

TEST_F(ComPortTest, SpeedChangesApplyAtOnceOnAnOpenPortAndOnlyWhenTheyChange) {
  port.OpenPort();
  SetStandardBaud(port, BaudRate::br38400);
  // Repeating the current speed must not reach the device: the history below has no entry for this
  // call.
  SetStandardBaud(port, BaudRate::br38400);
  SetCustomBaud(port, 230400);
  EXPECT_EQ(port.baudRate(), BaudRate::brCustom);
  EXPECT_EQ(rig.serial.speed(), 230400);
  // 9600 at open, 38400, then the custom value applied at 38400 first, then the switch.
  EXPECT_EQ(rig.serial.speedHistory(), (std::vector<int>{9600, 38400, 38400, 230400}));
}

TEST_F(ComPortTest, SpeedChosenWhileClosedTakesEffectAtTheNextOpen) {
  SetStandardBaud(port, BaudRate::br57600);
  EXPECT_TRUE(rig.serial.speedHistory().empty());
  port.OpenPort();
  EXPECT_EQ(rig.serial.speed(), 57600);
}

struct StatusCase {
  BaudRate rate;
  const char* panel;
};

class ShowConnectedStatusTest : public ComPortTest, public ::testing::WithParamInterface<StatusCase> {};

// The communication page opens the port at the speed chosen in the settings dialog and names it.
TEST_P(ShowConnectedStatusTest, PanelNamesEdPortaAndTheSpeed) {
  form.edPorta.setText("COM3");
  if (GetParam().rate == BaudRate::brCustom) {
    SetCustomBaud(port, 230400);
  } else {
    SetStandardBaud(port, GetParam().rate);
  }
  // Selecting the page is what opens the port, so the speed and the port name have to be set
  // before it.
  form.pcPaginas.userSelect(MainForm::kPageComunicacao);
  EXPECT_EQ(form.stbStatus.panel(1), GetParam().panel);
}

// The panel groups thousands with a full stop, 38400 as 38.400. The br9600 row is the one whose
// text does not name its own rate.
INSTANTIATE_TEST_SUITE_P(Speeds, ShowConnectedStatusTest,
                         ::testing::Values(StatusCase{BaudRate::br38400, "Conectado [COM3 : 38.400]"},
                                           StatusCase{BaudRate::br57600, "Conectado [COM3 : 57.600]"},
                                           StatusCase{BaudRate::br115200, "Conectado [COM3 : 115.200]"},
                                           StatusCase{BaudRate::brCustom, "Conectado [COM3 : 230.400]"},
                                           StatusCase{BaudRate::br9600, "Conectado [COM3 : 115.200]"}));

TEST_F(ComPortTest, BytesThatArriveTogetherAreOneNotificationAndNulBytesSurvive) {
  std::vector<std::size_t> counts;
  Bytes received;
  // The handler reads exactly the announced count, so received shows whether the notification and
  // the buffered bytes agree.
  port.OnRxChar = [&](std::size_t count) {
    counts.push_back(count);
    received += port.ReadBytes(count);
  };
  port.OpenPort();
  // The explicit length keeps the NUL; built from the literal alone, the string would end after
  // "A".
  rig.serial.arrive(std::string("A\0", 2));
  rig.serial.arrive("B");
  // Both arrivals are still waiting when the loop runs, so 2 + 1 bytes make one notification of 3.
  rig.loop.advance(1);
  EXPECT_EQ(counts, std::vector<std::size_t>{3});
  EXPECT_EQ(received, std::string("A\0B", 3));
}

// Received bytes show on the communication page, which opens the port.
// A port that can no longer be read is never left showing itself connected.
TEST_F(ComPortTest, AnErrorInAReceiveNotificationIsReportedAndClosesThePort) {
  form.edPorta.setText("COM3");
  form.pcPaginas.userSelect(MainForm::kPageComunicacao);
  // The notification itself still comes; it is the read inside its handler that fails.
  rig.serial.readError = EIO;
  rig.serial.arrive("x");
  rig.loop.advance(1);
  ASSERT_EQ(rig.dialogs.errorReports.size(), 1u);
  // rfind with position 0 tests for a prefix, leaving the error number at the end of the text
  // open.
  EXPECT_EQ(rig.dialogs.errorReports[0].rfind("Unable to read from com port", 0), 0u) << rig.dialogs.errorReports[0];
  EXPECT_FALSE(port.Connected());
  EXPECT_EQ(form.stbStatus.panel(1), "Deconectado");
  EXPECT_EQ(form.mmLog.lines().back(), "Porta COM fechada!");
  EXPECT_TRUE(form.btnIniciar.enabled());
  rig.serial.readError = 0;
  // The device could be read again, but the port is closed, so this byte must neither show now nor
  // turn up after the next open.
  rig.serial.arrive("y");
  rig.loop.advance(1);
  EXPECT_EQ(form.mmComunicacao.text(), "");

  port.OpenPort();
  rig.serial.arrive("z");
  rig.loop.advance(1);
  EXPECT_EQ(form.mmComunicacao.text(), "Linha 001 - z\r\n");
}

TEST_F(ComPortTest, ReceivedBytesShowOnlyWhenTheLoopRunsNotInsideAHandler) {
  form.edPorta.setText("COM3");
  form.pcPaginas.userSelect(MainForm::kPageComunicacao);
  // Arrival alone runs no handler; the text changes once the loop is advanced.
  rig.serial.arrive("V");
  EXPECT_EQ(form.mmComunicacao.text(), "");
  rig.loop.advance(1);
  EXPECT_EQ(form.mmComunicacao.text(), "Linha 001 - V\r\n");
}

}  // namespace
}  // namespace lumtor::doubles
