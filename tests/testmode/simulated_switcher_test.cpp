// Test mode against the simulated switcher: terminals coming on and off line, keys typed on a
// terminal coming back on its own display, messages and clears from the test-mode page.
#include <string>

#include "tests/testmode/test_mode_fixture.h"

namespace lumtor {
namespace {

using namespace std::string_literals;

constexpr int kFullCycleMs = 12 * 50 + 100;  // eleven polls, one per tick, with room to spare

TEST_F(WithSwitcher, TerminalsComingOnAndOffLineShowInTheGrid) {
  switcher->model.setOnline(3, true);
  switcher->model.setOnline(7, true);
  start();
  rig.loop.advance(kFullCycleMs);
  for (int address = 0; address <= 10; ++address) {
    bool on = address == 3 || address == 7;
    EXPECT_EQ(form().sgMonitor.cell(1, address + 1), on ? "ON" : "OFF") << address;
  }
  // 00 answered off line, then 03 came on line: messages now go to 03.
  EXPECT_EQ(form().lbTERM.caption(), "03");

  switcher->model.setOnline(3, false);
  switcher->model.setOnline(10, true);
  rig.loop.advance(kFullCycleMs);
  EXPECT_EQ(form().sgMonitor.cell(1, 4), "OFF");
  EXPECT_EQ(form().sgMonitor.cell(1, 11), "ON");
  EXPECT_EQ(form().sgMonitor.cell(1, 8), "ON");
  // 03 went off line; 07 is the next to report on line after it.
  EXPECT_EQ(form().lbTERM.caption(), "07");
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
}

TEST_F(WithSwitcher, KeysTypedOnATerminalComeBackOnItsDisplay) {
  switcher->model.setAllOnline(true);
  start();
  rig.loop.advance(100);
  const struct {
    Bytes keys;
    Bytes display;
  } steps[] = {
      {"Hi", "Hi"},
      {"\x08", "H "},   // back, a space over the i, back again
      {"\x0d", "HCr"},  // enter shows as "Cr" at the cursor
      {"\x1b", ""},
      {"ok", "ok"},
      {"\x7f", ""},
  };
  for (const auto& step : steps) {
    switcher->typeKeys(4, step.keys);
    rig.loop.advance(100);
    EXPECT_EQ(shown(4), step.display) << step.display;
  }
  EXPECT_EQ(shown(5), "");
  EXPECT_TRUE(form().sgMonitor.cell(2, 5).starts_with("\x7f"));
}

TEST_F(WithSwitcher, KeysTypedAtThePollingPaceAreAllEchoedAndMirrored) {
  switcher->model.setOnline(2, true);
  switcher->model.setOnline(9, true);
  switcher->model.scriptKeys(2, "abc\x0d");
  switcher->model.scriptKeys(9, "xyz");
  form().cbLogEntrada.setChecked(true);
  start();
  rig.loop.advance(5 * kFullCycleMs);
  EXPECT_EQ(switcher->model.scriptedKeysLeft(2), 0u);
  EXPECT_EQ(switcher->model.scriptedKeysLeft(9), 0u);
  EXPECT_EQ(shown(2), "abcCr");
  EXPECT_EQ(shown(9), "xyz");
  // The log shows what was typed on both, interleaved in the order the keys came.
  Bytes log = form().mmLog.text();
  EXPECT_EQ(log.size(), 8u) << log;
  EXPECT_LT(log.find('a'), log.find('b'));
  EXPECT_LT(log.find('x'), log.find('z'));
  EXPECT_NE(log.find("Cr"), Bytes::npos);
}

TEST_F(WithSwitcher, MessagesAndClearsReachTheSelectedTerminal) {
  switcher->model.setOnline(6, true);
  start();
  form().sgMonitor.userSelect(1, 7);
  ASSERT_EQ(form().lbTERM.caption(), "06");
  form().btnMsg.click();
  EXPECT_EQ(shown(6), "Teste de Escrita");
  form().btnLimpa.click();
  EXPECT_EQ(shown(6), "");
  form().edMsg.userSelect(2);
  form().btnMsg.click();
  EXPECT_EQ(shown(6), "ABCDEFGHIJKLMNOPQRSTUVXWYZ0123456789012");
  rig.loop.advance(kFullCycleMs);
  EXPECT_EQ(form().sgMonitor.cell(1, 7), "ON");
}

TEST_F(WithSwitcher, ASwitcherSetToEsc20StopsTestModeWithItsMessage) {
  switcher->model.setEscIndex(1);
  switcher->model.setOnline(0, true);
  start();
  rig.loop.advance(200);
  EXPECT_FALSE(rig.ticking("tmPrograma"));
  EXPECT_EQ(form().mmLog.text(), "Versão ESC 2.0\r\nConfigure para Versão ESC 3.0"_cp);
  EXPECT_TRUE(form().btnIniciaModoTeste.enabled());
  EXPECT_FALSE(form().btnPararModoTeste.enabled());
}

}  // namespace
}  // namespace lumtor
