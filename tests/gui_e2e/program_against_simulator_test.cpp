// The real Qt program on the real Linux serial layer against lumtor-sim on a pseudo-terminal.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <filesystem>

#include "linux/record_file.h"
#include "program_fixture.h"

namespace lumtor::doubles {
namespace {

// The same session straight on the switcher's line, behind an adapter that echoes what the
// program sends, as two-wire RS-485 converters do, and through ser2net on the network.
struct AdapterCase {
  const char* name;
  std::vector<std::string> options;
  std::optional<Ser2netProcess::Kind> server{};
};
void PrintTo(const AdapterCase& c, std::ostream* os) { *os << c.name; }

class ThroughAdapter : public ProgramAgainstSimulator, public ::testing::WithParamInterface<AdapterCase> {};

TEST_P(ThroughAdapter, FindsASwitcherAt57600WritesTheDefaultsReadsThemBackAndStartsTestMode) {
  std::vector<std::string> options{"--baud", "57600", "--online", "0,3", "--keys", "03:Ok"};
  options.insert(options.end(), GetParam().options.begin(), GetParam().options.end());
  startWith(options, "[Configuracao]\r\nAutoGravar=1\r\nAutoModoTeste=1\r\n", nullptr, GetParam().server);
  MainForm& f = app->form();
  f.edPorta.setText(portName);
  userClick(f.btnIniciar);
  ASSERT_TRUE(app->port().Connected()) << (dialogs.boxes.empty() ? "" : dialogs.boxes[0].text);

  // 57600 answers at the check near 3.2 s; the default write moves the switcher to 115200, a
  // second search finds it there and the read-back fills the boxes before test mode starts.
  bool testModeShowsTerminals = runUntil(
      [&] { return f.sgMonitor.cell(1, 1) == "ON" && f.sgMonitor.cell(1, 4) == "ON"; }, 30000);
  EXPECT_TRUE(testModeShowsTerminals) << f.mmLog.text();
  EXPECT_EQ(f.cbSTBAUD.text(), "115200");
  EXPECT_EQ(f.cbSTVEL485.text(), "345 kbps");
  EXPECT_EQ(f.cbESC.text(), "ESC - V3.0");
  EXPECT_EQ(f.pcPaginas.activePage(), MainForm::kPageModoTeste);
  EXPECT_TRUE(f.btnPararModoTeste.enabled());
  EXPECT_EQ(f.stbStatus.panel(1), "Conectado [" + portName + " : 115.200]");
  EXPECT_TRUE(dialogs.errorReports.empty()) << dialogs.errorReports.front();

  // Terminal 03 types "Ok"; test mode echoes each key to its display, once: an echo read back as
  // a key would write it again and again.
  EXPECT_TRUE(runUntil([&] { return simulator->output().find("03 shows \"Ok\"") != std::string::npos; }, 5000))
      << simulator->output();
  EXPECT_EQ(f.sgMonitor.cell(2, 4).substr(0, 1), "k");
  runUntil([] { return false; }, 1000);
  EXPECT_EQ(simulator->output().find("03 shows \"Okk"), std::string::npos) << simulator->output();
  EXPECT_EQ(f.sgMonitor.cell(1, 1), "ON");
  EXPECT_EQ(f.sgMonitor.cell(1, 2), "OFF");
}

INSTANTIATE_TEST_SUITE_P(E2e, ThroughAdapter,
                         ::testing::Values(AdapterCase{"Straight", {}}, AdapterCase{"EchoingTwoWireConverter", {"--echo"}},
                                           AdapterCase{"Ser2netRfc2217", {}, Ser2netProcess::Kind::Rfc2217}),
                         [](const auto& info) { return std::string(info.param.name); });

// Behind an echoing adapter the page shows what the switcher answers, not what was typed, and
// the log says once that the adapter echoes.
TEST_F(ProgramAgainstSimulator, BehindAnEchoingAdapterTheCommunicationPageShowsOnlyTheAnswers) {
  startWith({"--echo", "--baud", "115200", "--online", "1"});
  MainForm& f = app->form();
  f.edPorta.setText("COM7");
  app->dispatcher().run([&] { f.pcPaginas.userSelect(MainForm::kPageComunicacao); });
  ASSERT_TRUE(app->port().Connected());
  for (char key : std::string("vt01")) {
    app->dispatcher().run([&] { f.mmComunicacao.userKeyPress(key); });
    runUntil([] { return false; }, 100);
  }
  EXPECT_TRUE(runUntil([&] { return f.mmComunicacao.text().find("\x1b" "01\x01") != Bytes::npos; }, 5000))
      << f.mmComunicacao.text();
  const std::vector<Bytes> lines = f.mmComunicacao.lines();
  EXPECT_EQ(lines, (std::vector<Bytes>{"Linha 003 - \x1b" "01\x01", "Linha 001 - Comutadora Morvane CM-485 v3.0", ""}));
  // The note comes with the first echo, between what was typed before and after it.
  const std::vector<Bytes> log = f.mmLog.lines();
  ASSERT_EQ(log.size(), 3u) << f.mmLog.text();
  EXPECT_EQ(log[0], "V");
  EXPECT_NE(log[1].find("O adaptador devolve tudo o que o programa envia (eco)"_cp), Bytes::npos);
  EXPECT_EQ(log[2], "T01");
}

TEST_F(ProgramAgainstSimulator, TheCommunicationPageShowsTheBannerAndAStatusEventForTypedCommands) {
  startWith({"--baud", "115200", "--online", "1"});
  MainForm& f = app->form();
  f.edPorta.setText("COM7");
  app->dispatcher().run([&] { f.pcPaginas.userSelect(MainForm::kPageComunicacao); });
  ASSERT_TRUE(app->port().Connected());
  app->dispatcher().run([&] { f.cbHexa.userClick(); });

  auto* memo = window->findChild<QPlainTextEdit*>(QStringLiteral("mmComunicacao"));
  ASSERT_NE(memo, nullptr);
  auto type = [&](const QString& keys) {
    for (QChar key : keys) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
      QCoreApplication::sendEvent(memo, &press);
    }
  };
  type(QStringLiteral("v"));
  EXPECT_TRUE(runUntil([&] { return f.mmComunicacao.text().find("Comutadora Morvane") != Bytes::npos; }, 5000))
      << f.mmComunicacao.text();
  type(QStringLiteral("t01"));
  // ESC '0' '1' 0x01 as byte values: terminal 01 is on line.
  EXPECT_TRUE(runUntil([&] { return f.mmComunicacao.text().find("[27][48][49][01]") != Bytes::npos; }, 5000))
      << f.mmComunicacao.text();
  EXPECT_EQ(f.mmLog.text(), "VT01\r\n");
  EXPECT_TRUE(dialogs.errorReports.empty());
}

TEST_F(ProgramAgainstSimulator, ARecordedSessionReplayedDrivesTheProgramThroughTheSameSearchSettingsAndTestMode) {
  const std::string settings = "[Configuracao]\r\nAutoGravar=1\r\nAutoModoTeste=1\r\n";
  MainForm* f = nullptr;
  auto runToTestModeAndStop = [&](const std::function<bool()>& enough) {
    f = &app->form();
    f->edPorta.setText("COM7");
    userClick(f->btnIniciar);
    EXPECT_TRUE(runUntil([&] { return f->btnPararModoTeste.enabled() && enough(); }, 30000)) << f->mmLog.text();
    std::vector<Bytes> shown = shownBy(*f);
    userClick(f->btnPararModoTeste);  // with AutoModoTeste this closes the port too
    EXPECT_FALSE(app->port().Connected());
    return shown;
  };

  // A session against the simulator, recorded.
  std::vector<Bytes> shownFirst;
  {
    linux_platform::SessionFilesOnDisk records(folder / "first");
    startWith({"--baud", "115200", "--online", "1,3", "--keys", "03:Ok"}, settings, &records);
    shownFirst = runToTestModeAndStop([&] { return f->sgMonitor.cell(2, 4).substr(0, 1) == "k"; });
    stopProgram();
  }
  EXPECT_EQ(simulator->terminate(), 0);
  const std::string firstRecord = onlyRecordIn(folder / "first");
  const Bytes sentFirst = sentIn(firstRecord);
  ASSERT_NE(sentFirst.find("T03"), Bytes::npos) << "test mode polled";

  // The same program against that record played back.
  std::vector<Bytes> shownAgain;
  {
    linux_platform::SessionFilesOnDisk records(folder / "again");
    startWith({"--replay", firstRecord}, settings, &records);
    shownAgain = runToTestModeAndStop(
        [&] { return simulator->output().find("every command of the record") != std::string::npos; });
    stopProgram();
  }
  const Bytes sentAgain = sentIn(onlyRecordIn(folder / "again"));

  EXPECT_EQ(shownAgain, shownFirst);
  EXPECT_EQ(shownAgain[0], "115200");
  EXPECT_EQ(shownAgain[5], "ON") << "terminal 01";
  EXPECT_EQ(sentAgain.substr(0, sentFirst.size()), sentFirst);
  const std::string& told = simulator->output();
  EXPECT_EQ(told.find("where the record has"), std::string::npos) << told;
  EXPECT_EQ(told.find("skipped"), std::string::npos) << told;
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_TRUE(dialogs.errorReports.empty());
}


// The simulator ends as an adapter is pulled out: on each page the program lets go of the line,
// says so and goes quiet.
struct PageAtLoss {
  const char* what;
  std::vector<std::string> simulatorOptions;
  std::function<void(ProgramAgainstSimulator&)> reach;
};

void PrintTo(const PageAtLoss& page, std::ostream* out) { *out << page.what; }

class SimulatorQuits : public ProgramAgainstSimulator, public ::testing::WithParamInterface<PageAtLoss> {};

TEST_P(SimulatorQuits, TheProgramClosesThePortSaysWhichAdapterLeftAndGoesQuiet) {
  startWith(GetParam().simulatorOptions);
  MainForm& f = app->form();
  f.edPorta.setText("COM7");
  GetParam().reach(*this);
  ASSERT_TRUE(app->port().Connected());
  const std::string device = serial.devicePath();

  ASSERT_EQ(simulator->terminate(), 0);
  ASSERT_TRUE(runUntil([&] { return !app->port().Connected(); }, 1000)) << "not noticed within a second";
  EXPECT_EQ(f.stbStatus.panel(1), "Deconectado");
  EXPECT_NE(f.mmLog.text().find(" - Adaptador removido: COM7 (" + device + ")"), Bytes::npos) << f.mmLog.text();
  EXPECT_EQ(f.mmLog.lines().back(), "Porta COM fechada!");
  EXPECT_EQ(f.sgMonitor.cell(1, 1), "");
  EXPECT_FALSE(f.btnPararModoTeste.enabled());
  EXPECT_FALSE(serial.isOpen());
  EXPECT_TRUE(dialogs.errorReports.empty()) << dialogs.errorReports.front();
  Bytes log = f.mmLog.text();
  runUntil([] { return false; }, 1500);
  EXPECT_TRUE(f.btnIniciar.enabled());  // the search ended with the port
  EXPECT_EQ(f.mmLog.text(), log);
  EXPECT_TRUE(dialogs.errorReports.empty());
}

const PageAtLoss kPagesAtLoss[] = {
    {"searching", {"--silent"},
     [](ProgramAgainstSimulator& t) {
       t.userClick(t.app->form().btnIniciar);
       t.runUntil([&] { return t.app->form().mmLog.text().find("57600") != Bytes::npos; }, 5000);
     }},
    {"test_mode", {"--online", "0,3"},
     [](ProgramAgainstSimulator& t) {
       MainForm& f = t.app->form();
       t.app->dispatcher().run([&] { f.pcPaginas.userSelect(MainForm::kPageModoTeste); });
       t.userClick(f.btnIniciaModoTeste);
       t.runUntil([&] { return f.sgMonitor.cell(1, 4) == "ON"; }, 5000);
     }},
    {"communication_page", {},
     [](ProgramAgainstSimulator& t) {
       MainForm& f = t.app->form();
       t.app->dispatcher().run([&] { f.pcPaginas.userSelect(MainForm::kPageComunicacao); });
       t.app->dispatcher().run([&] { t.app->form().mmComunicacao.userKeyPress('v'); });
       t.runUntil([&] { return f.mmComunicacao.text().find("Comutadora") != Bytes::npos; }, 5000);
     }},
};

INSTANTIATE_TEST_SUITE_P(Pages, SimulatorQuits, ::testing::ValuesIn(kPagesAtLoss),
                         [](const auto& info) { return std::string(info.param.what); });

// A technician re-seats the connector: the simulator ends in the middle of test mode and starts
// again on the same link; test mode takes up its work on COM7 without a click.
TEST_F(ProgramAgainstSimulator, TestModeResumesWhenTheSimulatorComesBackUnderTheSameName) {
  const std::vector<std::string> options = {"--online", "0,3"};
  startWith(options);
  MainForm& f = app->form();
  f.edPorta.setText("COM7");
  app->dispatcher().run([&] { f.pcPaginas.userSelect(MainForm::kPageModoTeste); });
  userClick(f.btnIniciaModoTeste);
  ASSERT_TRUE(runUntil([&] { return f.sgMonitor.cell(1, 4) == "ON"; }, 5000)) << f.mmLog.text();

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(simulator->terminate(), 0);
    ASSERT_TRUE(runUntil([&] { return !app->port().Connected(); }, 1000));
    EXPECT_EQ(f.sgMonitor.cell(1, 4), "");

    std::vector<std::string> args = {"--prefix", prefix, "--com", "7"};
    args.insert(args.end(), options.begin(), options.end());
    simulator = std::make_unique<SimProcess>(args);
    ASSERT_FALSE(simulator->firstLine().empty());
    EXPECT_TRUE(runUntil([&] { return app->port().Connected() && f.sgMonitor.cell(1, 4) == "ON"; }, 5000))
        << f.mmLog.text();
    EXPECT_EQ(f.stbStatus.panel(1), "Conectado [COM7 : 115.200]");
    EXPECT_NE(f.mmLog.text().find(" - Adaptador reconectado: COM7"), Bytes::npos) << f.mmLog.text();
    EXPECT_TRUE(f.btnPararModoTeste.enabled());
  }
  EXPECT_TRUE(dialogs.errorReports.empty()) << dialogs.errorReports.front();
}

}  // namespace
}  // namespace lumtor::doubles
