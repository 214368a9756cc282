#include <gtest/gtest.h>

#include <cerrno>

#include "core/device/commands.h"
#include "tests/device/device_fixture.h"
#include "testing/case_names.h"

namespace lumtor::doubles {
namespace {

const Bytes kDefaultWrite = "XYZB1D1E0F\x1B\x1B";

using ConfigurationTest = DeviceTest;

struct QueryCase {
  const char* what;
  Button MainForm::*button;
  ComboBox MainForm::*box;
  const char* logText;
  Bytes command;
  PendingQuery kind;
  Bytes reply;
  int index;
  Bytes text;
  const char* typedBefore = nullptr;  // the box holds this typed text instead of item 0
};

constexpr PendingQuery kBaud = PendingQuery::SerialSpeed;
constexpr PendingQuery k485 = PendingQuery::Rs485Speed;
constexpr PendingQuery kEscV = PendingQuery::EscVersion;

class QueryTest : public DeviceTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(QueryTest, SendsTheQueryAndTheFirstReplyByteSelectsTheItem) {
  const QueryCase& c = GetParam();
  openPort();
  device.answersQueries = false;
  ComboBox& box = form().*c.box;
  if (c.typedBefore) {
    box.setText(c.typedBefore);
  } else {
    box.setItemIndex(0);
  }
  form().mmLog.addLine("antes");
  vars().RxBuffer = "stale";
  rig.loop.advance(500);

  (form().*c.button).userClick();
  EXPECT_EQ(device.commands(), std::vector<Bytes>{c.command}) << c.what;
  EXPECT_EQ(vars().QueryKind, c.kind) << c.what;
  EXPECT_TRUE(vars().RxBuffer.empty()) << c.what;
  EXPECT_EQ(logLines(), (std::vector<Bytes>{"antes", stampAt(500) + c.logText})) << c.what;

