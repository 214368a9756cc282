// An adapter that echoes what the program sends, as two-wire RS-485 converters do, with and
// without a switcher behind it: every page and the search see only what came from elsewhere, the
// wire carries what it carries without the echo, and the log says once that the adapter echoes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/device/test_mode.h"
#include "testing/fake_session_files.h"
#include "testing/simulated_switcher.h"
#include "testing/test_rig.h"

namespace lumtor::doubles {
namespace {

using namespace std::string_literals;

const Bytes kEchoLine =
    " - O adaptador devolve tudo o que o programa envia (eco), como fazem os conversores RS-485 de dois fios; o "
    "programa reconhece esse eco e o descarta."_cp;

bool saysEcho(const Bytes& line) { return line.ends_with(kEchoLine); }

std::size_t echoLines(const std::vector<Bytes>& lines) {
  std::size_t count = 0;
  for (const Bytes& line : lines) count += saysEcho(line);
  return count;
}

class EchoingAdapter : public ::testing::Test {
 protected:
  EchoingAdapter() { rig.platform.sessionFiles = &files; }
  ~EchoingAdapter() override { rig.app.reset(); }
  void SetUp() override {
    switcher.model.echo = true;
    rig.start();
    form().edPorta.setText("COM3");
  }
  MainForm& form() { return rig.app->form(); }
  std::vector<Bytes> log() { return form().mmLog.lines(); }

  TestRig rig;
  FakeSessionFiles files{rig.loop};
  SimulatedSwitcher switcher{rig.serial, rig.loop};
};

// The search: the echoed "V" is never the switcher's reply.
struct SearchCase {
  const char* name;
  int speedIndex;  // 0 57600, 1 115200; -1: no switcher at all
  std::int64_t foundAtMs;
  const char* status;
};
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

const SearchCase kSearches[] = {
    {"SwitcherAt115200IsFoundAtTheFirstCheck", 1, 1150, "Conectado [COM3 : 115.200]"},
    {"SwitcherAt57600IsFoundAtItsCheck", 0, 3150, "Conectado [COM3 : 57.600]"},
    {"NoSwitcherIsNeverFound", -1, 0, "Deconectado"},
};

class EchoingSearch : public EchoingAdapter, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(EchoingSearch, FindsOnlyASwitcherThatAnswers) {
  const SearchCase& c = GetParam();
  switcher.model.silent = c.speedIndex < 0;
  if (c.speedIndex >= 0) switcher.model.setSerialSpeedIndex(c.speedIndex);
  form().btnIniciar.userClick();
  rig.loop.advance(151);
  ASSERT_EQ(log().size(), 2u);
  EXPECT_EQ(log()[1], "10:00:00:150" + kEchoLine);

