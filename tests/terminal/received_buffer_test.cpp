// Long streams: every later reader still finds what it would have found in the whole stream (how
// little is kept meanwhile is shown by the terminal stream benchmark's memory figures).
#include <string>

#include "tests/terminal/terminal_fixture.h"

namespace lumtor::doubles {
namespace {

class ReceivedBuffer : public TerminalPage {
 protected:
  // `count` receptions of 1000 bytes each, starting with `first`; returns all that came.
  Bytes stream(int count, char first = 'x') {
    Bytes all;
    for (int i = 0; i < count; ++i) {
      Bytes chunk(1000, static_cast<char>('a' + i % 26));
      if (i == 0) chunk[0] = first;
      receive(chunk);
      all += chunk;
    }
    return all;
  }
};

TEST_F(ReceivedBuffer, ALongStreamIsShownToItsEnd) {
  openPage();
  Bytes all = stream(300);
  // Reception 300 is the 30th since the memo was last cleared.
  EXPECT_EQ(form().mmComunicacao.lines().front(), "Linha 030 - " + all.substr(all.size() - 1000));
}

TEST_F(ReceivedBuffer, AQueryPendingWhenThePageWasEnteredTakesTheFirstByteOfTheStream) {
  selectPage(MainForm::kPageComunicacao);  // opens the port
  selectPage(MainForm::kPageConfiguracao);
  user([&] { form().btSTBAUD.userClick(); });
  selectPage(MainForm::kPageComunicacao);
  stream(300, '2');
  selectPage(MainForm::kPageConfiguracao);
  receive("7");
  EXPECT_EQ(form().cbSTBAUD.itemIndex(), 2);
}

TEST_F(ReceivedBuffer, ASearchWaitingForItsReplyReadsEverythingThatCame) {
  user([&] { form().btnIniciar.userClick(); });
  ASSERT_TRUE(rig.ticking("tmLocaliza"));
  selectPage(MainForm::kPageComunicacao);
  rig.loop.advance(150);  // the search sends its identify command
  ASSERT_EQ(rig.serial.written(), "V");
  Bytes all = stream(50);
  rig.loop.advance(1000);  // and looks at what came back
  EXPECT_TRUE(form().mmLog.text().starts_with(all)) << form().mmLog.text().size() << " bytes in the log";
}

// Keys that came between two ticks, announced by the line before the tick or still waiting on it
// when the tick comes (a busy line rests between looks).
class TestModeBacklog : public ReceivedBuffer, public ::testing::WithParamInterface<bool> {};

TEST_P(TestModeBacklog, RunningTestModeReadsEverythingThatCameBetweenTwoTicks) {
  selectPage(MainForm::kPageComunicacao);  // opens the port
  selectPage(MainForm::kPageModoTeste);
  user([&] { form().btnIniciaModoTeste.userClick(); });
  ASSERT_TRUE(rig.ticking("tmPrograma"));
  rig.loop.advance(50);  // the first tick polls terminal 00
  rig.serial.clearWrites();
  Bytes keys;
  for (int i = 0; i < 3000; ++i) keys += "07K";  // 9000 bytes, more than is kept while nothing reads
  if (GetParam()) {
    receive(keys);
  } else {
    rig.serial.arriveUnannounced(keys);
  }
  rig.loop.advance(50);
  const Bytes sent = rig.serial.written();
  int echoes = 0;
  for (std::size_t at = sent.find("D07K"); at != Bytes::npos; at = sent.find("D07K", at + 1)) ++echoes;
  EXPECT_EQ(echoes, 3000);
}

INSTANTIATE_TEST_SUITE_P(ReceivedBuffer, TestModeBacklog, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Announced" : "WaitingOnTheLine"); });

}  // namespace
}  // namespace lumtor::doubles
