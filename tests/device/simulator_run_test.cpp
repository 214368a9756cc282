// The search, the settings and the start of test mode against the full switcher simulator.
#include <gtest/gtest.h>

#include "testing/simulated_switcher.h"
#include "testing/test_rig.h"
#include "testing/case_names.h"

namespace lumtor::doubles {
namespace {

// Runs the program on a virtual clock with a simulated switcher at the other end of the rig's
// serial line. A test first sets up the model, then presses the button through clickIniciar and
// lets the loop run until a named timer starts or stops. It then compares what the form shows,
// what the switcher heard and the virtual time reached. The times are exact, so a changed delay in
// the search makes a test fail.
class SimulatorRunTest : public ::testing::Test {
 protected:
  void SetUp() override { rig.start(); }
  MainForm& form() { return rig.app->form(); }
  void clickIniciar() {
    form().edPorta.setText("com5");
    form().btnIniciar.userClick();
  }
  std::vector<Bytes> commandTexts() {
    std::vector<Bytes> texts;
    for (const auto& c : sw.model.commands()) texts.push_back(c.text);
    return texts;
  }

  TestRig rig;
  // Built from members of rig, so it must stay declared after it; it is also destroyed first.
  SimulatedSwitcher sw{rig.serial, rig.loop};
};

TEST_F(SimulatorRunTest, AutomaticRunFromIniciarToPollingTerminals) {
  sw.model.setSerialSpeedIndex(2);  // 38400
  sw.model.setRs485Index(0);
  sw.model.setEscIndex(1);
  sw.model.setOnline(3, true);
  rig.restartWithSettings("AutoGravar=1\r\nAutoModoTeste=1\r\n");
  clickIniciar();

  // An ASSERT, because the checks below mean nothing if polling never began. The limit is in
  // virtual milliseconds.
  ASSERT_TRUE(rig.loop.runUntil([&] { return rig.ticking("tmPrograma"); }, 30000));
  // Hit at 38400 in pass 1 (5150), write 1 s later (6150), found again at 115200 (send 7150,
  // check 8150), read back one second after that.
  std::vector<std::int64_t> readBackTicks;
  for (const auto& tick : rig.loop.ticks()) {
    if (tick.timer == "tmConfig") readBackTicks.push_back(tick.timeMs);
  }
  EXPECT_EQ(readBackTicks, std::vector<std::int64_t>{9150});
  EXPECT_LT(rig.loop.nowMs(), 9150 + 50);
  // The model began with 2, 0 and 1, so 1, 1 and 0 here can only come from the write B1D1E0.
  EXPECT_EQ(sw.model.serialSpeedIndex(), 1);
  EXPECT_EQ(sw.model.rs485Index(), 1);
  EXPECT_EQ(sw.model.escIndex(), 0);
  EXPECT_EQ(form().cbSTBAUD.text(), "115200");
  EXPECT_EQ(form().cbSTVEL485.text(), "345 kbps");
  EXPECT_EQ(form().cbESC.text(), "ESC - V3.0");
  EXPECT_EQ(form().pcPaginas.activePage(), MainForm::kPageModoTeste);
  EXPECT_FALSE(rig.ticking("tmConfig"));
  EXPECT_EQ(rig.serial.speed(), 115200);

  rig.loop.advance(2000);
  std::vector<Bytes> texts = commandTexts();
  // The first V is the hit at 38400, the second finds the switcher again at 115200 after the
  // write, and the three queries read the settings back.
  std::vector<Bytes> firstSix(texts.begin(), texts.begin() + 6);
  EXPECT_EQ(firstSix, (std::vector<Bytes>{"V", "XYZB1D1E0F\x1B\x1B", "V", "XYZVF", "XYZCF", "XYZSF"}));
  EXPECT_EQ(texts.at(6), "T00");
  // Terminal n is at index n + 1: terminal 3, set on line above, is at 4 and terminal 0 at 1.
  EXPECT_EQ(form().sgMonitor.cell(1, 4), "ON");
  EXPECT_EQ(form().sgMonitor.cell(1, 1), "OFF");
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
}

struct OutcomeCase {
  const char* what;
  bool silent;
  bool noise;
  Bytes banner;
  std::int64_t endsAtMs;
  std::vector<Bytes> log;
  bool portOpen;
};

class SimulatorOutcomeTest : public SimulatorRunTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(SimulatorOutcomeTest, SearchEndsAsTheSwitcherAnswers) {
  const OutcomeCase& c = GetParam();
  sw.model.silent = c.silent;
  sw.model.noise = c.noise;
  if (!c.banner.empty()) sw.model.setBanner(c.banner);
  clickIniciar();
  // The longest case ends at 45150, so the limit of 60000 is reached only when the search fails to
  // stop.
  ASSERT_TRUE(rig.loop.runUntil([&] { return !rig.ticking("tmLocaliza"); }, 60000)) << c.what;
  EXPECT_EQ(rig.loop.nowMs(), c.endsAtMs) << c.what;
  EXPECT_EQ(form().mmLog.lines().back(), c.log.back()) << c.what;
  // A case with a single log line fixes only the last line; with two or more the whole log must
  // match, as in the silent case.
  if (c.log.size() > 1) {
    EXPECT_EQ(form().mmLog.lines(), c.log) << c.what;
  }
  EXPECT_EQ(rig.serial.isOpen(), c.portOpen) << c.what;
  EXPECT_TRUE(rig.dialogs.errorReports.empty()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Switchers, SimulatorOutcomeTest,
    ::testing::Values(
        OutcomeCase{"silent", true, false, "", 45150, {"Sem Resposta!", "Porta COM fechada!"}, false},
        OutcomeCase{"noise instead of the banner", false, true, "", 1150, {"Busca Cancelada!"}, true},
        OutcomeCase{"other banner", false, false, "T.Vorn Comut 1.0", 1150, {"T.Vorn Comut 1.0"}, true}),
    NameFromWhat());

}  // namespace
}  // namespace lumtor::doubles
