// Starting and stopping test mode, the polling cycle and the tick's timing.
#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

#include "core/serial/switcher_line.h"
#include "tests/testmode/test_mode_fixture.h"

namespace lumtor {
namespace {

using namespace std::string_literals;

// Remembers when each write reached the line; can refuse the writes that start with one letter.
class TimedFarSide : public doubles::FakeSerialDevice::FarSide {
 public:
  explicit TimedFarSide(doubles::VirtualEventLoop& loop) : loop_(loop) {}
  // Called for each write that reaches the device. The refusal throws before the time is recorded,
  // so times holds accepted writes alone.
  void received(const Bytes& bytes, int) override {
    if (!bytes.empty() && bytes[0] == refuse) throw EComPort("Unable to write to com port", EIO);
    times.push_back(loop_.nowMs());
  }
  std::vector<std::int64_t> times;
  char refuse = 0;

 private:
  doubles::VirtualEventLoop& loop_;
};

// Keeps only the ticks of tmPrograma, in the order the loop lists them; an empty result means that
// timer never fired.
std::vector<std::int64_t> tickTimes(const doubles::VirtualEventLoop& loop) {
  std::vector<std::int64_t> times;
  for (const auto& tick : loop.ticks()) {
    if (tick.timer == "tmPrograma") times.push_back(tick.timeMs);
  }
  return times;
}

// statusOn(7) is ESC, "07" and 0x01; the two digits are the terminal's address and a nonzero last
// byte means on.
Bytes statusOn(int address) { return kEscape + zeroPadded(address, 2) + "\x01"; }

class Polling : public TestModeRunning {};

// Each round waits almost the whole reply time, sees no new poll, delivers one answer and expects
// exactly one more poll. Twelve answers after the first poll make thirteen polls, enough to pass
// T10 and see the cycle return to T00 and go on to T01.
TEST_F(Polling, GoesRoundTheElevenTerminalsOneAnswerAtATime) {
  TimedFarSide far(rig.loop);
  rig.serial.attach(&far);
  rig.loop.advance(50);
  ASSERT_EQ(rig.serial.writes(), std::vector<Bytes>{"T00"});
  EXPECT_EQ(far.times, std::vector<std::int64_t>{50});

  const std::vector<Bytes> polls{"T00", "T01", "T02", "T03", "T04", "T05", "T06",
                                 "T07", "T08", "T09", "T10", "T00", "T01"};
  const int answers[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0};
  std::vector<Bytes> expected{polls[0]};
  for (int answer : answers) {
    // Within the reply time, no further poll before the answer.
    rig.loop.advance(TestMode::kReplyTimeMs - 100);
    EXPECT_EQ(rig.serial.writes(), expected) << "while waiting for the answer of " << answer;
    // The answer arrives between two ticks; the next poll leaves at the end of the next tick.
    std::int64_t answeredAt = rig.loop.nowMs() + 20;
    rig.serial.arrive(statusOn(answer), 20);
    rig.loop.advance(50);
    // expected.size() is read before the push: with one entry it is 1, so T01 is appended.
    expected.push_back(polls[expected.size()]);
    ASSERT_EQ(rig.serial.writes(), expected);
    std::int64_t tick = far.times.back();
    EXPECT_GT(tick, answeredAt);
    EXPECT_LE(tick, answeredAt + 50);
    EXPECT_EQ(tickTimes(rig.loop).back(), tick);
  }
}

TEST_F(Polling, TicksEveryFiftyMillisecondsWhileRunning) {
  // 260 rather than 250 ms leaves the fifth tick clearly inside and the sixth, at 300, outside.
  rig.loop.advance(260);
  EXPECT_EQ(tickTimes(rig.loop), (std::vector<std::int64_t>{50, 100, 150, 200, 250}));
}

TEST_F(Polling, AnAnswerForAnotherTerminalAlsoReleasesThePoll) {
  passFirstTick();
  // Terminal 00 was polled but 07 answers. The next poll is T01, not T08: the cycle goes by its
  // own count and takes nothing from the address in the answer.
  receiveAndTick(statusOn(7));
  EXPECT_EQ(rig.serial.writes(), std::vector<Bytes>{"T01"});
}

TEST_F(Polling, AFailedPollEndsTheTickWithAnErrorAndLeavesTestModeWaitingForStop) {
  rig.serial.writeError = EIO;
  rig.loop.advance(50);
  ASSERT_EQ(rig.dialogs.errorReports.size(), 1u);
  // The timer stops but the buttons stay as they were while running, so Parar is the way back to
  // idle.
  EXPECT_FALSE(rig.ticking("tmPrograma"));
  EXPECT_FALSE(form().btnIniciaModoTeste.enabled());
  EXPECT_TRUE(form().btnPararModoTeste.enabled());
  rig.loop.advance(500);
  EXPECT_EQ(rig.dialogs.errorReports.size(), 1u);

  form().btnPararModoTeste.click();
  EXPECT_TRUE(form().btnIniciaModoTeste.enabled());
  EXPECT_FALSE(form().btnPararModoTeste.enabled());
}

TEST_F(Polling, AFailedEchoIsDroppedSilentlyAndTheTickGoesOn) {
  TimedFarSide far(rig.loop);
  // Echoes of keys start with D and polls with T, so only the echoes fail here.
  far.refuse = 'D';
  rig.serial.attach(&far);
  passFirstTick();
  form().cbLogEntrada.setChecked(true);
  form().mmLog.setText("xyz");
  // Two keys around one status event: the keys need echoes, and the status of terminal 02 releases
  // the next poll.
  receiveAndTick("01A" + statusOn(2) + "03B");
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
  // The keys are shown and mirrored as they are read; their echoes leave together afterwards.
  expectGrid(form().sgMonitor, {{1, "", "A" + kEscape + "02" + Bytes(15, ' ') + "[41][1B][30][32]"},
                                {2, "ON", ""},
                                {3, "", "B" + Bytes(30, ' ') + "[42]"}});
  EXPECT_EQ(form().mmLog.text(), "xyzAB");
  EXPECT_EQ(rig.serial.writes().back(), "T01");
  EXPECT_TRUE(rig.ticking("tmPrograma"));
}

// The user ticks "AutoModoTeste" in the settings dialog.
void tickAutoTest(doubles::TestRig& rig) {
  // A click toggles the box, so calling this twice in a test would switch the setting off again.
  rig.inSettingsDialog([](SettingsForm& settings) { settings.cbIniciarModoTeste.userClick(); });
}

// Ways test mode ends after a tick: it finishes that tick, then says so.
struct EndCase {
  const char* name;
  void (*cause)(MainForm&, doubles::TestRig&);
  // "Iniciar" on the open port starts the poll cycle again and its search sends "V" 150 ms later.
  bool searchStarts = false;
};
// GoogleTest finds this overload when it prints a parameter; without it a failure would show the
// raw bytes of the struct.
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

const EndCase kEnds[] = {
    {"UserLeavesThePage",
     [](MainForm& f, doubles::TestRig&) { f.pcPaginas.userSelect(MainForm::kPageConfiguracao); }},
    {"PageChangedByTheProgram",
     [](MainForm& f, doubles::TestRig&) { f.pcPaginas.setActivePage(MainForm::kPagePorta); }},
    {"SearchStarts", [](MainForm& f, doubles::TestRig&) { f.btnIniciar.click(); }, true},
    // Only "Parar" goes back to the port page and closes the port when AutoModoTeste is on.
    {"UserLeavesThePageWithAutoTest",
     [](MainForm& f, doubles::TestRig& rig) {
       tickAutoTest(rig);
       f.pcPaginas.userSelect(MainForm::kPageConfiguracao);
     }},
    {"SearchStartsWithAutoTest",
     [](MainForm& f, doubles::TestRig& rig) {
       tickAutoTest(rig);
       f.btnIniciar.click();
     },
     true},
};

class EndAfterTick : public TestModeRunning, public ::testing::WithParamInterface<EndCase> {};

// Three ticks in all: the first polls T00, the second echoes the key of 05, and the third, after
// the cause, still handles what arrived before test mode closes itself. Unless a search restarted
// the cycle, T00 is still unanswered then, and the status event lets the last poll out.
TEST_P(EndAfterTick, OneMoreTickReadsEventsAndPollsThenTestModeIsFinished) {
  passFirstTick();
  receiveAndTick("05A");
  ASSERT_EQ(form().sgMonitor.cell(2, 6).substr(0, 1), "A");
  form().sgMonitor.userSelect(1, 6);  // terminal 05
  rig.serial.clearWrites();

  GetParam().cause(form(), rig);
  // Read after the cause, which may itself have changed the page; what is checked is that
  // finishing does not change it again.
  const int page = form().pcPaginas.activePage();
  rig.serial.arrive(statusOn(1) + "02B");
  rig.loop.advance(50);
  // Iniciar starts the cycle over at terminal 00; otherwise the poll after T00 is due.
  const Bytes poll = GetParam().searchStarts ? "T00" : "T01";
  EXPECT_EQ(rig.serial.writes(), (std::vector<Bytes>{"D02B" + kFill, poll}));
  EXPECT_EQ(form().mmLog.text(), "Modo teste finalizado!");
  EXPECT_FALSE(rig.ticking("tmPrograma"));
  EXPECT_TRUE(form().btnIniciaModoTeste.enabled());
  EXPECT_FALSE(form().btnPararModoTeste.enabled());
  expectGrid(form().sgMonitor, {});
  EXPECT_EQ(form().lbTERM.caption(), "05");
  EXPECT_TRUE(rig.serial.isOpen());
  EXPECT_EQ(form().pcPaginas.activePage(), page);

  rig.loop.advance(500);
  const std::vector<Bytes> later(rig.serial.writes().begin() + 2, rig.serial.writes().end());
  EXPECT_EQ(later, GetParam().searchStarts ? std::vector<Bytes>{"V"} : std::vector<Bytes>{});
  // The first tick, the one for 05A and the closing one; 500 ms more added none.
  EXPECT_EQ(tickTimes(rig.loop).size(), 3u);
}

// GoogleTest builds the test names from these, so each name must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(TestMode, EndAfterTick, ::testing::ValuesIn(kEnds),
                         [](const auto& info) { return std::string(info.param.name); });

// "Parar" and the ESC 2.0 answer stop at once, without the closing message.
class Stop : public TestModeRunning {
 protected:
  // Leaves state behind for a stop to clear: terminal 04 is on with a key shown, and its status
  // has released a poll that is still unanswered. The writes are cleared last, so expectIdle()
  // does not see those made during this preparation.
  void SetUp() override {
    TestModeRunning::SetUp();
    passFirstTick();
    receiveAndTick(statusOn(4) + "04A");
    form().sgMonitor.userSelect(1, 5);  // terminal 04
    form().mmLog.setText("log");
    rig.serial.clearWrites();
  }
  // Call it at the end of a test, as it moves the clock on. The 500 ms are ten tick periods in
  // which nothing may be written, and the selected terminal must survive the grid's reset.
  void expectIdle() {
    EXPECT_FALSE(rig.ticking("tmPrograma"));
    EXPECT_TRUE(form().btnIniciaModoTeste.enabled());
    EXPECT_FALSE(form().btnPararModoTeste.enabled());
    expectGrid(form().sgMonitor, {});
    EXPECT_EQ(form().lbTERM.caption(), "04");
    rig.loop.advance(500);
    EXPECT_TRUE(rig.serial.writes().empty());
  }
};

TEST_F(Stop, PararLeavesThePortOpenAndThePageAsItIs) {
  form().btnPararModoTeste.click();
  EXPECT_EQ(form().pcPaginas.activePage(), MainForm::kPageModoTeste);
  EXPECT_EQ(form().mmLog.text(), "log");
  EXPECT_TRUE(rig.serial.isOpen());
  expectIdle();
}

TEST_F(Stop, PararWithAutoTestGoesBackToThePortPageAndStopsThePort) {
  tickAutoTest(rig);
  form().btnPararModoTeste.click();
  EXPECT_EQ(form().pcPaginas.activePage(), MainForm::kPagePorta);
  EXPECT_FALSE(rig.serial.isOpen());
  EXPECT_EQ(form().mmLog.text(), "log\r\nPorta COM fechada!\r\n");
  expectIdle();
}

TEST_F(Stop, PararWithAutoTestOnTheCommunicationPageKeepsThePageAndThePort) {
  tickAutoTest(rig);
  form().pcPaginas.setActivePage(MainForm::kPageComunicacao);
  // No time has passed since the page was turned, so no tick has noticed the change yet and the
  // stop is the button's doing. With the communication page showing, neither the return to the
  // port page nor the closing of the port takes place.
  form().btnPararModoTeste.click();
  EXPECT_EQ(form().pcPaginas.activePage(), MainForm::kPageComunicacao);
  EXPECT_TRUE(rig.serial.isOpen());
  expectIdle();
}

// Has no line break at its end; the auto-test case below sees one added before the port message.
const Bytes kEsc20Message = "Versão ESC 2.0\r\nConfigure para Versão ESC 3.0"_cp;

TEST_F(Stop, Esc20AnswerStopsWithItsMessageAndLeavesTheBytes) {
  receiveAndTick(kEscape + "0");
  EXPECT_EQ(form().mmLog.text(), kEsc20Message);
  EXPECT_TRUE(rig.serial.isOpen());
  expectIdle();
}

TEST_F(Stop, Esc20AnswerWithAutoTestAlsoStopsThePort) {
  tickAutoTest(rig);
  receiveAndTick(kEscape + "1");
  EXPECT_EQ(form().pcPaginas.activePage(), MainForm::kPagePorta);
  EXPECT_FALSE(rig.serial.isOpen());
  EXPECT_EQ(form().mmLog.text(), kEsc20Message + "\r\nPorta COM fechada!\r\n");
  expectIdle();
}

// Only exactly two bytes, ESC and a digit, that came after a poll are the older format's answer.
struct NotEsc20Case {
  const char* name;
  Bytes arriving;
  Bytes thenArriving = {};  // for the tick after
};
void PrintTo(const NotEsc20Case& c, std::ostream* os) { *os << c.name; }

// Entries miss the pattern in different ways: "05" has no ESC, a lone ESC is too short, ESC "0"
// 0x01 is too long, "0" ESC has the wrong order, and 0xFF after ESC is no digit.
const NotEsc20Case kNotEsc20[] = {
    {"TwoDigits", "05"},
    {"EscAlone", kEscape},
    {"EscAndThreeMore", kEscape + "0\x01"},
    {"EscSecond", "0" + kEscape},
    // The check is made once, before the events are read.
    {"EscPairLeftBehindAKey", "05A" + kEscape + "0"},
    {"EscAndNul", kEscape + "\x00"s},
    {"EscAndFF", kEscape + "\xff"},
    {"TwoEsc", kEscape + kEscape},
    // The ESC was waiting already when the poll went out: noise, not the poll's answer.
    {"EscLeftOverBeforeThePollAndADigitAfterIt", statusOn(0) + kEscape, "0"},
};

class NotEsc20 : public TestModeRunning, public ::testing::WithParamInterface<NotEsc20Case> {};

TEST_P(NotEsc20, KeepsRunning) {
  passFirstTick();
  form().mmLog.setText("log");
  receiveAndTick(GetParam().arriving);
  // For the leftover ESC: the first tick reads the status and sends the next poll, leaving ESC
  // behind. The second tick then finds ESC "0", the right two bytes, but the ESC is older than the
  // poll.
  if (!GetParam().thenArriving.empty()) receiveAndTick(GetParam().thenArriving);
  EXPECT_TRUE(rig.ticking("tmPrograma"));
  EXPECT_EQ(form().mmLog.text(), "log");
}

INSTANTIATE_TEST_SUITE_P(TestMode, NotEsc20, ::testing::ValuesIn(kNotEsc20),
                         [](const auto& info) { return std::string(info.param.name); });

// A busy line is looked at only now and then: the tick first takes what has arrived meanwhile, so
// the first half of a status event left from the last tick does not pass for the ESC 2.0 answer.

// "Parar" on the port page at the moment test mode's page was left, and the page shown again
// before the tick due: that tick is the last one, and nothing polls a closed port afterwards
// while the buttons say test mode stopped.
TEST_F(TestModeRunning, ATickDueAtPararWithThePageShownAgainIsTheLast) {
  passFirstTick();
  form().pcPaginas.userSelect(MainForm::kPagePorta);
  form().btnParar.userClick();
  form().pcPaginas.userSelect(MainForm::kPageModoTeste);
  ASSERT_FALSE(rig.serial.isOpen());
  const std::size_t ticks = rig.loop.ticks().size();
  rig.loop.advance(5000);
  EXPECT_FALSE(rig.ticking("tmPrograma"));
  std::size_t testModeTicks = 0;
  for (std::size_t i = ticks; i < rig.loop.ticks().size(); ++i) testModeTicks += rig.loop.ticks()[i].timer == "tmPrograma";
  EXPECT_EQ(testModeTicks, 1u);
  EXPECT_TRUE(form().btnIniciaModoTeste.enabled());
  EXPECT_TRUE(rig.serial.writes().empty());
}

// A busy line is looked at only now and then: the tick first takes what has arrived meanwhile, so
// the first half of a status event left from the last tick does not pass for the ESC 2.0 answer.
TEST_F(TestModeRunning, TheTickTakesWhatWaitsOnTheLineBeforeLookingForTheEsc20Answer) {
  passFirstTick();
  form().mmLog.setText("log");
  // Five bytes at the check, so no match; reading the key 05A then leaves ESC "0" behind.
  receiveAndTick("05A" + kEscape + "0");
  // Completes the leftover to ESC "03" 0x01, a status event. Checking before taking these two
  // bytes would find just ESC "0" and stop test mode.
  rig.serial.arriveUnannounced("3\x01");
  rig.loop.advance(50);
  EXPECT_TRUE(rig.ticking("tmPrograma"));
  EXPECT_EQ(form().mmLog.text(), "log");
  EXPECT_EQ(form().sgMonitor.cell(1, monitorRowOf(3)), "ON");
}

// Starting: the port, the speed, the buttons and the state.
class Start : public ::testing::Test {
 protected:
  // Sets no port name, so a test that wants a port must fill edPorta itself.
  void SetUp() override { app = &rig.start(); }
  MainForm& form() { return app->form(); }
  // The speed chosen in the settings dialog, by its item (0: 115200, 1: 57600, 3: 230400).
  void chooseSpeed(int item) {
    rig.inSettingsDialog([item](SettingsForm& settings) { settings.cmbBaud.userSelect(item); });
  }
  doubles::TestRig rig;
  Lumtor* app = nullptr;
};

TEST_F(Start, OpensThePortNamedInEdPortaAt115200) {
  form().edPorta.setText("COM3");
  form().btnIniciaModoTeste.click();
  EXPECT_TRUE(rig.serial.isOpen());
  EXPECT_EQ(rig.serial.openedName(), "COM3");
  EXPECT_EQ(rig.serial.speed(), 115200);
  EXPECT_EQ(form().stbStatus.panel(1), "Conectado [COM3 : 115.200]");
  EXPECT_FALSE(form().btnIniciar.enabled());
  EXPECT_TRUE(form().btnParar.enabled());
  EXPECT_FALSE(form().btnIniciaModoTeste.enabled());
  EXPECT_TRUE(form().btnPararModoTeste.enabled());
  EXPECT_TRUE(rig.dialogs.boxes.empty());
  rig.loop.advance(50);
  EXPECT_EQ(rig.serial.writes(), std::vector<Bytes>{"T00"});
}

TEST_F(Start, KeepsASpeedAlreadyChosen) {
  chooseSpeed(3);
  form().edPorta.setText("COM3");
  form().btnIniciaModoTeste.click();
  EXPECT_EQ(rig.serial.speed(), 230400);
  EXPECT_EQ(form().stbStatus.panel(1), "Conectado [COM3 : 230.400]");
}

TEST_F(Start, UsesAPortThatIsAlreadyOpen) {
  chooseSpeed(1);
  form().edPorta.setText("COM5");
  // Entering this page opens COM5 at 57600, and going on to the port page leaves it open.
  form().pcPaginas.userSelect(MainForm::kPageComunicacao);
  form().pcPaginas.userSelect(MainForm::kPagePorta);
  // A marker text: an unchanged panel shows that starting did not go through the opening steps.
  form().stbStatus.setPanel(1, "before");
  const bool iniciarBefore = form().btnIniciar.enabled();
  form().edPorta.setText("COM3");
  form().btnIniciaModoTeste.click();
  EXPECT_EQ(rig.serial.openCount(), 1);
  EXPECT_EQ(rig.serial.openedName(), "COM5");
  EXPECT_EQ(rig.serial.speed(), 57600);
  EXPECT_EQ(form().stbStatus.panel(1), "before");
  EXPECT_EQ(form().btnIniciar.enabled(), iniciarBefore);
  EXPECT_TRUE(rig.ticking("tmPrograma"));
  rig.loop.advance(50);
  EXPECT_EQ(rig.serial.writes(), std::vector<Bytes>{"T00"});
}

TEST_F(Start, WithoutPortNameShowsRunningButsendsNothingUntilParar) {
  form().btnIniciaModoTeste.click();
  EXPECT_FALSE(rig.serial.isOpen());
  EXPECT_FALSE(rig.ticking("tmPrograma"));
  EXPECT_FALSE(form().btnIniciaModoTeste.enabled());
  EXPECT_TRUE(form().btnPararModoTeste.enabled());
  EXPECT_TRUE(form().btnIniciar.enabled());
  EXPECT_TRUE(rig.dialogs.boxes.empty());
  // Twenty tick periods, in which no tick comes because the timer was not started.
  rig.loop.advance(1000);
  EXPECT_TRUE(rig.serial.writes().empty());
  EXPECT_EQ(tickTimes(rig.loop).size(), 0u);

  form().btnPararModoTeste.click();
  EXPECT_TRUE(form().btnIniciaModoTeste.enabled());
  EXPECT_FALSE(form().btnPararModoTeste.enabled());
}

TEST_F(Start, APortThatCannotBeOpenedIsReportedAndNothingStarts) {
  rig.serial.openError = EBUSY;
  form().edPorta.setText("COM9");
  form().btnIniciaModoTeste.click();
  ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
  EXPECT_EQ(rig.dialogs.boxes[0].text,
            "Falha ao abrir a porta COM\n\n"
            "Dispositivo: /dev/ttyUSB0\n"
            "Motivo: a porta está em uso por outro programa (Linux: EBUSY, erro 16).\n"
            "Solução: feche o outro programa que usa a porta e tente de novo."_cp);
  EXPECT_EQ(rig.dialogs.boxes[0].caption, "ERRO");
  EXPECT_EQ(rig.dialogs.boxes[0].icon, MessageIcon::Error);
  EXPECT_FALSE(rig.serial.isOpen());
  EXPECT_FALSE(rig.ticking("tmPrograma"));
  EXPECT_TRUE(form().btnIniciaModoTeste.enabled());
  EXPECT_FALSE(form().btnPararModoTeste.enabled());
  EXPECT_TRUE(form().btnIniciar.enabled());
  EXPECT_EQ(form().stbStatus.panel(1), "Desconectado");
}

TEST_F(Start, AgainAfterAStopPollsFromTheFirstTerminal) {
  form().edPorta.setText("COM3");
  // Ticks go on past the first one here, and a tick that finds another page active finishes test
  // mode.
  form().pcPaginas.setActivePage(MainForm::kPageModoTeste);
  form().btnIniciaModoTeste.click();
  rig.loop.advance(50);
  rig.serial.arrive(statusOn(0));
  rig.loop.advance(50);
  ASSERT_EQ(rig.serial.writes(), (std::vector<Bytes>{"T00", "T01"}));
  form().btnPararModoTeste.click();
  rig.serial.arrive(statusOn(1));
  rig.loop.advance(10);
  form().btnIniciaModoTeste.click();
  rig.loop.advance(50);
  EXPECT_EQ(rig.serial.writes(), (std::vector<Bytes>{"T00", "T01", "T00"}));
  // The answer that came while stopped was thrown away: it does not release the new poll.
  rig.loop.advance(100);
  EXPECT_EQ(rig.serial.writes(), (std::vector<Bytes>{"T00", "T01", "T00"}));
}

// Selecting a cell chooses the terminal that messages go to.
TEST(MonitorGridClick, SelectsTheAddressOfTheRow) {
  doubles::TestRig rig;
  Lumtor& app = rig.start();
  Grid& grid = app.form().sgMonitor;
  const struct {
    int column, row;
    Bytes selected;
  } clicks[] = {{2, 5, "04"}, {1, 11, "10"}, {1, 1, "00"}, {2, 0, "00"}, {0, 7, "00"}};
  // The clicks share one grid, so their order counts. An address is the row less one, as row 5
  // gives "04". The last two clicks, on row 0 and in column 0, must leave the "00" chosen just
  // before, where row 7 would otherwise give "06".
  for (const auto& click : clicks) {
    grid.userSelect(click.column, click.row);
    EXPECT_EQ(app.form().lbTERM.caption(), click.selected) << click.column << "," << click.row;
  }
}

}  // namespace
}  // namespace lumtor
