#include <gtest/gtest.h>

#include <cerrno>

#include "core/device/commands.h"
#include "tests/device/device_fixture.h"
#include "testing/case_names.h"

namespace lumtor::doubles {
namespace {

using LocateTest = DeviceTest;

// The longest path through the search: with no reply at all, each of the four speeds is tried in
// each of the three passes before the port is closed.
TEST_F(LocateTest, SilentSwitcherRunsThreePassesThenGivesUp) {
  // The device still hears and records each "V"; it just never answers, so sent() can be compared
  // below.
  device.answersIdentify = false;
  clickIniciar();
  EXPECT_TRUE(lineOpen());
  // While the search runs the panel names no port or speed; those appear only when a reply ends
  // it.
  EXPECT_EQ(form().stbStatus.panel(1), "Conectado...");
  EXPECT_FALSE(form().btnIniciar.enabled());
  EXPECT_TRUE(form().btnParar.enabled());

  // Pass 1 ends at 7150: the four time-stamped lines are there just before, gone just after.
  at(7149);
  // One line per send, none per check: the sends of pass 1 fall at 150, 2150, 4150 and 6150, two
  // ticks of 1000 ms apart.
  EXPECT_EQ(logLines(), (std::vector<Bytes>{stampAt(150) + " - Localizando a 115200",
                                            stampAt(2150) + " - Localizando a 57600",
                                            stampAt(4150) + " - Localizando a 38400",
                                            stampAt(6150) + " - Localizando a 230400"}));
  // 7150 is the check of the fourth speed. Finding nothing there ends the pass and empties the
  // log, so each pass starts with a clean one.
  at(7150);
  EXPECT_TRUE(logLines().empty());

  // One millisecond before the last check of pass 3. The four lines are those of its sends at
  // 24150, 30150, 36150 and 42150, since the lines of the earlier passes are gone.
  at(45149);
  EXPECT_TRUE(lineOpen());
  EXPECT_EQ(logLines().size(), 4u);
  // The user has looked at another page meanwhile; giving up brings the window back to the port.
  form().pcPaginas.setActivePage(MainForm::kPageConfiguracao);
  // Well past the end at 45150, so a tick or send that came after giving up would show in the
  // lists below.
  at(60000);

  // Eight ticks a pass, a send and a check for each speed. The wait grows only after the pass's
  // last tick is counted: pass 1 runs from 150 to 7150, pass 2 from 8150 to 22150 in steps of
  // 2000, pass 3 from 24150 to 45150 in steps of 3000.
  std::vector<std::int64_t> expectedTicks;
  for (std::int64_t t = 150, wait = 1000; wait <= 3000; wait += 1000) {
    for (int step = 0; step < 8; ++step, t += wait) expectedTicks.push_back(t);
  }
  EXPECT_EQ(ticksOf("tmLocaliza"), expectedTicks);
  // Guards the loop above: 150 + 8 * 1000 + 8 * 2000 + 7 * 3000 = 45150.
  EXPECT_EQ(expectedTicks.back(), 45150);

  // Sends are every other tick, so they lie two waits apart: 2000, 4000, then 6000 ms.
  std::vector<Sent> expectedSends;
  for (std::int64_t t : {150, 2150, 4150, 6150, 8150, 12150, 16150, 20150, 24150, 30150, 36150, 42150}) {
    static const int kOrder[] = {115200, 57600, 38400, 230400};
    // The number of entries so far picks the speed, so every fourth send starts the order again:
    // the fifth, at 8150, has index 4 % 4 = 0 and goes out at 115200.
    expectedSends.push_back({t, "V", kOrder[expectedSends.size() % 4]});
  }
  EXPECT_EQ(sent(), expectedSends);

  // Giving up replaces the log, so nothing of the search's own lines is left beside the verdict.
  EXPECT_EQ(logLines(), (std::vector<Bytes>{"Sem Resposta!", "Porta COM fechada!"}));
  EXPECT_FALSE(lineOpen());
  EXPECT_EQ(form().stbStatus.panel(1), "Deconectado");
  EXPECT_EQ(form().pcPaginas.activePage(), MainForm::kPagePorta);
  EXPECT_TRUE(form().btnIniciar.enabled());
  EXPECT_FALSE(form().btnParar.enabled());
  EXPECT_FALSE(ticking("tmLocaliza"));
  // Running out of speeds is a normal outcome: it is told in the log only, with no message box and
  // no error report.
  EXPECT_TRUE(rig.dialogs.boxes.empty());
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
}

// One switcher speed and reply delay, with the check that should see the banner. The delay counts
// from the moment "V" is heard.
struct FoundCase {
  const char* what;
  int speed;
  std::int64_t replyDelayMs;
  std::int64_t foundAtMs;  // the check tick that sees the banner
  const char* status;
  // Differs from speed when a late banner is credited to the next speed tried, as in the last case
  // below.
  int lineSpeed;  // the speed being tried when the banner is seen
};

class LocateFoundTest : public DeviceTest, public ::testing::WithParamInterface<FoundCase> {};

// Stops one millisecond before the expected check and again on it, which pins the hit to that
// tick: a banner that has already arrived is not acted on until the check.
TEST_P(LocateFoundTest, FindsTheSwitcherAtTheCheckTickOfItsSpeed) {
  const FoundCase& c = GetParam();
  // At the other speeds the device stays silent, so the search has to reach this one.
  device.speed = c.speed;
  // The "xx " in front shows that the banner is looked for anywhere in the reply, not just at its
  // start.
  device.identifyReply = {{"xx T.Vorn Comut 2.1\r\n", c.replyDelayMs}};
  clickIniciar();
  at(c.foundAtMs - 1);
  EXPECT_TRUE(ticking("tmLocaliza")) << c.what;
  EXPECT_EQ(form().pcPaginas.activePage(), MainForm::kPagePorta);
  at(c.foundAtMs);
  EXPECT_FALSE(ticking("tmLocaliza")) << c.what;
  EXPECT_EQ(ticksOf("tmLocaliza").back(), c.foundAtMs) << c.what;
  // The reply takes the place of the "Localizando" lines and is shown as it came, with the noise
  // in front of it.
  EXPECT_EQ(form().mmLog.text(), "xx T.Vorn Comut 2.1\r\n") << c.what;
  EXPECT_EQ(form().stbStatus.panel(1), c.status) << c.what;
  EXPECT_EQ(form().pcPaginas.activePage(), MainForm::kPageConfiguracao);
  EXPECT_EQ(rig.serial.speed(), c.lineSpeed) << c.what;

  // Without AutoWrite the search is over: the port stays open and nothing else is sent.
  std::size_t sends = device.heard.size();
  // Long enough for several more ticks at any of the three waits, had the timer been left on.
  at(c.foundAtMs + 20000);
  EXPECT_EQ(ticksOf("tmLocaliza").back(), c.foundAtMs) << c.what;
  EXPECT_EQ(device.heard.size(), sends);
  EXPECT_TRUE(lineOpen());
  EXPECT_FALSE(form().btnIniciar.enabled());
  EXPECT_TRUE(form().btnParar.enabled());
  EXPECT_TRUE(ticksOf("tmConfig").empty());
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
}

// In pass 1 the checks fall at 1150, 3150, 5150 and 7150, in pass 2 at 10150, 14150, 18150 and
// 22150. A reply slower than 1 s misses its pass-1 check but can make the one in pass 2: at 57600
// the send at 12150 plus 1900 ms gives 14050, just before 14150.
INSTANTIATE_TEST_SUITE_P(
    Speeds, LocateFoundTest,
    ::testing::Values(
        FoundCase{"115200 at once", 115200, 10, 1150, "Conectado [COM3 : 115.200]", 115200},
        FoundCase{"57600 within a second", 57600, 900, 3150, "Conectado [COM3 : 57.600]", 57600},
        FoundCase{"38400", 38400, 10, 5150, "Conectado [COM3 : 38.400]", 38400},
        FoundCase{"230400", 230400, 10, 7150, "Conectado [COM3 : 230.400]", 230400},
        // Its pass-1 reply lands at 1650, after the check; the send at 2150 throws it away.
        FoundCase{"115200 1.5 s late, found in pass 2", 115200, 1500, 10150, "Conectado [COM3 : 115.200]",
                  115200},
        FoundCase{"57600 1.9 s late, found in pass 2", 57600, 1900, 14150, "Conectado [COM3 : 57.600]", 57600},
        // A reply later than the next send is seen by the next speed's check: the pass-1 banner at
        // 230400 lands at 8650, after pass 2 sent at 115200, and is taken as that speed's answer.
        FoundCase{"230400 2.5 s late, seen at 115200 in pass 2", 230400, 2500, 10150,
                  "Conectado [COM3 : 115.200]", 115200}),
    NameFromWhat());

TEST_F(LocateTest, ASpeedThePortCannotRunIsSaidOnceAndTheSearchGoesOnWithoutIt) {
  rig.serial.refusedSpeeds = {230400};
  device.speed = 57600;
  device.identifyReply = {{"xx T.Vorn Comut 2.1\r\n", 1500}};  // too late for the first pass
  clickIniciar();
  at(7149);
  EXPECT_EQ(logLines(), (std::vector<Bytes>{stampAt(150) + " - Localizando a 115200",
                                            stampAt(2150) + " - Localizando a 57600",
                                            stampAt(4150) + " - Localizando a 38400",
                                            stampAt(6150) + " - Localizando a 230400",
                                            stampAt(6150) + " - A porta COM3 não aceita 230400 bit/s: a busca segue sem essa velocidade."_cp}));
  // Found at 57600 in the second pass, the port open at that speed, no error box.
  at(15000);
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
  EXPECT_TRUE(lineOpen());
  EXPECT_EQ(rig.serial.speed(), 57600);
  EXPECT_EQ(form().pcPaginas.activePage(), MainForm::kPageConfiguracao);
  for (const auto& heard : device.heard) EXPECT_NE(heard.bitsPerSecond, 230400);
}

// Each send first drops whatever is waiting on the line, so a banner that missed its check cannot
// be credited to the wrong speed. This holds only for replies that land before the next send.
TEST_F(LocateTest, LateReplyOfThePreviousSpeedIsThrownAwayBeforeTheNextSend) {
  device.identifyReply = {{"Comutadora Morvane", 1500}};
  clickIniciar();
  // The banner lands at 1650, too late for the check at 1150; had it stayed, the check at 3150
  // would have taken it as the answer at 57600.
  at(4150);
  // Reaching the third speed with the port page still shown proves that the check at 3150 saw
  // nothing.
  EXPECT_EQ(form().pcPaginas.activePage(), MainForm::kPagePorta);
  EXPECT_EQ(logLines(), (std::vector<Bytes>{stampAt(150) + " - Localizando a 115200",
                                            stampAt(2150) + " - Localizando a 57600",
                                            stampAt(4150) + " - Localizando a 38400"}));
  EXPECT_EQ(sent().back(), (Sent{4150, "V", 38400}));
}

// What arrives after the first "V", piece by piece, and whether it counts as a hit. The device
// hears that "V" at 150, so a piece is in time for the check when its delay is below 1000 ms.
struct ReplyCase {
  const char* what;
  std::vector<ScriptedSwitcher::Piece> pieces;
  bool found;
  Bytes logText;  // the whole log after the check at 1150
};

class LocateReplyTest : public DeviceTest, public ::testing::WithParamInterface<ReplyCase> {};

// Tells the three outcomes of a check apart: silence goes on, a banner is a hit, and anything else
// ends the search as cancelled without changing to the configuration page.
TEST_P(LocateReplyTest, OnlyABannerInWhatArrivedBeforeTheCheckIsAHit) {
  const ReplyCase& c = GetParam();
  device.identifyReply = c.pieces;
  clickIniciar();
  at(1150);
  EXPECT_EQ(form().mmLog.text(), c.logText) << c.what;
  EXPECT_FALSE(ticking("tmLocaliza")) << c.what;
  EXPECT_EQ(form().pcPaginas.activePage(), c.found ? MainForm::kPageConfiguracao : MainForm::kPagePorta)
      << c.what;
  // The status is the same for a hit and for other bytes: any reply shows the port and the speed,
  // so the page and the log are what tell them apart.
  EXPECT_EQ(form().stbStatus.panel(1), "Conectado [COM3 : 115.200]") << c.what;
  // Either way the port stays open at the speed just tried and the search is over.
  EXPECT_TRUE(lineOpen());
  EXPECT_EQ(rig.serial.speed(), 115200);
  at(30000);
  // Just the send at 150 and the check at 1150: bytes that are no banner do not make the search
  // try another speed.
  EXPECT_EQ(ticksOf("tmLocaliza").size(), 2u) << c.what;
  EXPECT_TRUE(rig.dialogs.boxes.empty());
}

// The pieces are joined before the banner is looked for, and case matters. The third piece at 999
// lands at 1149, the last millisecond before the check; the one at 1100 lands at 1250 and is left
// out. Replies with a zero byte give their length, because a plain literal would end at that byte.
// "Busca Cancelada!" starts on its own line: a break is added after "Comutad" but not after
// "OK\r\n", which already ends with one.
INSTANTIATE_TEST_SUITE_P(
    Replies, LocateReplyTest,
    ::testing::Values(
        ReplyCase{"banner in two pieces before the check", {{"Comutad", 10}, {"ora Morvane", 600}}, true,
                  "Comutadora Morvane"},
        ReplyCase{"banner in three pieces with noise around",
                  {{Bytes("\0\xFFT.V", 5), 10}, {"orn Co", 200}, {"mut\r\n", 999}}, true,
                  Bytes("\0\xFFT.Vorn Comut\r\n", 16)},
        ReplyCase{"second half of the banner after the check", {{"Comutad", 10}, {"ora Morvane", 1100}}, false,
                  "Comutad\r\nBusca Cancelada!\r\n"},
        ReplyCase{"lower-case banner", {{"comutadora morvane", 10}}, false,
                  "comutadora morvane\r\nBusca Cancelada!\r\n"},
        ReplyCase{"other text with a line break", {{"OK\r\n", 10}}, false, "OK\r\nBusca Cancelada!\r\n"},
        ReplyCase{"a zero byte", {{Bytes(1, '\0'), 10}}, false, Bytes("\0\r\nBusca Cancelada!\r\n", 21)}),
    NameFromWhat());

// The first speed meets silence, then the "?" arrives at 2160 and is seen at 3150. The port must
// stay at the speed that drew the reply, not go back to the first.
TEST_F(LocateTest, NonBannerReplyAtTheSecondSpeedLeavesThePortAtThatSpeed) {
  device.speed = 57600;
  device.identifyReply = {{"?", 10}};
  clickIniciar();
  at(3150);
  EXPECT_EQ(logLines(), (std::vector<Bytes>{"?", "Busca Cancelada!"}));
  EXPECT_EQ(form().stbStatus.panel(1), "Conectado [COM3 : 57.600]");
  EXPECT_EQ(rig.serial.speed(), 57600);
  EXPECT_FALSE(ticking("tmLocaliza"));
}

struct NameCase {
  Bytes typed;
  Bytes normalised;
};

class PortNameTest : public DeviceTest, public ::testing::WithParamInterface<NameCase> {};

// The box and the name handed to the serial port must agree, so the user sees the name that was
// really opened.
TEST_P(PortNameTest, NameIsUpperCasedAndGetsComInFrontWhenItHasNone) {
  clickIniciar(GetParam().typed);
  EXPECT_EQ(form().edPorta.text(), GetParam().normalised);
  EXPECT_EQ(rig.serial.openedName(), GetParam().normalised);
  EXPECT_TRUE(ticking("tmLocaliza"));
}

// "COM" counts wherever it stands in the name, so "XCOM3" gets no prefix, while "3" does. The byte
// E7 is left as it is: only ASCII letters are certain to change case here.
INSTANTIATE_TEST_SUITE_P(Names, PortNameTest,
                         ::testing::Values(NameCase{"com3", "COM3"}, NameCase{"3", "COM3"},
                                           NameCase{"XCOM3", "XCOM3"}, NameCase{"xcom3", "XCOM3"},
                                           NameCase{"Com12", "COM12"}, NameCase{"COM1", "COM1"},
                                           NameCase{"porta\xE7", "COMPORTA\xE7"}));

TEST_F(LocateTest, EmptyNameOnlyWarns) {
  form().mmLog.addLine("antes");
  form().cbSTBAUD.userSelect(2);
  clickIniciar("");
  ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
  EXPECT_EQ(rig.dialogs.boxes[0].text, "Selecione a porta COM");
  EXPECT_EQ(rig.dialogs.boxes[0].caption, "Aviso");
  EXPECT_EQ(rig.dialogs.boxes[0].icon, MessageIcon::Warning);
  // Not even the Reset ran.
  EXPECT_EQ(logLines(), std::vector<Bytes>{"antes"});
  EXPECT_EQ(form().cbSTBAUD.itemIndex(), 2);
  EXPECT_EQ(rig.serial.openCount(), 0);
  EXPECT_TRUE(form().btnIniciar.enabled());
  EXPECT_FALSE(ticking("tmLocaliza"));
}

// One state of the port list and of the serial port at the click. The checks run in order: the
// name against the list, then the opening, then the line settings.
struct StartFailureCase {
  const char* what;
  // An empty list switches the name check off, so that "COM77" can be opened without being listed.
  std::vector<Bytes> listed;
  Bytes typed;
  // Names that exist on the machine. An empty set does not limit them; the cases that leave it
  // empty can still open their port.
  std::set<std::string> existing;
  // An errno value for the opening, and below it one for the line settings; 0 lets that step
  // succeed.
  int openError;
  int settingsError;
  // Expected outcome: the box's text and caption, and whether the search started.
  Bytes boxText;
  Bytes boxCaption;
  bool started;
};

class StartFailureTest : public DeviceTest, public ::testing::WithParamInterface<StartFailureCase> {};

TEST_P(StartFailureTest, ListCheckAndOpenFailures) {
  const StartFailureCase& c = GetParam();
  form().lbListaCOM.setItems(c.listed);
  rig.serial.existingPorts = c.existing;
  rig.serial.openError = c.openError;
  rig.serial.settingsError = c.settingsError;
  form().cbESC.userSelect(1);
  form().mmLog.addLine("antes");
  clickIniciar(c.typed);

  // The Reset ran first in every case: the configuration box is empty.
  EXPECT_EQ(form().cbESC.itemIndex(), -1) << c.what;
  EXPECT_EQ(ticking("tmLocaliza"), c.started) << c.what;
  EXPECT_EQ(lineOpen(), c.started) << c.what;
  EXPECT_EQ(form().btnIniciar.enabled(), !c.started) << c.what;
  EXPECT_EQ(form().btnParar.enabled(), c.started) << c.what;
  if (c.boxText.empty()) {
    EXPECT_TRUE(rig.dialogs.boxes.empty()) << c.what;
    return;
  }
  ASSERT_EQ(rig.dialogs.boxes.size(), 1u) << c.what;
  EXPECT_EQ(rig.dialogs.boxes[0].text, c.boxText) << c.what;
  EXPECT_EQ(rig.dialogs.boxes[0].caption, c.boxCaption) << c.what;
  bool openFailed = c.boxCaption == "Erro";
  EXPECT_EQ(rig.dialogs.boxes[0].icon, openFailed ? MessageIcon::Error : MessageIcon::Warning) << c.what;
  EXPECT_EQ(logLines(), openFailed ? std::vector<Bytes>{"Falha!"} : std::vector<Bytes>{}) << c.what;
  EXPECT_EQ(form().stbStatus.panel(1), "Desconectado") << c.what;
  EXPECT_TRUE(rig.dialogs.errorReports.empty()) << c.what;
}

// An entry is a description with the name inside it, so names are matched as part of the text:
// "COM5" is not in it, but "COM1" is, as the start of "COM12".
const std::vector<Bytes> kUsbCom12 = {"USB Serial Port (COM12)"};

// The boxes show the normalised name, so "5" is reported as COM5. In the last case "COM1" and "2"
// are separate entries and do not add up to "COM12", so the name is not found.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartFailureTest,
    ::testing::Values(
        StartFailureCase{"name not in the list", kUsbCom12, "COM5", {}, 0, 0, "Porta COM5 não localizada!"_cp,
                         "Aviso", false},
        StartFailureCase{"normalised name not in the list", kUsbCom12, "5", {}, 0, 0,
                         "Porta COM5 não localizada!"_cp, "Aviso", false},
        StartFailureCase{"COM1 passes as part of COM12 but does not exist", kUsbCom12, "com1", {"COM12"}, 0, 0,
                         "Falha ao abrir a porta COM1\n\n"
                         "Dispositivo: nenhum tem o nome COM1\n"
                         "Motivo: o dispositivo não existe; o adaptador está desconectado (Linux: ENOENT, erro 2).\n"
                         "Solução: conecte o adaptador USB e escolha a porta de novo na lista."_cp,
                         "Erro", false},
        StartFailureCase{"port held by another program", {}, "COM3", {}, EBUSY, 0,
                         "Falha ao abrir a porta COM3\n\n"
                         "Dispositivo: /dev/ttyUSB0\n"
                         "Motivo: a porta está em uso por outro programa (Linux: EBUSY, erro 16).\n"
                         "Solução: feche o outro programa que usa a porta e tente de novo."_cp,
                         "Erro", false},
        StartFailureCase{"forbidden to this user", {}, "COM3", {}, EACCES, 0,
                         "Falha ao abrir a porta COM3\n\n"
                         "Dispositivo: /dev/ttyUSB0\n"
                         "Motivo: este usuário não tem permissão para usar o dispositivo (Linux: EACCES, erro 13).\n"
                         "Solução: inclua o usuário no grupo dialout com o comando\n"
                         "sudo usermod -aG dialout tecnico\n"
                         "e depois saia da sessão e entre de novo."_cp,
                         "Erro", false},
        StartFailureCase{"line settings refused", {}, "3", {}, 0, EINVAL,
                         "Falha ao abrir a porta COM3\n\n"
                         "Dispositivo: /dev/ttyUSB0\n"
                         "Motivo: o dispositivo não aceita a velocidade de 9600 bit/s (Linux: EINVAL, erro 22).\n"
                         "Solução: use um adaptador que aceite essa velocidade ou escolha outra velocidade nas "
                         "configurações do programa."_cp,
                         "Erro", false},
        StartFailureCase{"listed name opens", {"Porta (COM3)", "USB Serial Port (COM12)"}, "com12", {}, 0, 0, "",
                         "", true},
        StartFailureCase{"empty list: any name is tried", {}, "COM77", {}, 0, 0, "", "", true},
        StartFailureCase{"entries are matched across the line break", {"COM1", "2"}, "COM12", {}, 0, 0,
                         "Porta COM12 não localizada!"_cp, "Aviso", false}),
    NameFromWhat());

// With the fixed speed chosen, the click opens the port at 9600 and sends nothing, yet the search
// still counts as running until "Cancelar" ends it.
TEST_F(LocateTest, FixedSpeedOpensWithoutSearchingUntilCancelled) {
  rig.inSettingsDialog([](SettingsForm& settings) { settings.cbBaudRate.userClick(); });
  clickIniciar();
  EXPECT_TRUE(lineOpen());
  at(50000);
  EXPECT_TRUE(device.heard.empty());
  EXPECT_TRUE(ticksOf("tmLocaliza").empty());
  EXPECT_EQ(rig.serial.speed(), 9600);
  EXPECT_TRUE(logLines().empty());

  form().btnCancelar.userClick();
  EXPECT_EQ(logLines(), std::vector<Bytes>{"Busca Cancelada!"});
  // The search is over: a second "Cancelar" has nothing to cancel.
  form().btnCancelar.userClick();
  EXPECT_EQ(logLines(), std::vector<Bytes>{"Busca Cancelada!"});
  EXPECT_TRUE(lineOpen());
}

// The counterpart of the test above: without a click on "Iniciar" there is no search to end, so
// the log stays empty.
TEST_F(LocateTest, CancelWithoutSearchAddsNothing) {
  form().btnCancelar.userClick();
  EXPECT_TRUE(form().mmLog.text().empty());
}

// "Cancelar" logs its line at once but leaves the timer alone. The tick already due at 3150 ends
// the search, so the last send is the one at 2150.
TEST_F(LocateTest, CancelDuringSearchStopsAtTheNextTickAndKeepsThePortOpen) {
  device.answersIdentify = false;
  clickIniciar();
  at(2500);
  form().btnCancelar.userClick();
  EXPECT_EQ(logLines().back(), "Busca Cancelada!");
  at(30000);
  EXPECT_EQ(ticksOf("tmLocaliza"), (std::vector<std::int64_t>{150, 1150, 2150, 3150}));
  EXPECT_EQ(device.heard.size(), 2u);
  EXPECT_TRUE(lineOpen());
  EXPECT_FALSE(form().btnIniciar.enabled());
}

// The port closes at once, but one more tick still comes at 2150. It would have been a send; with
// the search over it sends nothing, so the device has heard only the "V" of 150.
TEST_F(LocateTest, PararDuringSearchClosesThePortAndResetsTheButtons) {
  device.answersIdentify = false;
  clickIniciar();
  // Puts the two test mode buttons in the state of a running test mode, so that their reset by
  // "Parar" can be seen.
  form().btnIniciaModoTeste.setEnabled(false);
  form().btnPararModoTeste.setEnabled(true);
  at(1500);
  form().btnParar.userClick();
  EXPECT_FALSE(lineOpen());
  EXPECT_EQ(logLines().back(), "Porta COM fechada!");
  EXPECT_EQ(form().stbStatus.panel(1), "Deconectado");
  EXPECT_TRUE(ticking("tmLocalizaCOM"));
  EXPECT_TRUE(form().btnIniciaModoTeste.enabled());
  EXPECT_FALSE(form().btnPararModoTeste.enabled());
  EXPECT_FALSE(form().btnParar.enabled());
  EXPECT_TRUE(form().btnIniciar.enabled());
  at(30000);
  EXPECT_EQ(ticksOf("tmLocaliza"), (std::vector<std::int64_t>{150, 1150, 2150}));
  EXPECT_EQ(device.heard.size(), 1u);
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
}

// The banner came in before "Parar"; the tick due at 1150 ms still runs after the communication
// page (whose entry stops test mode and stands the search by) took the line. It must not take
// that banner for a switcher found: not with the port opened again, nor with a name that opens
// nothing, where the status bar would show the closed port connected.
TEST_F(LocateTest, ATickDueAtPararTakesNoReplyThatCameBefore) {
  const struct {
    const char* name;
    Bytes portName;
    const char* status;
  } cases[] = {{"port opened again", "COM3", "Conectado [COM3 : 115.200]"}, {"port not opened", "COM9", "Deconectado"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rig.serial.existingPorts = {"COM3"};
    clickIniciar();
    at(516);
    form().btnParar.userClick();
    form().edPorta.setText(c.portName);
    // As the window hands it over: a port that does not open goes to the error report.
    app().dispatcher().run([&] { form().pcPaginas.userSelect(MainForm::kPageComunicacao); });
    at(5000);
    EXPECT_EQ(form().pcPaginas.activePage(), MainForm::kPageComunicacao);
    EXPECT_EQ(form().stbStatus.panel(1), c.status);
    EXPECT_EQ(form().mmLog.text().find("Comutadora"), Bytes::npos) << form().mmLog.text();
    EXPECT_EQ(ticksOf("tmLocaliza"), (std::vector<std::int64_t>{150, 1150}));
    form().pcPaginas.userSelect(MainForm::kPagePorta);
    form().btnParar.click();
    rig.dialogs.errorReports.clear();
  }
}

// With "Inciar Modo Teste automático", a read-back that ends after "Parar" (its values typed by
// hand meanwhile) does not start test mode, whose start would open the port again.
TEST_F(LocateTest, AReadBackThatEndsAfterPararLeavesThePortClosed) {
  rig.restartWithSettings("AutoModoTeste=1\r\n");
  device.answersQueries = false;
  writeDefaultsAfterAHit();
  ASSERT_TRUE(ticking("tmConfig"));
  at(14000);  // the first round missed all three values
  form().cbSTBAUD.userSetText("115200");
  form().cbSTVEL485.userSetText("345 kbps");
  form().cbESC.userSetText("ESC - V3.0");
  form().pcPaginas.userSelect(MainForm::kPagePorta);
  form().btnParar.userClick();
  const int opens = rig.serial.openCount();
  at(30000);
  EXPECT_FALSE(ticking("tmConfig"));
  EXPECT_FALSE(lineOpen());
  EXPECT_EQ(rig.serial.openCount(), opens);
  EXPECT_FALSE(ticking("tmPrograma"));
  EXPECT_EQ(form().pcPaginas.activePage(), MainForm::kPagePorta);
}

// "Parar" closes the port but does not stop tmConfig or tmPrograma, so their ticks must cope with
// a closed port.
TEST_F(LocateTest, PararLeavesAPendingReadBackAndTestModeRunning) {
  writeDefaultsAfterAHit();
  form().btnIniciaModoTeste.userClick();
  form().btnParar.userClick();
  EXPECT_FALSE(lineOpen());
  EXPECT_TRUE(ticking("tmConfig"));
  EXPECT_TRUE(ticking("tmPrograma"));
}

// Unlike "Cancelar", the Reset restarts the wait at 150 ms: the search ends at 2500 + 150 = 2650
// instead of at the tick due at 3150. That tick sends no third "V".
TEST_F(LocateTest, ResetDuringSearchEndsItAt150MsAndKeepsThePortOpen) {
  device.answersIdentify = false;
  clickIniciar();
  at(2500);
  form().btnRestStatus.userClick();
  at(30000);
  EXPECT_EQ(ticksOf("tmLocaliza"), (std::vector<std::int64_t>{150, 1150, 2150, 2650}));
  EXPECT_EQ(device.commands(), (std::vector<Bytes>{"V", "V"}));
  EXPECT_TRUE(lineOpen());
  EXPECT_FALSE(ticking("tmLocaliza"));
}

TEST_F(LocateTest, IniciarAfterAnInterruptedAutomaticSequenceWritesAgain) {
  rig.restartWithSettings("AutoGravar=1\r\n");
  clickIniciar();
  at(1150);
  // A value chosen before the write is due: only it is written, so no read-back is pending.
  form().cbSTVEL485.userSelect(0);
  at(2150);
  ASSERT_EQ(device.commands(), (std::vector<Bytes>{"V", "XYZD0F\x1B\x1B"}));
  // "Parar" before the search that follows the write finds the switcher again.
  at(2500);
  form().btnParar.userClick();

  clickIniciar();
  at(2150);
  // This search's hit is a first hit: its write-due tick writes instead of ending the search,
  // which then starts again from the first speed.
  EXPECT_EQ(device.writesTaken, 2);
  EXPECT_EQ(sent().back(), (Sent{2150, "XYZB1D1E0F\x1B\x1B", 115200}));
  at(3150);
  EXPECT_EQ(sent().back(), (Sent{3150, "V", 115200}));
}

// A reply that is no banner ends the first search with the port open, which is the state a second
// "Iniciar" starts from. COM3 is not in the new list, so consulting it would bring up a warning
// box.
TEST_F(LocateTest, SecondIniciarOnAnOpenPortRestartsTheSearchWithoutReopening) {
  device.identifyReply = {{"nada", 10}};
  clickIniciar();
  at(1150);
  ASSERT_FALSE(ticking("tmLocaliza"));
  form().lbListaCOM.setItems({"COM9"});  // not consulted while the port is open
  form().btnIniciar.click();
  EXPECT_TRUE(ticking("tmLocaliza"));
  EXPECT_EQ(rig.serial.openCount(), 1);
  EXPECT_TRUE(rig.dialogs.boxes.empty());
  EXPECT_TRUE(logLines().empty());
  // The second click was made directly, not through clickIniciar, so times still count from the
  // first: it came at 1150 and its first send follows 150 ms later.
  at(1150 + 150);
  EXPECT_EQ(device.commands().size(), 2u);
}

// The line fails in the middle of a search.
struct VanishCase {
  const char* what;
  int FakeSerialDevice::*fault;
  int error;
  // Every failure ends the search with a verdict naming the port and the failure: a failing
  // send or speed change at the tick, a failing receive side when the reply comes.
  const char* verdict;
  std::int64_t failedAt;
  const char* logText = "Busca interrompida: falha na porta COM3 - ";
};

class VanishTest : public DeviceTest, public ::testing::WithParamInterface<VanishCase> {};

TEST_P(VanishTest, TheSearchEndsWithAVerdictAndNeverStaysConnected) {
  const VanishCase& c = GetParam();
  device.answersIdentify = true;
  device.speed = 38400;
  clickIniciar();
  at(1500);
  rig.serial.*c.fault = c.error;
  at(60000);
  ASSERT_EQ(rig.dialogs.errorReports.size(), 1u) << c.what;
  EXPECT_EQ(ticksOf("tmLocaliza").back(), c.failedAt) << c.what;
  const std::vector<Bytes> log = logLines();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], utf8ToCp1252(c.logText) + c.verdict) << c.what;
  EXPECT_EQ(log.back(), "Porta COM fechada!");
  // The report shows the same failure, with what to do about it.
  EXPECT_EQ(rig.dialogs.errorReports[0].rfind(std::string(c.verdict) + "\n\nDispositivo: /dev/ttyUSB0\n", 0), 0u)
      << rig.dialogs.errorReports[0];
  EXPECT_FALSE(ticking("tmLocaliza")) << c.what;
  EXPECT_FALSE(lineOpen());
  EXPECT_EQ(form().stbStatus.panel(1), "Deconectado");
  EXPECT_EQ(form().pcPaginas.activePage(), MainForm::kPagePorta);
  EXPECT_TRUE(form().btnIniciar.enabled());
  EXPECT_FALSE(form().btnParar.enabled());
  // "Iniciar" works again on the same port once the fault is gone.
  rig.serial.*c.fault = 0;
  form().btnIniciar.userClick();
  EXPECT_TRUE(lineOpen());
  EXPECT_TRUE(ticking("tmLocaliza"));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, VanishTest,
    ::testing::Values(VanishCase{"write fails", &FakeSerialDevice::writeError, EIO,
                                 "Unable to write to com port (win error code: 1167)", 2150},
                      // A speed the line cannot run (EINVAL) is left out instead (see above); any
                      // other failure of a speed change ends the search.
                      VanishCase{"speed change fails", &FakeSerialDevice::settingsError, EIO,
                                 "Unable to apply the line settings (win error code: 1167)", 2150},
                      VanishCase{"read fails", &FakeSerialDevice::readError, EIO,
                                 "Unable to read from com port (win error code: 1167)", 4150,
                                 "Recepção interrompida: falha na porta COM3 - "},
                      VanishCase{"byte count fails", &FakeSerialDevice::countError, EIO,
                                 "Unable to count the waiting bytes (win error code: 1167)", 4150,
                                 "Recepção interrompida: falha na porta COM3 - "}),
    NameFromWhat());

}  // namespace
}  // namespace lumtor::doubles