  rig.serial.arrive(c.reply, 30);
  rig.loop.advance(100);
  EXPECT_EQ(box.itemIndex(), c.index) << c.what;
  EXPECT_EQ(box.text(), c.text) << c.what;
  EXPECT_EQ(vars().QueryKind, PendingQuery::None) << c.what;
  EXPECT_TRUE(vars().RxBuffer.empty()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Queries, QueryTest,
    ::testing::Values(
        QueryCase{"baud 1", &MainForm::btSTBAUD, &MainForm::cbSTBAUD, " - Velocidade Baud ", "XYZVF", kBaud, "1", 1,
                  "115200"},
        QueryCase{"baud 3 with more bytes", &MainForm::btSTBAUD, &MainForm::cbSTBAUD, " - Velocidade Baud ",
                  "XYZVF", kBaud, "3\r\nOK", 3, "230400"},
        QueryCase{"baud 7: no such item", &MainForm::btSTBAUD, &MainForm::cbSTBAUD, " - Velocidade Baud ", "XYZVF",
                  kBaud, "7", -1, ""},
        QueryCase{"baud zero byte", &MainForm::btSTBAUD, &MainForm::cbSTBAUD, " - Velocidade Baud ", "XYZVF", kBaud,
                  Bytes(1, '\0'), -1, ""},
        QueryCase{"485 1", &MainForm::btSTVEL485, &MainForm::cbSTVEL485, " - Velocidade 485", "XYZCF", k485, "1", 1,
                  "345 kbps"},
        QueryCase{"485 3: past the last item", &MainForm::btSTVEL485, &MainForm::cbSTVEL485, " - Velocidade 485",
                  "XYZCF", k485, "3", -1, ""},
        QueryCase{"esc 1", &MainForm::btESC, &MainForm::cbESC, " - Retorno ESC ", "XYZSF", kEscV, "1", 1, "ESC - V2.0"},
        QueryCase{"esc letter", &MainForm::btESC, &MainForm::cbESC, " - Retorno ESC ", "XYZSF", kEscV, "A0", -1, ""},
        // A typed text has no index: an unreadable reply leaves it, an index past the items clears it.
        QueryCase{"typed baud, letter", &MainForm::btSTBAUD, &MainForm::cbSTBAUD, " - Velocidade Baud ", "XYZVF",
                  kBaud, "A", -1, "9600", "9600"},
        QueryCase{"typed baud, 7", &MainForm::btSTBAUD, &MainForm::cbSTBAUD, " - Velocidade Baud ", "XYZVF", kBaud,
                  "7", -1, "", "9600"},
        QueryCase{"typed 485, 0", &MainForm::btSTVEL485, &MainForm::cbSTVEL485, " - Velocidade 485", "XYZCF", k485,
                  "0", 0, "177 kbps", "345"}),
    NameFromWhat());

TEST_F(ConfigurationTest, OnlyTheFirstChunkOfAReplyIsTakenTheRestStays) {
  openPort();
  device.answersQueries = false;
  form().btSTBAUD.userClick();
  rig.serial.arrive("2", 10);
  rig.serial.arrive("1", 300);
  rig.loop.advance(500);
  EXPECT_EQ(form().cbSTBAUD.text(), "38400");
  EXPECT_EQ(vars().RxBuffer, "1");
}

TEST_F(ConfigurationTest, TheLastQuerySentTakesTheReply) {
  openPort();
  device.answersQueries = false;
  form().btSTBAUD.userClick();
  form().btSTVEL485.userClick();
  rig.serial.arrive("1", 10);
  rig.loop.advance(100);
  EXPECT_EQ(form().cbSTVEL485.text(), "345 kbps");
  EXPECT_TRUE(form().cbSTBAUD.text().empty());
}

TEST_F(ConfigurationTest, ReplyOnTheCommunicationPageWaitsForTheFirstChunkAfterLeavingIt) {
  openPort();
  device.answersQueries = false;
  form().PageControl1.setActivePage(MainForm::kPageComunicacao);
  form().btSTBAUD.click();
  rig.serial.arrive("2", 10);
  rig.loop.advance(100);
  EXPECT_TRUE(form().cbSTBAUD.text().empty());
  EXPECT_EQ(vars().QueryKind, PendingQuery::SerialSpeed);
  EXPECT_EQ(vars().RxBuffer, "2");

  form().PageControl1.setActivePage(MainForm::kPageConfiguracao);
  rig.serial.arrive("x", 10);
  rig.loop.advance(100);
  EXPECT_EQ(form().cbSTBAUD.text(), "38400");
  EXPECT_EQ(vars().QueryKind, PendingQuery::None);
  EXPECT_TRUE(vars().RxBuffer.empty());
}

TEST_F(ConfigurationTest, TypedVInTheTerminalCancelsAWaitingQuery) {
  openPort();
  device.answersQueries = false;
  form().btESC.userClick();
  vars().QueryKind = PendingQuery::TypedIdentify;
  rig.serial.arrive("1", 10);
  rig.loop.advance(100);
  EXPECT_TRUE(form().cbESC.text().empty());
  EXPECT_EQ(vars().RxBuffer, "1");
}

struct ClosedCase {
  const char* what;
  Button MainForm::*button;
};

class PortClosedTest : public DeviceTest, public ::testing::WithParamInterface<ClosedCase> {};

TEST_P(PortClosedTest, SaysThePortIsClosedAndGoesBackToPageZero) {
  form().PageControl1.setActivePage(MainForm::kPageConfiguracao);
  form().mmLog.addLine("um");
  form().mmLog.addLine("dois");
  form().cbSTBAUD.setItemIndex(3);
  vars().QueryKind = PendingQuery::Rs485Speed;
  vars().RxBuffer = "keep";
  (form().*GetParam().button).userClick();
  EXPECT_EQ(form().mmLog.text(), "Porta COM fechada!") << GetParam().what;
  EXPECT_EQ(form().PageControl1.activePage(), MainForm::kPagePorta) << GetParam().what;
  EXPECT_EQ(form().cbSTBAUD.itemIndex(), 3) << GetParam().what;
  EXPECT_EQ(vars().QueryKind, PendingQuery::Rs485Speed) << GetParam().what;
  EXPECT_EQ(vars().RxBuffer, "keep") << GetParam().what;
  EXPECT_FALSE(vars().SearchActive) << GetParam().what;
  EXPECT_TRUE(rig.serial.writes().empty()) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Buttons, PortClosedTest,
                         ::testing::Values(ClosedCase{"baud", &MainForm::btSTBAUD},
                                           ClosedCase{"485", &MainForm::btSTVEL485},
                                           ClosedCase{"esc", &MainForm::btESC},
                                           ClosedCase{"write", &MainForm::btnGravar}),
                         NameFromWhat());

TEST_F(ConfigurationTest, QueryWhoseSendFailsLeavesNoQueryWaiting) {
  openPort();
  rig.serial.writeError = EIO;
  EXPECT_THROW(form().btSTBAUD.click(), EComPort);
  EXPECT_EQ(vars().QueryKind, PendingQuery::None);
}

// A box preset for "Gravar": an item index, or a text typed by hand (index -1).
struct Preset {
  int index = -1;
  const char* typed = nullptr;
};

struct WriteCase {
  const char* what;
  Preset baud, rs485, esc;
  bool refreshBefore;
  Bytes written;  // empty: nothing is sent
  bool refreshAfter;
  Bytes baudText, rs485Text, escText;  // the boxes afterwards
};

class WriteTest : public DeviceTest, public ::testing::WithParamInterface<WriteCase> {};

void apply(ComboBox& box, const Preset& preset) {
  if (preset.typed) {
    box.setText(preset.typed);
  } else {
    box.setItemIndex(preset.index);
  }
}

TEST_P(WriteTest, WritesTheChosenFieldsThenSearchesAgain) {
  const WriteCase& c = GetParam();
  openPort();
  apply(form().cbSTBAUD, c.baud);
  apply(form().cbSTVEL485, c.rs485);
  apply(form().cbESC, c.esc);
  vars().ConfigRefresh = c.refreshBefore;
  vars().QueryKind = PendingQuery::Rs485Speed;
  vars().SearchStep = 5;
  vars().SearchInterval = 3000;
  vars().RxBuffer = "junk";
  form().mmLog.addLine("antes");

  form().btnGravar.userClick();
  bool sends = !c.written.empty();
  EXPECT_EQ(rig.serial.writes(), sends ? std::vector<Bytes>{c.written} : std::vector<Bytes>{}) << c.what;
  EXPECT_EQ(vars().ConfigRefresh, c.refreshAfter) << c.what;
  EXPECT_EQ(form().cbSTBAUD.text(), c.baudText) << c.what;
  EXPECT_EQ(form().cbSTVEL485.text(), c.rs485Text) << c.what;
  EXPECT_EQ(form().cbESC.text(), c.escText) << c.what;
  EXPECT_EQ(form().cbSTBAUD.itemIndex(), -1) << c.what;
  EXPECT_EQ(form().cbSTVEL485.itemIndex(), -1) << c.what;
  EXPECT_EQ(form().cbESC.itemIndex(), -1) << c.what;
  EXPECT_EQ(vars().SearchActive, sends) << c.what;
  EXPECT_EQ(form().tmLocaliza.enabled(), sends) << c.what;
  if (sends) {
    EXPECT_EQ(logLines(), std::vector<Bytes>{"Gravação enviada...Aguarde!"_cp}) << c.what;
    EXPECT_EQ(vars().QueryKind, PendingQuery::None);
    EXPECT_EQ(vars().SearchStep, 0);
    EXPECT_EQ(vars().SearchInterval, 1000);
    EXPECT_TRUE(vars().RxBuffer.empty());
  } else {
    EXPECT_TRUE(form().mmLog.text().empty()) << c.what;
    EXPECT_EQ(vars().SearchStep, 5);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Writes, WriteTest,
    ::testing::Values(
        WriteCase{"all empty: defaults", {}, {}, {}, false, kDefaultWrite, true, "", "", ""},
        WriteCase{"485 only, as index 0", {}, {0}, {}, false, "XYZD0F\x1B\x1B", false, "", "", ""},
        WriteCase{"485 only keeps a pending read-back", {}, {0}, {}, true, "XYZD0F\x1B\x1B", true, "", "", ""},
        WriteCase{"baud and esc", {3}, {}, {1}, false, "XYZB3E1F\x1B\x1B", false, "", "", ""},
        WriteCase{"all three chosen", {0}, {0}, {1}, false, "XYZB0D0E1F\x1B\x1B", false, "", "", ""},
        WriteCase{"typed baud is skipped and survives", {-1, "9600"}, {1}, {}, false, "XYZD1F\x1B\x1B", false,
                  "9600", "", ""},
        WriteCase{"all typed by hand: nothing sent", {-1, "a"}, {-1, "b"}, {-1, "c"}, false, "", false, "a", "b",
                  "c"},
        WriteCase{"one typed, two empty: no defaults", {-1, "a"}, {}, {}, false, "", false, "a", "", ""}),
    NameFromWhat());

TEST_F(ConfigurationTest, WriteSearchesEvenAtFixedSpeedAfterTheTimersCurrentInterval) {
  openPort();
  vars().FixedBaud = true;
  form().tmLocaliza.setInterval(2000);
  device.answersIdentify = false;
  form().btnGravar.userClick();
  rig.loop.advance(1999);
  EXPECT_EQ(device.commands(), std::vector<Bytes>{kDefaultWrite});
  rig.loop.advance(1);
  EXPECT_EQ(device.commands(), (std::vector<Bytes>{kDefaultWrite, "V"}));
  EXPECT_EQ(rig.serial.speed(), 115200);
  rig.loop.advance(1000 + 1000);
  EXPECT_EQ(device.commands().back(), "V");
  EXPECT_EQ(device.heard.back().bitsPerSecond, 57600);
}

TEST_F(ConfigurationTest, WriteWhoseSendFailsStartsNoSearchAndKeepsTheBoxes) {
  openPort();
  form().cbSTVEL485.setItemIndex(1);
  rig.serial.writeError = EIO;
  EXPECT_THROW(form().btnGravar.click(), EComPort);
  EXPECT_EQ(form().cbSTVEL485.text(), "345 kbps");
  EXPECT_FALSE(vars().SearchActive);
  EXPECT_FALSE(form().tmLocaliza.enabled());
}

// The read-back: tmConfig asks for each empty box and waits up to 3 s for it.
class ReadBackTest : public DeviceTest {
 protected:
  void startReadBack(bool portOpen = true) {
    if (portOpen) openPort();
    form().PageControl1.setActivePage(MainForm::kPageConfiguracao);
    vars().ConfigRefresh = true;
    form().tmConfig.setEnabled(true);
  }
};

TEST_F(ReadBackTest, SwitcherAnsweringAtOnceIsReadInOneTick) {
  startReadBack();
  rig.loop.advance(30000);
  EXPECT_EQ(ticksOf("tmConfig"), std::vector<std::int64_t>{1000});
  std::vector<Bytes> expected = {"XYZVF", "XYZCF", "XYZSF"};
  EXPECT_EQ(device.commands(), expected);
  // Each query goes out as soon as the previous reply has filled its box.
  EXPECT_EQ(sent()[0].timeMs, 1000);
  EXPECT_GT(sent()[1].timeMs, 1000 + device.queryDelayMs - 1);
  EXPECT_LT(sent()[2].timeMs, 1000 + 3 * device.queryDelayMs + 10);
  EXPECT_EQ(form().cbSTBAUD.text(), "115200");
  EXPECT_EQ(form().cbSTVEL485.text(), "345 kbps");
  EXPECT_EQ(form().cbESC.text(), "ESC - V3.0");
  EXPECT_FALSE(vars().ConfigRefresh);
  EXPECT_FALSE(form().tmConfig.enabled());
  EXPECT_EQ(form().PageControl1.activePage(), MainForm::kPageConfiguracao);
}

TEST_F(ReadBackTest, SilentSwitcherCostsThreeSecondsPerValueAndIsAskedAgain) {
  startReadBack();
  device.answersQueries = false;
  rig.loop.advance(21500);
  EXPECT_EQ(ticksOf("tmConfig"), (std::vector<std::int64_t>{1000, 11000, 21000}));
  std::vector<Sent> expected;
  for (std::int64_t tick : {1000, 11000, 21000}) {
    expected.push_back({tick, "XYZVF", 115200});
    expected.push_back({tick + 3000, "XYZCF", 115200});
    expected.push_back({tick + 6000, "XYZSF", 115200});
  }
  EXPECT_EQ(sent(), expected);
  EXPECT_TRUE(vars().ConfigRefresh);
}

TEST_F(ReadBackTest, ClosedPortComesBackEveryTenSecondsUntilThePortOpens) {
  startReadBack(false);
  rig.loop.advance(1000);
  EXPECT_EQ(form().mmLog.text(), "Porta COM fechada!");
  EXPECT_EQ(form().PageControl1.activePage(), MainForm::kPagePorta);
  rig.loop.advanceTo(25000);
  EXPECT_EQ(ticksOf("tmConfig"), (std::vector<std::int64_t>{1000, 11000, 21000}));
  EXPECT_TRUE(rig.serial.writes().empty());
  EXPECT_TRUE(form().tmConfig.enabled());

  openPort();
  rig.loop.advance(10000);
  EXPECT_EQ(ticksOf("tmConfig"), (std::vector<std::int64_t>{1000, 11000, 21000, 31000}));
  EXPECT_EQ(form().cbESC.text(), "ESC - V3.0");
  EXPECT_FALSE(vars().ConfigRefresh);
  EXPECT_FALSE(form().tmConfig.enabled());
}

TEST_F(ReadBackTest, UnreadableValueIsAskedAgainAloneOnTheNextTick) {
  startReadBack();
  device.baudReply = "A";
  rig.loop.advance(1000);
  EXPECT_TRUE(form().cbSTBAUD.text().empty());
  EXPECT_EQ(form().cbSTVEL485.text(), "345 kbps");
  EXPECT_EQ(form().cbESC.text(), "ESC - V3.0");
  EXPECT_TRUE(form().tmConfig.enabled());
  EXPECT_EQ(sent()[1].timeMs, 4000);  // the unreadable reply left the box empty for the whole wait

  device.baudReply.reset();
  device.heard.clear();
  rig.loop.advance(10000);
  EXPECT_EQ(device.commands(), std::vector<Bytes>{"XYZVF"});
  EXPECT_EQ(form().cbSTBAUD.text(), "115200");
  EXPECT_FALSE(vars().ConfigRefresh);
}

TEST_F(ReadBackTest, TextTypedByHandCountsAsKnown) {
  startReadBack();
  form().cbSTBAUD.setText("digitado");
  rig.loop.advance(2000);
  EXPECT_EQ(device.commands(), (std::vector<Bytes>{"XYZCF", "XYZSF"}));
  EXPECT_FALSE(vars().ConfigRefresh);
}

TEST_F(ReadBackTest, FailingSendEndsTheTickAndTheReadBack) {
  startReadBack();
  rig.serial.writeError = EIO;
  rig.loop.advance(30000);
  EXPECT_EQ(ticksOf("tmConfig"), std::vector<std::int64_t>{1000});
  EXPECT_EQ(rig.dialogs.errorReports.size(), 1u);
  EXPECT_FALSE(form().tmConfig.enabled());
  EXPECT_TRUE(vars().ConfigRefresh);
}

TEST_F(ReadBackTest, WithAutoTestItTurnsToTestModeAndClicksItsStart) {
  vars().AutoTest = true;
  int starts = 0;
  form().btnIniciaModoTeste.onClick = [&] {
    ++starts;
    EXPECT_EQ(form().PageControl1.activePage(), MainForm::kPageModoTeste);
    EXPECT_FALSE(vars().ConfigRefresh);
  };
  startReadBack();
  rig.loop.advance(5000);
  EXPECT_EQ(starts, 1);
}

TEST_F(ConfigurationTest, ResetBringsTheStateBackToIdleWithoutClosingThePort) {
  openPort();
  form().cbSTBAUD.setItemIndex(1);
  form().cbSTVEL485.setText("digitado");
  form().cbESC.setItemIndex(0);
  form().mmLog.addLine("antes");
  vars().QueryKind = PendingQuery::EscVersion;
  vars().SearchStep = kWriteDueStep;
  vars().RxBuffer = "xx";
  vars().PollDue = false;
  vars().PollIndex = 7;
  vars().SearchActive = true;
  vars().SearchInterval = 3000;
  vars().ConfigRefresh = true;
  form().tmConfig.setEnabled(true);
  form().tmPrograma.setEnabled(true);
  form().sgMonitor.setCell(1, 4, "ON");
  form().sgMonitor.setCell(2, 4, "dados");

  form().btnRestStatus.userClick();
  EXPECT_TRUE(form().sgMonitor.cell(1, 4).empty());
  EXPECT_TRUE(form().sgMonitor.cell(2, 4).empty());
  EXPECT_EQ(form().sgMonitor.cell(0, 4), "03");
  EXPECT_TRUE(form().mmLog.text().empty());
  EXPECT_TRUE(form().cbSTBAUD.text().empty());
  EXPECT_EQ(form().cbSTVEL485.text(), "digitado");  // already index -1
  EXPECT_TRUE(form().cbESC.text().empty());
  EXPECT_EQ(vars().QueryKind, PendingQuery::None);
  EXPECT_EQ(vars().SearchStep, 0);
  EXPECT_TRUE(vars().RxBuffer.empty());
  EXPECT_TRUE(vars().PollDue);
  EXPECT_EQ(vars().PollIndex, 0);
  EXPECT_FALSE(vars().SearchActive);
  EXPECT_EQ(vars().SearchInterval, 1000);
  EXPECT_EQ(form().tmLocaliza.interval(), 150);
  EXPECT_FALSE(form().tmLocaliza.enabled());
  EXPECT_TRUE(port().Connected());
  EXPECT_TRUE(vars().ConfigRefresh);
  EXPECT_TRUE(form().tmConfig.enabled());
  EXPECT_TRUE(form().tmPrograma.enabled());
}

TEST_F(ConfigurationTest, PendingReadBackSurvivesAFailedSearchAndStartsAtTheNextHit) {
  // A default write was made earlier and its read-back never finished.
  vars().ConfigRefresh = true;
  device.answersIdentify = false;
  clickIniciar();
  at(45150);
  ASSERT_EQ(logLines(), (std::vector<Bytes>{"Sem Resposta!", "Porta COM fechada!"}));
  EXPECT_TRUE(vars().ConfigRefresh);
  EXPECT_FALSE(form().tmConfig.enabled());

  device.answersIdentify = true;
  clickIniciar();
  at(1150);
  EXPECT_TRUE(form().tmConfig.enabled());
  at(2150 + 100);
  EXPECT_EQ(ticksOf("tmConfig"), std::vector<std::int64_t>{2150});
  EXPECT_EQ((std::vector<Bytes>{form().cbSTBAUD.text(), form().cbSTVEL485.text(), form().cbESC.text()}),
            (std::vector<Bytes>{"115200", "345 kbps", "ESC - V3.0"}));
  EXPECT_FALSE(vars().ConfigRefresh);
}

// From "Iniciar" to test mode with AutoGravar on: hit, automatic write, second search, read-back.
struct SequenceCase {
  const char* what;
  int speed;
  std::int64_t replyDelayMs;
  bool autoTest;
  std::int64_t firstHitMs;
  std::int64_t writeMs;             // one wait of the hitting pass after the hit
  std::int64_t secondSearchFirstMs; // the same wait again after the write
  std::int64_t readBackMs;          // first tick of tmConfig
};

class AutomaticSequenceTest : public DeviceTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(AutomaticSequenceTest, WritesDefaultsFindsTheSwitcherAgainAndReadsTheSettingsBack) {
  const SequenceCase& c = GetParam();
  device.speed = c.speed;
  device.baudIndex = c.speed == 57600 ? 0 : 1;
  device.rs485Index = 0;
  device.escIndex = 1;
  device.identifyReply = {{"Comutadora Morvane", c.replyDelayMs}};
  vars().AutoWrite = true;
  vars().AutoTest = c.autoTest;
  int starts = 0;
  std::vector<Bytes> boxesAtStart;
  form().btnIniciaModoTeste.onClick = [&] {
    ++starts;
    boxesAtStart = {form().cbSTBAUD.text(), form().cbSTVEL485.text(), form().cbESC.text()};
    EXPECT_EQ(form().PageControl1.activePage(), MainForm::kPageModoTeste);
    EXPECT_FALSE(vars().ConfigRefresh);
  };
  clickIniciar();

  at(c.firstHitMs);
  EXPECT_EQ(vars().SearchStep, kWriteDueStep) << c.what;
  EXPECT_TRUE(vars().SearchActive) << c.what;
  EXPECT_EQ(form().PageControl1.activePage(), MainForm::kPageConfiguracao);
  EXPECT_FALSE(form().tmConfig.enabled());

  at(c.writeMs);
  ASSERT_FALSE(device.heard.empty());
  EXPECT_EQ(sent().back(), (Sent{c.writeMs, kDefaultWrite, c.speed})) << c.what;
  EXPECT_EQ(logLines(), std::vector<Bytes>{"Gravação enviada...Aguarde!"_cp});
  EXPECT_TRUE(form().cbSTBAUD.text().empty());
  EXPECT_TRUE(vars().ConfigRefresh);
  EXPECT_TRUE(vars().AutoWriteDone);
  EXPECT_EQ(device.speed, 115200);

  at(c.secondSearchFirstMs);
  EXPECT_EQ(sent().back(), (Sent{c.secondSearchFirstMs, "V", 115200})) << c.what;

  at(c.readBackMs + 20000);
  std::vector<std::int64_t> readBackTicks = ticksOf("tmConfig");
  ASSERT_FALSE(readBackTicks.empty());
  EXPECT_EQ(readBackTicks.front(), c.readBackMs) << c.what;
  EXPECT_EQ(readBackTicks.size(), 1u) << c.what;
  std::vector<Bytes> commands = device.commands();
  ASSERT_GE(commands.size(), 3u);
  std::vector<Bytes> queries(commands.end() - 3, commands.end());
  EXPECT_EQ(queries, (std::vector<Bytes>{"XYZVF", "XYZCF", "XYZSF"})) << c.what;
  EXPECT_EQ(device.writesTaken, 1) << c.what;
  EXPECT_FALSE(vars().SearchActive) << c.what;
  EXPECT_FALSE(vars().AutoWriteDone) << c.what;
  EXPECT_FALSE(form().tmLocaliza.enabled()) << c.what;
  EXPECT_TRUE(port().Connected());
  std::vector<Bytes> written = {"115200", "345 kbps", "ESC - V3.0"};
  if (c.autoTest) {
    EXPECT_EQ(starts, 1) << c.what;
    EXPECT_EQ(boxesAtStart, written) << c.what;
  } else {
    EXPECT_EQ(starts, 0) << c.what;
    EXPECT_EQ(form().PageControl1.activePage(), MainForm::kPageConfiguracao);
    EXPECT_EQ((std::vector<Bytes>{form().cbSTBAUD.text(), form().cbSTVEL485.text(), form().cbESC.text()}),
              written);
  }
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, AutomaticSequenceTest,
    ::testing::Values(
        // Hit in pass 1 at 57600; the write moves the switcher to 115200, found at 6150.
        SequenceCase{"57600, test mode after", 57600, 10, true, 3150, 4150, 5150, 7150},
        SequenceCase{"57600, stays on the configuration page", 57600, 10, false, 3150, 4150, 5150, 7150},
        // Hit in pass 2 (2 s waits): the write and the second search's first send come 2 s apart;
        // the late switcher is only seen again in the second search's pass 2, at 24150.
        SequenceCase{"115200 answering 1.5 s late", 115200, 1500, true, 10150, 12150, 14150, 25150}),
    NameFromWhat());

TEST_F(ConfigurationTest, AutomaticWriteWithOnlyTypedTextsSendsNothingAndTheNextTickEndsTheSearch) {
  vars().AutoWrite = true;
  form().cbSTBAUD.setText("a");
  form().cbSTVEL485.setText("b");
  form().cbESC.setText("c");
  clickIniciar();
  at(1150);
  EXPECT_EQ(vars().SearchStep, kWriteDueStep);
  at(2150);
  EXPECT_TRUE(vars().AutoWriteDone);
  EXPECT_TRUE(vars().SearchActive);
  EXPECT_TRUE(form().mmLog.text().empty());
  at(3150);
  EXPECT_FALSE(vars().SearchActive);
  EXPECT_FALSE(vars().AutoWriteDone);
  at(20000);
  EXPECT_EQ(device.commands(), std::vector<Bytes>{"V"});
  EXPECT_EQ(ticksOf("tmLocaliza").back(), 3150);
  EXPECT_TRUE(ticksOf("tmConfig").empty());
}

struct ManualWriteCase {
  const char* what;
  int rs485Index;  // -1: all boxes empty, the defaults are written
  bool readsBack;
};

class ManualWriteTest : public DeviceTest, public ::testing::WithParamInterface<ManualWriteCase> {};

TEST_P(ManualWriteTest, SecondSearchEndsAtItsHitAndReadsBackOnlyAfterADefaultWrite) {
  const ManualWriteCase& c = GetParam();
  clickIniciar();
  at(1150);
  ASSERT_FALSE(vars().SearchActive);
  form().cbSTVEL485.setItemIndex(c.rs485Index);
  at(2000);
  form().btnGravar.userClick();
  at(3000);
  EXPECT_EQ(sent().back(), (Sent{3000, "V", 115200})) << c.what;
  at(4000);
  EXPECT_FALSE(vars().SearchActive) << c.what;
  EXPECT_EQ(form().tmConfig.enabled(), c.readsBack) << c.what;
  at(20000);
  EXPECT_EQ(ticksOf("tmLocaliza").back(), 4000) << c.what;
  EXPECT_EQ(ticksOf("tmConfig"), c.readsBack ? std::vector<std::int64_t>{5000} : std::vector<std::int64_t>{})
      << c.what;
  EXPECT_EQ(!form().cbESC.text().empty(), c.readsBack) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Writes, ManualWriteTest,
                         ::testing::Values(ManualWriteCase{"defaults", -1, true},
                                           ManualWriteCase{"one chosen value", 0, false}),
                         NameFromWhat());

}  // namespace
}  // namespace lumtor::doubles
