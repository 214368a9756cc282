/*
 * Checks how the configuration page queries, writes and reads back the switcher's three settings:
 * baud rate, 485 speed and ESC. A query sends a command, and the first chunk that arrives
 * afterwards selects an item in the matching box. A write sends the chosen items, or defaults when
 * the three boxes are empty, and then starts the search timer tmLocaliza; after a default write
 * the next hit arms tmConfig, which asks again for each empty box. Times are virtual, counted from
 * the start that the fixture's helpers record, so the expected ticks are exact.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "core/device/commands.h"
#include "tests/device/device_fixture.h"
#include "testing/case_names.h"

namespace lumtor::doubles {
namespace {

// Sent when the three boxes are empty. B, D and E each carry an item index, for baud, 485 and ESC:
// item 1, item 1 and item 0, which are read back as 115200, 345 kbps and ESC - V3.0.
const Bytes kDefaultWrite = "XYZB1D1E0F\x1B\x1B";

using ConfigurationTest = DeviceTest;

// The pointers to members let one test body drive the three button and box pairs; they are applied
// to the form when the test runs. An index of -1 means that no item is selected.
struct QueryCase {
  const char* what;
  Button MainForm::*button;
  ComboBox MainForm::*box;
  const char* logText;
  Bytes command;
  Bytes reply;
  int index;
  Bytes text;
  const char* typedBefore = nullptr;  // the box holds this typed text instead of item 0
};

class QueryTest : public DeviceTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(QueryTest, SendsTheQueryAndTheFirstReplyByteSelectsTheItem) {
  const QueryCase& c = GetParam();
  openPort();
  // The simulated switcher stays silent so that the reply given by the row is the only one.
  device.answersQueries = false;
  ComboBox& box = form().*c.box;
  if (c.typedBefore) {
    box.userSetText(c.typedBefore);
  } else {
    // Starting from item 0 makes a cleared box visible: a reply such as "7" must end at index -1
    // with empty text.
    box.userSelect(0);
  }
  form().mmLog.addLine("antes");
  // Bytes that came earlier, for nobody, are not taken as the reply.
  rig.serial.arrive("2");
  // Delivers the stray "2" before the click and sets the clock to the 500 ms that the log line is
  // stamped with.
  rig.loop.advance(500);

  (form().*c.button).userClick();
  EXPECT_EQ(device.commands(), std::vector<Bytes>{c.command}) << c.what;
  // A query adds its line below what the log already holds, unlike a write, which replaces the
  // log.
  EXPECT_EQ(logLines(), (std::vector<Bytes>{"antes", stampAt(500) + c.logText})) << c.what;

  // The reply comes 30 ms after the click, well within the 100 ms the loop is advanced.
  rig.serial.arrive(c.reply, 30);
  rig.loop.advance(100);
  EXPECT_EQ(box.itemIndex(), c.index) << c.what;
  EXPECT_EQ(box.text(), c.text) << c.what;
  // The reply is taken once: what comes after it belongs to no query.
  rig.serial.arrive("0");
  rig.loop.advance(100);
  EXPECT_EQ(box.text(), c.text) << c.what;
}

// Only the first byte of a reply counts: "3\r\nOK" selects item 3, and "A0" is unreadable although
// a digit follows. The zero byte is built with a length because a plain literal would give an
// empty reply.
INSTANTIATE_TEST_SUITE_P(
    Queries, QueryTest,
    ::testing::Values(
        QueryCase{"baud 1", &MainForm::btSTBAUD, &MainForm::cbSTBAUD, " - Velocidade Baud ", "XYZVF", "1", 1,
                  "115200"},
        QueryCase{"baud 3 with more bytes", &MainForm::btSTBAUD, &MainForm::cbSTBAUD, " - Velocidade Baud ",
                  "XYZVF", "3\r\nOK", 3, "230400"},
        QueryCase{"baud 7: no such item", &MainForm::btSTBAUD, &MainForm::cbSTBAUD, " - Velocidade Baud ", "XYZVF",
                   "7", -1, ""},
        QueryCase{"baud zero byte", &MainForm::btSTBAUD, &MainForm::cbSTBAUD, " - Velocidade Baud ", "XYZVF",
                  Bytes(1, '\0'), -1, ""},
        QueryCase{"485 1", &MainForm::btSTVEL485, &MainForm::cbSTVEL485, " - Velocidade 485", "XYZCF", "1", 1,
                  "345 kbps"},
        QueryCase{"485 3: past the last item", &MainForm::btSTVEL485, &MainForm::cbSTVEL485, " - Velocidade 485",
                  "XYZCF", "3", -1, ""},
        QueryCase{"esc 1", &MainForm::btESC, &MainForm::cbESC, " - Retorno ESC ", "XYZSF", "1", 1, "ESC - V2.0"},
        QueryCase{"esc letter", &MainForm::btESC, &MainForm::cbESC, " - Retorno ESC ", "XYZSF", "A0", -1, ""},
        // A typed text has no index: an unreadable reply leaves it, an index past the items clears it.
        QueryCase{"typed baud, letter", &MainForm::btSTBAUD, &MainForm::cbSTBAUD, " - Velocidade Baud ", "XYZVF",
                   "A", -1, "9600", "9600"},
        QueryCase{"typed baud, 7", &MainForm::btSTBAUD, &MainForm::cbSTBAUD, " - Velocidade Baud ", "XYZVF",
                  "7", -1, "", "9600"},
        QueryCase{"typed 485, 0", &MainForm::btSTVEL485, &MainForm::cbSTVEL485, " - Velocidade 485", "XYZCF",
                  "0", 0, "177 kbps", "345"}),
    NameFromWhat());

TEST_F(ConfigurationTest, OnlyTheFirstChunkOfAReplyIsTaken) {
  openPort();
  device.answersQueries = false;
  form().btSTBAUD.userClick();
  // The two bytes come 290 ms apart and so are separate chunks. Item 2 is 38400; had the second
  // been taken too, the box would show 115200.
  rig.serial.arrive("2", 10);
  rig.serial.arrive("1", 300);
  rig.loop.advance(500);
  EXPECT_EQ(form().cbSTBAUD.text(), "38400");
}

TEST_F(ConfigurationTest, TheLastQuerySentTakesTheReply) {
  openPort();
  device.answersQueries = false;
  form().btSTBAUD.userClick();
  // One query waits at a time and the newer replaces the older, so the "1" selects the 485 item
  // and the baud box stays empty although its query was sent first.
  form().btSTVEL485.userClick();
  rig.serial.arrive("1", 10);
  rig.loop.advance(100);
  EXPECT_EQ(form().cbSTVEL485.text(), "345 kbps");
  EXPECT_TRUE(form().cbSTBAUD.text().empty());
}

TEST_F(ConfigurationTest, ReplyOnTheCommunicationPageWaitsForTheFirstChunkAfterLeavingIt) {
  openPort();
  device.answersQueries = false;
  form().pcPaginas.setActivePage(MainForm::kPageComunicacao);
  form().btSTBAUD.click();
  rig.serial.arrive("2", 10);
  rig.loop.advance(100);
  EXPECT_TRUE(form().cbSTBAUD.text().empty());

  // The byte kept from the communication page is the reply.
  form().pcPaginas.setActivePage(MainForm::kPageConfiguracao);
  // This byte only triggers the delivery. The "2" kept from the other page stands before it, and
  // as the first byte it selects item 2, 38400.
  rig.serial.arrive("x", 10);
  rig.loop.advance(100);
  EXPECT_EQ(form().cbSTBAUD.text(), "38400");
  // The query is finished by now; if it were still waiting, this "1" would change the box to
  // 115200.
  rig.serial.arrive("1", 10);
  rig.loop.advance(100);
  EXPECT_EQ(form().cbSTBAUD.text(), "38400");
}

TEST_F(ConfigurationTest, TypedVInTheTerminalCancelsAWaitingQuery) {
  openPort();
  device.answersQueries = false;
  // Keeps the switcher from answering the typed letter, so the "1" below is the first thing to
  // arrive after it.
  device.answersIdentify = false;
  form().btESC.userClick();
  form().pcPaginas.userSelect(MainForm::kPageComunicacao);
  form().mmComunicacao.userKeyPress('v');
  form().pcPaginas.userSelect(MainForm::kPageConfiguracao);
  // With the query still waiting this would select item 1, "ESC - V2.0".
  rig.serial.arrive("1", 10);
  rig.loop.advance(100);
  EXPECT_TRUE(form().cbESC.text().empty());
}

struct ClosedCase {
  const char* what;
  Button MainForm::*button;
};

class PortClosedTest : public DeviceTest, public ::testing::WithParamInterface<ClosedCase> {};

// The port is left closed. The message replaces the two log lines instead of following them, and
// the chosen item stays, even for the write button, so the user can open the port and try again.
TEST_P(PortClosedTest, SaysThePortIsClosedAndGoesBackToPageZero) {
  form().pcPaginas.setActivePage(MainForm::kPageConfiguracao);
  form().mmLog.addLine("um");
  form().mmLog.addLine("dois");
  form().cbSTBAUD.userSelect(3);
  (form().*GetParam().button).userClick();
  EXPECT_EQ(form().mmLog.text(), "Porta COM fechada!") << GetParam().what;
  EXPECT_EQ(form().pcPaginas.activePage(), MainForm::kPagePorta) << GetParam().what;
  EXPECT_EQ(form().cbSTBAUD.itemIndex(), 3) << GetParam().what;
  EXPECT_FALSE(ticking("tmLocaliza")) << GetParam().what;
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
  // click() lets the error through to the test, which is needed to check its type.
  EXPECT_THROW(form().btSTBAUD.click(), EComPort);
  rig.serial.writeError = 0;
  // Had the failed query been left waiting, this byte would select 115200.
  rig.serial.arrive("1", 10);
  rig.loop.advance(100);
  EXPECT_TRUE(form().cbSTBAUD.text().empty());
}

// A box preset for "Gravar": an item index, or a text typed by hand (index -1).
struct Preset {
  // A preset left at its defaults, index -1 and no typed text, stands for an empty box.
  int index = -1;
  const char* typed = nullptr;
};

// Each row gives the three boxes before the click and the bytes, the read-back and the box texts
// expected after it.
struct WriteCase {
  const char* what;
  Preset baud, rs485, esc;
  bool readBackPending;  // a default write made earlier was never read back
  Bytes written;         // empty: nothing is sent
  bool readsBack;        // the search after the write reads the settings back when it finds the switcher
  Bytes baudText, rs485Text, escText;  // the boxes afterwards
};

class WriteTest : public DeviceTest, public ::testing::WithParamInterface<WriteCase> {};

// A typed text wins over the index, which is why the rows with typed text can leave the index at
// -1.
void apply(ComboBox& box, const Preset& preset) {
  if (preset.typed) {
    box.userSetText(preset.typed);
  } else {
    box.userSelect(preset.index);
  }
}

TEST_P(WriteTest, WritesTheChosenFieldsThenSearchesAgain) {
  const WriteCase& c = GetParam();
  if (c.readBackPending) leaveAReadBackPending();
  openPort();
  apply(form().cbSTBAUD, c.baud);
  apply(form().cbSTVEL485, c.rs485);
  apply(form().cbESC, c.esc);
  form().mmLog.addLine("antes");

  form().btnGravar.userClick();
  bool sends = !c.written.empty();
  // The whole list is compared, so a second write, or anything sent at the click beyond the
  // expected bytes, fails too.
  EXPECT_EQ(rig.serial.writes(), sends ? std::vector<Bytes>{c.written} : std::vector<Bytes>{}) << c.what;
  EXPECT_EQ(form().cbSTBAUD.text(), c.baudText) << c.what;
  EXPECT_EQ(form().cbSTVEL485.text(), c.rs485Text) << c.what;
  EXPECT_EQ(form().cbESC.text(), c.escText) << c.what;
  // After the click no box has an item selected: chosen ones were cleared, and typed ones had no
  // index to begin with. The texts above tell the two apart.
  EXPECT_EQ(form().cbSTBAUD.itemIndex(), -1) << c.what;
  EXPECT_EQ(form().cbSTVEL485.itemIndex(), -1) << c.what;
  EXPECT_EQ(form().cbESC.itemIndex(), -1) << c.what;
  EXPECT_EQ(ticking("tmLocaliza"), sends) << c.what;
  if (sends) {
    // The line "antes" must be gone: the log is emptied by the click even when nothing is sent.
    EXPECT_EQ(logLines(), std::vector<Bytes>{"Gravação enviada...Aguarde!"_cp}) << c.what;
  } else {
    EXPECT_TRUE(form().mmLog.text().empty()) << c.what;
  }
  // The search finds the switcher at the speed just written.
  rig.loop.advance(20000);
  EXPECT_EQ(!ticksOf("tmConfig").empty(), c.readsBack) << c.what;
}

// A write holds the boxes that have an item: baud item 3 with ESC item 1 gives B3E1, and the empty
// 485 box is left out. Defaults need three empty boxes, so one typed text is enough to prevent
// them. A partial write neither asks for a read-back nor cancels one that is pending.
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

TEST_F(ConfigurationTest, WriteSearchesEvenAtFixedSpeedAfterTheSearchTimersLastWait) {
  // A search cancelled in its second pass leaves its timer at 2 s waits.
  device.answersIdentify = false;
  clickIniciar();
  at(8500);
  form().btnCancelar.userClick();
  at(10150);
  rig.inSettingsDialog([](SettingsForm& settings) { settings.cbBaudRate.userClick(); });
  // Drops the commands of the cancelled search, so the lists below begin with the write.
  device.heard.clear();
  form().btnGravar.userClick();
  // Stops 1 ms short of the 2 s wait left over from the cancelled search; the next millisecond
  // brings the first "V".
  rig.loop.advance(1999);
  EXPECT_EQ(device.commands(), std::vector<Bytes>{kDefaultWrite});
  rig.loop.advance(1);
  EXPECT_EQ(device.commands(), (std::vector<Bytes>{kDefaultWrite, "V"}));
  EXPECT_EQ(rig.serial.speed(), 115200);
  // From here the waits are 1 s again: the first tick finds no answer at 115200 and the second
  // sends "V" at 57600.
  rig.loop.advance(1000 + 1000);
  EXPECT_EQ(device.commands().back(), "V");
  EXPECT_EQ(device.heard.back().bitsPerSecond, 57600);
}

// Clearing the boxes and starting the search must come after a successful send. In the other order
// a failed write would lose the user's choice or search for a change that was not made.
TEST_F(ConfigurationTest, WriteWhoseSendFailsStartsNoSearchAndKeepsTheBoxes) {
  openPort();
  form().cbSTVEL485.userSelect(1);
  rig.serial.writeError = EIO;
  EXPECT_THROW(form().btnGravar.click(), EComPort);
  EXPECT_EQ(form().cbSTVEL485.text(), "345 kbps");
  EXPECT_FALSE(ticking("tmLocaliza"));
}

// The read-back: tmConfig asks for each empty box and waits up to 3 s for it.
class ReadBackTest : public DeviceTest {
 protected:
  // Times are counted from the hit that arms the read-back; the port may be closed just after it.
  void startReadBack(bool portOpen = true) {
    writeDefaultsAfterAHit();
    // A failed ASSERT leaves only this helper, not the test that called it, so the steps after it
    // in the test still run.
    ASSERT_TRUE(ticking("tmConfig"));
    if (!portOpen) form().btnParar.userClick();
    // Moves the zero point of the expected times to now, so the first tick of tmConfig is at 1000.
    start_ = rig.loop.nowMs();
    // Forgets the default write and the search that led here; the tests then see only what the
    // read-back sends.
    device.heard.clear();
    rig.serial.clearWrites();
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
  // The second query cannot leave before the first reply, so it is at 1000 plus one reply delay or
  // later. The upper bound on the third shows that no 3 s wait was used up.
  EXPECT_GT(sent()[1].timeMs, 1000 + device.queryDelayMs - 1);
  EXPECT_LT(sent()[2].timeMs, 1000 + 3 * device.queryDelayMs + 10);
  EXPECT_EQ(form().cbSTBAUD.text(), "115200");
  EXPECT_EQ(form().cbSTVEL485.text(), "345 kbps");
  EXPECT_EQ(form().cbESC.text(), "ESC - V3.0");
  EXPECT_FALSE(ticking("tmConfig"));
  EXPECT_EQ(form().pcPaginas.activePage(), MainForm::kPageConfiguracao);
}

TEST_F(ReadBackTest, SilentSwitcherCostsThreeSecondsPerValueAndIsAskedAgain) {
  startReadBack();
  device.answersQueries = false;
  // The tick at 1000 asks at 1000, 4000 and 7000 and gives up at 10000, before the next tick at
  // 11000. The third round ends its waits at 30000, so 30500 covers it and stops before a fourth.
  rig.loop.advance(30500);
  EXPECT_EQ(ticksOf("tmConfig"), (std::vector<std::int64_t>{1000, 11000, 21000}));
  std::vector<Sent> expected;
  for (std::int64_t tick : {1000, 11000, 21000}) {
    expected.push_back({tick, "XYZVF", 115200});
    expected.push_back({tick + 3000, "XYZCF", 115200});
    expected.push_back({tick + 6000, "XYZSF", 115200});
  }
  EXPECT_EQ(sent(), expected);
  EXPECT_TRUE(ticking("tmConfig"));
}

TEST_F(ReadBackTest, ClosedPortComesBackEveryTenSecondsUntilThePortOpens) {
  startReadBack(false);
  rig.loop.advance(1000);
  EXPECT_EQ(form().mmLog.text(), "Porta COM fechada!");
  EXPECT_EQ(form().pcPaginas.activePage(), MainForm::kPagePorta);
  // Each tick on a closed port only reports and returns; the timer stays on and nothing is
  // written.
  at(30000);
  EXPECT_EQ(ticksOf("tmConfig"), (std::vector<std::int64_t>{1000, 11000, 21000}));
  EXPECT_TRUE(rig.serial.writes().empty());
  EXPECT_TRUE(ticking("tmConfig"));

  // The port opens at 30000, between two ticks. Opening does not itself ask for anything: the
  // values come with the regular tick at 31000.
  openPort();
  rig.loop.advance(10000);
  EXPECT_EQ(ticksOf("tmConfig"), (std::vector<std::int64_t>{1000, 11000, 21000, 31000}));
  EXPECT_EQ(form().cbESC.text(), "ESC - V3.0");
  EXPECT_FALSE(ticking("tmConfig"));
}

TEST_F(ReadBackTest, UnreadableValueIsAskedAgainAloneOnTheNextTick) {
  startReadBack();
  // "A" names no item, so the baud box stays empty and its 3 s wait runs out, from 1000 to 4000.
  // The other two are then answered quickly, before 4500.
  device.baudReply = "A";
  rig.loop.advance(4500);
  EXPECT_TRUE(form().cbSTBAUD.text().empty());
  EXPECT_EQ(form().cbSTVEL485.text(), "345 kbps");
  EXPECT_EQ(form().cbESC.text(), "ESC - V3.0");
  EXPECT_TRUE(ticking("tmConfig"));
  EXPECT_EQ(sent()[1].timeMs, 4000);  // the unreadable reply left the box empty for the whole wait

  // Ends the override, so the switcher answers with its real index again and the next tick can
  // fill the box.
  device.baudReply.reset();
  device.heard.clear();
  rig.loop.advance(10000);
  EXPECT_EQ(device.commands(), std::vector<Bytes>{"XYZVF"});
  EXPECT_EQ(form().cbSTBAUD.text(), "115200");
  EXPECT_FALSE(ticking("tmConfig"));
}

TEST_F(ReadBackTest, TextTypedByHandCountsAsKnown) {
  startReadBack();
  // What counts is whether the box has text, not whether an item is selected: this text has index
  // -1 and still spares the baud query.
  form().cbSTBAUD.userSetText("digitado");
  rig.loop.advance(2000);
  EXPECT_EQ(device.commands(), (std::vector<Bytes>{"XYZCF", "XYZSF"}));
  EXPECT_FALSE(ticking("tmConfig"));
}

TEST_F(ReadBackTest, FailingSendEndsTheTickAndTheReadBack) {
  startReadBack();
  // The send fails inside the timer's tick, so the error becomes a report. The timer must stop
  // although the boxes are still empty, or each later tick would add another report.
  rig.serial.writeError = EIO;
  rig.loop.advance(30000);
  EXPECT_EQ(ticksOf("tmConfig"), std::vector<std::int64_t>{1000});
  EXPECT_EQ(rig.dialogs.errorReports.size(), 1u);
  EXPECT_FALSE(ticking("tmConfig"));
}

// The next query goes out from the handler of the reply before it: its failure is reported all
// the same, and the port is closed rather than left showing itself connected and deaf.
TEST_F(ReadBackTest, FailingSendAfterAReplyIsReportedAndClosesThePort) {
  startReadBack();
  // Stops exactly at the tick: the first query is out but its reply has not come, so the write
  // error set below meets the second query.
  rig.loop.advance(1000);
  ASSERT_EQ(device.commands(), std::vector<Bytes>{"XYZVF"});
  rig.serial.writeError = EIO;
  rig.loop.advance(30000);
  EXPECT_EQ(device.commands(), std::vector<Bytes>{"XYZVF"});
  ASSERT_EQ(rig.dialogs.errorReports.size(), 1u);
  EXPECT_EQ(rig.dialogs.errorReports[0].rfind("Unable to write to com port", 0), 0u) << rig.dialogs.errorReports[0];
  EXPECT_FALSE(lineOpen());
  EXPECT_EQ(form().stbStatus.panel(1), "Deconectado");
  EXPECT_EQ(logLines().back(), "Porta COM fechada!");
  EXPECT_FALSE(ticking("tmConfig"));
}

TEST_F(ReadBackTest, WithAutoTestItTurnsToTestModeAndStartsIt) {
  // The restart comes first, so that the read-back is armed in the application that has the
  // setting.
  rig.restartWithSettings("AutoModoTeste=1\r\n");
  startReadBack();
  rig.loop.advance(5000);
  EXPECT_EQ(form().pcPaginas.activePage(), MainForm::kPageModoTeste);
  EXPECT_FALSE(form().btnIniciaModoTeste.enabled());
  EXPECT_TRUE(form().btnPararModoTeste.enabled());
  // Ticks of tmPrograma show that test mode is really running and that more than its buttons
  // changed.
  EXPECT_FALSE(ticksOf("tmPrograma").empty());
}

TEST_F(ConfigurationTest, ResetEndsTheSearchAndTheWaitingQueryWithoutClosingThePort) {
  device.answersIdentify = false;
  device.answersQueries = false;
  clickIniciar();
  // The search has ticked at 150, 1150 and 2150 and is still running. The steps below then fill
  // each thing the reset has to deal with: selected and typed boxes, a waiting query, the log and
  // the grid.
  at(2500);
  form().cbSTBAUD.userSelect(1);
  form().cbSTVEL485.userSetText("digitado");
  form().cbESC.userSelect(0);
  form().btESC.userClick();
  form().mmLog.addLine("antes");
  form().sgMonitor.setCell(1, 4, "ON");
  form().sgMonitor.setCell(2, 4, "dados");

  form().btnRestStatus.userClick();
  EXPECT_TRUE(form().sgMonitor.cell(1, 4).empty());
  EXPECT_TRUE(form().sgMonitor.cell(2, 4).empty());
  // Column 0 holds the row labels, which must survive while the data cells of the same row are
  // emptied.
  EXPECT_EQ(form().sgMonitor.cell(0, 4), "03");
  EXPECT_TRUE(form().mmLog.text().empty());
  EXPECT_TRUE(form().cbSTBAUD.text().empty());
  EXPECT_EQ(form().cbSTVEL485.text(), "digitado");  // already index -1
  EXPECT_TRUE(form().cbESC.text().empty());
  // The search's next tick comes 150 ms later and finds it ended; the reply to the query fills nothing.
  rig.serial.arrive("1", 10);
  at(30000);
  // The reset does not stop the timer itself: one more tick comes at 2650, sends nothing and is
  // the last.
  EXPECT_EQ(ticksOf("tmLocaliza"), (std::vector<std::int64_t>{150, 1150, 2150, 2650}));
  EXPECT_EQ(device.commands(), (std::vector<Bytes>{"V", "V", "XYZSF"}));
  EXPECT_TRUE(form().cbESC.text().empty());
  EXPECT_TRUE(lineOpen());
}

// The counterpart of the test above: a reset leaves the read-back timer, the test mode timer and
// the port as they are.
TEST_F(ConfigurationTest, ResetLeavesAPendingReadBackAndTestModeRunning) {
  writeDefaultsAfterAHit();
  form().btnIniciaModoTeste.userClick();
  form().btnRestStatus.userClick();
  EXPECT_TRUE(ticking("tmConfig"));
  EXPECT_TRUE(ticking("tmPrograma"));
  EXPECT_TRUE(lineOpen());
}

TEST_F(ConfigurationTest, PendingReadBackSurvivesAFailedSearchAndStartsAtTheNextHit) {
  leaveAReadBackPending();
  device.answersIdentify = false;
  clickIniciar();
  // Long enough for the search to try its passes in vain, give up and close the port. The pending
  // read-back must not start without a hit, yet must still be remembered.
  at(45150);
  ASSERT_EQ(logLines(), (std::vector<Bytes>{"Sem Resposta!", "Porta COM fechada!"}));
  EXPECT_FALSE(ticking("tmConfig"));

  device.answersIdentify = true;
  clickIniciar();
  at(1150);
  EXPECT_TRUE(ticking("tmConfig"));
  // The hit at 1150 arms tmConfig, whose first tick follows 1 s later; the extra 100 ms leave time
  // for the three replies.
  at(2150 + 100);
  EXPECT_EQ(ticksOf("tmConfig"), std::vector<std::int64_t>{2150});
  EXPECT_EQ((std::vector<Bytes>{form().cbSTBAUD.text(), form().cbSTVEL485.text(), form().cbESC.text()}),
            (std::vector<Bytes>{"115200", "345 kbps", "ESC - V3.0"}));
  EXPECT_FALSE(ticking("tmConfig"));
}

// From "Iniciar" to test mode with AutoGravar on: hit, automatic write, second search, read-back.
struct SequenceCase {
  const char* what;
  // The speed the switcher listens at before the automatic write, which then moves it to 115200.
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
  // The index has to agree with the speed, 0 for 57600 and 1 for 115200. The 485 and ESC values
  // below are the opposite of the defaults, so the texts read back at the end prove that the write
  // was taken.
  device.baudIndex = c.speed == 57600 ? 0 : 1;
  device.rs485Index = 0;
  device.escIndex = 1;
  device.identifyReply = {{"Comutadora Morvane", c.replyDelayMs}};
  rig.restartWithSettings(c.autoTest ? "AutoGravar=1\r\nAutoModoTeste=1\r\n" : "AutoGravar=1\r\n");
  clickIniciar();

  at(c.firstHitMs);
  // With the automatic write on, the search timer goes on after the hit, because its next tick
  // sends the write. Without it the search ends at the hit.
  EXPECT_TRUE(ticking("tmLocaliza")) << c.what;
  EXPECT_EQ(form().pcPaginas.activePage(), MainForm::kPageConfiguracao);
  EXPECT_FALSE(ticking("tmConfig"));

  at(c.writeMs);
  ASSERT_FALSE(device.heard.empty());
  // The write still goes out at the old speed, the one the switcher was found at.
  EXPECT_EQ(sent().back(), (Sent{c.writeMs, kDefaultWrite, c.speed})) << c.what;
  EXPECT_EQ(logLines(), std::vector<Bytes>{"Gravação enviada...Aguarde!"_cp});
  EXPECT_TRUE(form().cbSTBAUD.text().empty());
  EXPECT_EQ(device.speed, 115200);

  at(c.secondSearchFirstMs);
  EXPECT_EQ(sent().back(), (Sent{c.secondSearchFirstMs, "V", 115200})) << c.what;

  at(c.readBackMs + 20000);
  std::vector<std::int64_t> readBackTicks = ticksOf("tmConfig");
  ASSERT_FALSE(readBackTicks.empty());
  EXPECT_EQ(readBackTicks.front(), c.readBackMs) << c.what;
  EXPECT_EQ(readBackTicks.size(), 1u) << c.what;
  // The read-back's queries follow the second search's last "V".
  std::vector<Bytes> commands = device.commands();
  // base() of the reverse iterator points just past the last "V", so the three commands from there
  // on are the read-back's queries.
  auto lastIdentify = std::find(commands.rbegin(), commands.rend(), "V").base();
  // Guards the range built next, which would otherwise run past the end of the list.
  ASSERT_GE(commands.end() - lastIdentify, 3);
  EXPECT_EQ(std::vector<Bytes>(lastIdentify, lastIdentify + 3), (std::vector<Bytes>{"XYZVF", "XYZCF", "XYZSF"}))
      << c.what;
  // The second hit must not write again, or writing and searching would go round without end.
  EXPECT_EQ(device.writesTaken, 1) << c.what;
  EXPECT_FALSE(ticking("tmLocaliza")) << c.what;
  EXPECT_TRUE(lineOpen());
  EXPECT_EQ((std::vector<Bytes>{form().cbSTBAUD.text(), form().cbSTVEL485.text(), form().cbESC.text()}),
            (std::vector<Bytes>{"115200", "345 kbps", "ESC - V3.0"}))
      << c.what;
  // Test mode, when it follows, starts once the settings are read back, and polls.
  EXPECT_EQ(form().pcPaginas.activePage(), c.autoTest ? MainForm::kPageModoTeste : MainForm::kPageConfiguracao);
  EXPECT_EQ(form().btnPararModoTeste.enabled(), c.autoTest) << c.what;
  std::vector<std::int64_t> polls = ticksOf("tmPrograma");
  EXPECT_EQ(!polls.empty(), c.autoTest) << c.what;
  if (c.autoTest) {
    EXPECT_GT(polls.front(), c.readBackMs) << c.what;
  }
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
}

// The first hit, the write and the second search's first send are one wait apart: 3150, 4150, 5150
// in pass 1, and 10150, 12150, 14150 in pass 2. An answer 1.5 s late misses the 1 s waits of pass
// 1 but falls within the 2 s waits of pass 2.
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
  rig.restartWithSettings("AutoGravar=1\r\n");
  // With a typed text in each box there is nothing to write, and the defaults do not apply because
  // no box is empty.
  form().cbSTBAUD.userSetText("a");
  form().cbSTVEL485.userSetText("b");
  form().cbESC.userSetText("c");
  clickIniciar();
  // The hit was at 1150, so this is the tick that would write. It empties the log and sends
  // nothing, and the search takes one more tick to end.
  at(2150);
  EXPECT_TRUE(ticking("tmLocaliza"));
  EXPECT_TRUE(form().mmLog.text().empty());
  at(3150);
  EXPECT_FALSE(ticking("tmLocaliza"));
  at(20000);
  // The single "V" shows that no second search began: with no write there is no new speed to look
  // for.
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

// The first search hits at 1150 and stops. The click at 2000 starts the second, which sends "V" at
// 3000 and hits at 4000; after a default write tmConfig ticks at 5000.
TEST_P(ManualWriteTest, SecondSearchEndsAtItsHitAndReadsBackOnlyAfterADefaultWrite) {
  const ManualWriteCase& c = GetParam();
  clickIniciar();
  at(1150);
  ASSERT_FALSE(ticking("tmLocaliza"));
  // Selecting -1 leaves the box empty like the other two, which makes the click write the
  // defaults; index 0 makes it write that one value.
  form().cbSTVEL485.userSelect(c.rs485Index);
  at(2000);
  form().btnGravar.userClick();
  at(3000);
  EXPECT_EQ(sent().back(), (Sent{3000, "V", 115200})) << c.what;
  at(4000);
  EXPECT_FALSE(ticking("tmLocaliza")) << c.what;
  EXPECT_EQ(ticking("tmConfig"), c.readsBack) << c.what;
  at(20000);
  EXPECT_EQ(ticksOf("tmLocaliza").back(), 4000) << c.what;
  EXPECT_EQ(ticksOf("tmConfig"), c.readsBack ? std::vector<std::int64_t>{5000} : std::vector<std::int64_t>{})
      << c.what;
  // Neither row selects an ESC item, so text in this box can only come from a read-back.
  EXPECT_EQ(!form().cbESC.text().empty(), c.readsBack) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Writes, ManualWriteTest,
                         ::testing::Values(ManualWriteCase{"defaults", -1, true},
                                           ManualWriteCase{"one chosen value", 0, false}),
                         NameFromWhat());

}  // namespace
}  // namespace lumtor::doubles
