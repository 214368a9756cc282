// The real Qt program on a switcher behind ser2net: the network port in the list, the search at
// each speed, the note of a server whose speed is fixed, the faults, and test mode that goes on
// after the server was stopped and started again.
#include <gtest/gtest.h>

#include "core/record/record_format.h"
#include "core/serial/switcher_speeds.h"
#include "program_fixture.h"

namespace lumtor::doubles {
namespace {

class ThroughSer2net : public ProgramAgainstSimulator, public ::testing::WithParamInterface<SwitcherSpeed> {};

TEST_P(ThroughSer2net, TheSearchFindsTheSwitcherAtItsSpeedThroughTheNetworkPortListedAfterTheLocalOnes) {
  startWith({"--baud", std::to_string(GetParam().bitsPerSecond)}, "", nullptr, Ser2netProcess::Kind::Rfc2217);
  MainForm& f = app->form();
  ASSERT_FALSE(f.lbListaCOM.items().empty());
  EXPECT_EQ(f.lbListaCOM.items().back(), "Porta de rede " + serverAddress() + " (COM20)");
  f.edPorta.setText("com20");
  userClick(f.btnIniciar);
  ASSERT_TRUE(app->port().Connected()) << (dialogs.boxes.empty() ? "" : dialogs.boxes[0].text);

  const Bytes status = "Conectado [COM20" + std::string(GetParam().statusText);
  EXPECT_TRUE(runUntil([&] { return f.stbStatus.panel(1) == status; }, 10000)) << f.mmLog.text();
  EXPECT_EQ(f.pcPaginas.activePage(), MainForm::kPageConfiguracao);
  EXPECT_NE(f.mmLog.text().find("Comutadora Morvane"), Bytes::npos) << f.mmLog.text();
  EXPECT_TRUE(dialogs.errorReports.empty()) << dialogs.errorReports.front();
}

INSTANTIATE_TEST_SUITE_P(Speeds, ThroughSer2net, ::testing::ValuesIn(kSwitcherSpeeds),
                         [](const auto& info) { return std::to_string(info.param.bitsPerSecond); });

// As when an adapter is pulled out and plugged in again: the loss is told once, the port closes,
// and test mode takes up its work once ser2net accepts connections again.
TEST_F(ProgramAgainstSimulator, TestModeGoesOnWhenSer2netIsStoppedAndStartedAgain) {
  startWith({"--online", "0,3"}, "", nullptr, Ser2netProcess::Kind::Rfc2217);
  MainForm& f = app->form();
  f.edPorta.setText("COM20");
  app->dispatcher().run([&] { f.pcPaginas.userSelect(MainForm::kPageModoTeste); });
  userClick(f.btnIniciaModoTeste);
  ASSERT_TRUE(runUntil([&] { return f.sgMonitor.cell(1, 4) == "ON"; }, 5000)) << f.mmLog.text();

  server->stop();
  ASSERT_TRUE(runUntil([&] { return !app->port().Connected(); }, 1000)) << "not noticed within a second";
  const Bytes removed = " - Adaptador removido: COM20 (" + serverAddress() + ")";
  EXPECT_NE(f.mmLog.text().find(removed), Bytes::npos) << f.mmLog.text();
  EXPECT_EQ(f.sgMonitor.cell(1, 4), "");
  runUntil([] { return false; }, 1500);  // nothing accepts meanwhile: no error, no second notice
  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes[0].text;
  EXPECT_EQ(f.mmLog.text().find(removed), f.mmLog.text().rfind(removed));

  server->start();
  ASSERT_TRUE(server->running());
  EXPECT_TRUE(runUntil([&] { return app->port().Connected() && f.sgMonitor.cell(1, 4) == "ON"; }, 5000))
      << f.mmLog.text();
  EXPECT_NE(f.mmLog.text().find(" - Adaptador reconectado: COM20"), Bytes::npos) << f.mmLog.text();
  EXPECT_EQ(f.stbStatus.panel(1), "Conectado [COM20 : 115.200]");
  EXPECT_TRUE(dialogs.errorReports.empty()) << dialogs.errorReports.front();
}

TEST_F(ProgramAgainstSimulator, APlainTcpPortIsSearchedAtItsFixedSpeedAfterTheLogSaysSo) {
  startWith({"--baud", "115200"}, "", nullptr, Ser2netProcess::Kind::PlainTcp);
  MainForm& f = app->form();
  f.edPorta.setText("COM20");
  userClick(f.btnIniciar);
  ASSERT_TRUE(app->port().Connected()) << (dialogs.boxes.empty() ? "" : dialogs.boxes[0].text);
  EXPECT_TRUE(runUntil([&] { return f.mmLog.text().find("não pode mudar a velocidade"_cp) != Bytes::npos; }, 1000))
      << f.mmLog.text();
  // A plain TCP port with a quiet line says nothing when the connection opens: no Telnet goes to it.
  EXPECT_NE(f.mmLog.text().find("Porta de rede " + serverAddress() +
                                ": o servidor aceitou a conexão e não disse nada, nem Telnet; é tomado por uma porta TCP simples"_cp),
            Bytes::npos) << f.mmLog.text();
  EXPECT_TRUE(runUntil([&] { return f.stbStatus.panel(1) == "Conectado [COM20 : 115.200]"; }, 5000)) << f.mmLog.text();
  EXPECT_TRUE(dialogs.errorReports.empty()) << dialogs.errorReports.front();
}

TEST_F(ProgramAgainstSimulator, AnUnknownServerOrARefusedPortIsToldOnIniciarWithTheServer) {
  const struct {
    const char* name;
    std::string address;
    const char* reason;
  } cases[] = {
      {"unknown host", "rfc2217://no-such-switcher.invalid:2001", "o nome no-such-switcher.invalid não é conhecido na rede"},
      {"refused", "rfc2217://127.0.0.1:" + std::to_string(freeLocalPort()), "recusou a conexão"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.boxes.clear();
    startWith({}, "[PortasRede]\r\nCOM20=" + c.address + "\r\n");
    MainForm& f = app->form();
    EXPECT_EQ(f.lbListaCOM.items().back(), "Porta de rede " + c.address.substr(10) + " (COM20)");
    f.edPorta.setText("COM20");
    userClick(f.btnIniciar);
    EXPECT_FALSE(app->port().Connected());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text.rfind("Falha ao abrir a porta COM20", 0), 0u) << dialogs.boxes[0].text;
    EXPECT_NE(dialogs.boxes[0].text.find(utf8ToCp1252(c.reason)), Bytes::npos) << dialogs.boxes[0].text;
    EXPECT_NE(dialogs.boxes[0].text.find("Dispositivo: porta de rede " + c.address.substr(10)), Bytes::npos);
    EXPECT_TRUE(f.btnIniciar.enabled());
    stopProgram();
    EXPECT_EQ(simulator->terminate(), 0);
  }
}

// A session through ser2net leaves a record that names the server and every speed set through
// it; lumtor-sim replays it to the program on a local line as any other record.
TEST_F(ProgramAgainstSimulator, ARecordThroughSer2netNamesTheServerAndItsSpeedsAndIsReplayed) {
  const std::string settings = "[Configuracao]\r\nAutoGravar=1\r\nAutoModoTeste=1\r\n";
  auto runToTestModeAndStop = [&] {
    MainForm& f = app->form();
    f.edPorta.setText(portName);
    userClick(f.btnIniciar);
    EXPECT_TRUE(runUntil([&] { return f.btnPararModoTeste.enabled() && f.sgMonitor.cell(1, 2) == "ON"; }, 30000))
        << f.mmLog.text();
    std::vector<Bytes> shown = shownBy(f);
    userClick(f.btnPararModoTeste);  // with AutoModoTeste this closes the port too
    EXPECT_FALSE(app->port().Connected());
    shown.erase(shown.begin() + 3);  // the status names the port, which differs
    return shown;
  };

  std::vector<Bytes> shownFirst;
  {
    linux_platform::SessionFilesOnDisk records(folder / "first");
    startWith({"--baud", "57600", "--online", "1"}, settings, &records, Ser2netProcess::Kind::Rfc2217);
    shownFirst = runToTestModeAndStop();
    stopProgram();
  }
  server->stop();
  EXPECT_EQ(simulator->terminate(), 0);
  const std::string firstRecord = onlyRecordIn(folder / "first");
  record::Reading reading = record::readRecord(linux_platform::readRecordFile(firstRecord, "-"));
  ASSERT_EQ(reading.failedLine, 0) << reading.problem;
  std::vector<int> speeds;
  bool serverNamed = false;
  for (const record::Event& e : reading.events) {
    if (e.kind == record::EventKind::Open || e.kind == record::EventKind::Speed) {
      EXPECT_EQ(e.port, "COM20");
      speeds.push_back(e.bitsPerSecond);
    }
    serverNamed = serverNamed || (e.kind == record::EventKind::Log &&
                                  e.bytes.find("Porta de rede " + serverAddress() + " (RFC 2217)") != Bytes::npos);
  }
  EXPECT_TRUE(serverNamed);
  // Tried at 115200, found at 57600, and after the write at 115200 again.
  const auto tried = std::find(speeds.begin(), speeds.end(), 115200);
  const auto found = std::find(tried, speeds.end(), 57600);
  EXPECT_NE(found, speeds.end()) << ::testing::PrintToString(speeds);
  EXPECT_EQ(speeds.back(), 115200);

  std::vector<Bytes> shownAgain;
  {
    linux_platform::SessionFilesOnDisk records(folder / "again");
    portName = "COM7";
    startWith({"--replay", firstRecord}, settings, &records);
    shownAgain = runToTestModeAndStop();
    stopProgram();
  }
  EXPECT_EQ(shownAgain, shownFirst);
  EXPECT_EQ(shownAgain[0], "115200");
  const std::string& told = simulator->output();
  EXPECT_NE(told.find("every command of the record"), std::string::npos) << told;
  EXPECT_EQ(told.find("where the record has"), std::string::npos) << told;
  EXPECT_TRUE(dialogs.errorReports.empty()) << dialogs.errorReports.front();
}

}  // namespace
}  // namespace lumtor::doubles