  rig.loop.advance(60000);
  EXPECT_EQ(form().stbStatus.panel(1), c.status);
  if (c.speedIndex < 0) {
    EXPECT_EQ(log(), (std::vector<Bytes>{"Sem Resposta!", "Porta COM fechada!"}));
    EXPECT_EQ(rig.serial.written(), Bytes(12, 'V'));
  } else {
    EXPECT_EQ(form().pcPaginas.activePage(), MainForm::kPageConfiguracao);
    EXPECT_EQ(log(), std::vector<Bytes>{"Comutadora Morvane CM-485 v3.0"});
    std::int64_t found = -1;
    for (const auto& tick : rig.loop.ticks()) {
      if (tick.timer == "tmLocaliza") found = tick.timeMs;
    }
    EXPECT_EQ(found, c.foundAtMs);
  }
  EXPECT_TRUE(rig.dialogs.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Device, EchoingSearch, ::testing::ValuesIn(kSearches),
                         [](const auto& info) { return std::string(info.param.name); });

// The whole automatic sequence, write, second search, read-back and test mode with keys typed,
// leaves the same bytes on the wire and the same window with or without the echo.
struct Session {
  Bytes written;
  std::vector<Bytes> log;
  int echoNotes = 0;  // said in the log at any time of the session
  std::vector<Bytes> grid;
  Bytes boxes;
  Bytes shown;  // what terminal 04 shows
};

Session automaticSession(bool echo) {
  TestRig rig;
  SimulatedSwitcher switcher{rig.serial, rig.loop};
  switcher.model.echo = echo;
  switcher.model.setSerialSpeedIndex(0);
  switcher.model.setOnline(2, true);
  switcher.model.setOnline(4, true);
  switcher.model.scriptKeys(2, "ab\x0d\x08");
  rig.folder.write("exe/Lumtor.ini", "[Configuracao]\r\nAutoGravar=1\r\nAutoModoTeste=1\r\n");
  Lumtor& app = rig.start();
  MainForm& form = app.form();
  int echoNotes = 0;
  form.mmLog.edited.subscribe([&](Memo::Edit, const Bytes& piece) { echoNotes += piece.find(kEchoLine) != Bytes::npos; });
  form.edPorta.setText("COM3");
  form.cbLogEntrada.setChecked(true);
  form.btnIniciar.userClick();
  EXPECT_TRUE(rig.loop.runUntil([&] { return rig.ticking("tmPrograma"); }, 30000)) << form.mmLog.text();
  rig.loop.advance(2000);
  switcher.typeKeys(4, "Oi\x1bOla");
  rig.loop.advance(3000);

  Session session{rig.serial.written(), form.mmLog.lines(), echoNotes, {}, {}, switcher.model.display(4).text};
  for (int row = 1; row <= 11; ++row) session.grid.push_back(form.sgMonitor.cell(1, row) + "|" + form.sgMonitor.cell(2, row));
  session.boxes = form.cbSTBAUD.text() + "|" + form.cbSTVEL485.text() + "|" + form.cbESC.text();
  return session;
}

TEST(EchoingAdapterSession, LeavesTheWireAndTheWindowAsWithoutEcho) {
  const Session plain = automaticSession(false);
  const Session echoed = automaticSession(true);
  ASSERT_FALSE(plain.boxes.empty());
  EXPECT_EQ(echoed.written, plain.written);
  EXPECT_EQ(echoed.boxes, plain.boxes);
  EXPECT_EQ(echoed.grid, plain.grid);
  EXPECT_EQ(echoed.shown, "Ola");
  EXPECT_EQ(plain.shown, "Ola");
  // Said once, during the first search; the log has been replaced since, as the search does.
  EXPECT_EQ(plain.echoNotes, 0);
  EXPECT_EQ(echoed.echoNotes, 1);
  EXPECT_EQ(echoed.log, plain.log);
}

// Nothing behind the adapter but its echo: test mode polls at the reply time, sends nothing else
// and says that the switcher does not answer.
TEST_F(EchoingAdapter, TestModeWithoutASwitcherOnlyPollsAndSaysItIsSilent) {
  switcher.model.silent = true;
  form().pcPaginas.setActivePage(MainForm::kPageModoTeste);
  form().btnIniciaModoTeste.click();
  rig.loop.advance(TestMode::kSilenceMs);

  std::vector<Bytes> polls;
  for (int i = 0; i < TestMode::kSilenceMs / TestMode::kReplyTimeMs; ++i) polls.push_back(zeroPadded(i, 2));
  std::vector<Bytes> expected;
  for (const Bytes& address : polls) expected.push_back("T" + address);
  EXPECT_EQ(rig.serial.writes(), expected);
  ASSERT_EQ(log().size(), 2u);
  EXPECT_TRUE(saysEcho(log()[0]));
  EXPECT_NE(log()[1].find("A comutadora não responde"_cp), Bytes::npos);
  EXPECT_TRUE(rig.ticking("tmPrograma"));
}

// The communication page shows what the switcher answers, not what was typed coming back.
TEST_F(EchoingAdapter, TheCommunicationPageShowsOnlyTheAnswers) {
  switcher.model.setOnline(1, true);
  form().pcPaginas.userSelect(MainForm::kPageComunicacao);
  ASSERT_TRUE(rig.serial.isOpen());
  for (char key : "vt01"s) {
    form().mmComunicacao.userKeyPress(key);
    rig.loop.advance(10);
  }
  EXPECT_EQ(form().mmComunicacao.lines(),
            (std::vector<Bytes>{"Linha 003 - \x1b" "01\x01", "Linha 001 - Comutadora Morvane CM-485 v3.0", ""}));
  EXPECT_EQ(rig.serial.written(), "VT01");
  EXPECT_EQ(echoLines(log()), 1u);
}

// Said once for each opening of the port.
TEST_F(EchoingAdapter, TheEchoIsSaidOncePerOpening) {
  form().pcPaginas.userSelect(MainForm::kPageComunicacao);
  for (char key : "vvv"s) {
    form().mmComunicacao.userKeyPress(key);
    rig.loop.advance(10);
  }
  EXPECT_EQ(echoLines(log()), 1u);
  form().btnParar.userClick();
  form().mmLog.clear();
  form().pcPaginas.userSelect(MainForm::kPagePorta);
  form().pcPaginas.userSelect(MainForm::kPageComunicacao);
  ASSERT_TRUE(rig.serial.isOpen());
  form().mmComunicacao.userKeyPress('v');
  rig.loop.advance(10);
  EXPECT_EQ(echoLines(log()), 1u);
}

// The record keeps what arrived, the echo with it: the wire as it was, for the desk.
TEST_F(EchoingAdapter, TheRecordKeepsTheEchoAsItArrived) {
  form().pcPaginas.userSelect(MainForm::kPageComunicacao);
  form().mmComunicacao.userKeyPress('v');
  rig.loop.advance(10);
  form().btnParar.userClick();
  rig.loop.advance(SessionRecorder::kFlushIntervalMs);
  ASSERT_EQ(files.begun.size(), 1u);
  Bytes received;
  for (const record::Event& e : record::readRecord(files.files.at(files.begun[0]).content).events) {
    if (e.kind == record::EventKind::Received) received += e.bytes;
  }
  EXPECT_EQ(received, "V" + switcher.model.banner());
}

}  // namespace
}  // namespace lumtor::doubles
