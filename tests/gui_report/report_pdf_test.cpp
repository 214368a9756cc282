// The installation report as PDF: written by the program's printer and by `lumtor --report`
// from a session record without a display, read back with pdftotext.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "testing/fake_session_files.h"
#include "testing/simulated_switcher.h"
#include "testing/temp_folder.h"
#include "testing/test_rig.h"

namespace lumtor::doubles {
namespace {

// A status of -1 stands for a command that could not be started or did not exit normally.
struct Finished {
  int status = -1;
  std::string output;  // standard output and error together
};

// Runs a shell command to its end and collects what it prints. The added redirection belongs to
// the last command of a chain joined with &&, so earlier ones keep their own error stream.
Finished run(const std::string& command) {
  Finished result;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, n);
  // pclose waits for the command and returns a wait status, not the exit code, so the code has to
  // be unpacked before a test can compare it with 0 or 1.
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// The layout option keeps a table row on one line, which the row patterns below rely on; the final
// dash sends the text to standard output. A failed conversion returns its error text, which then
// shows up in the test's message.
std::string textOf(const std::string& pdf) { return run("pdftotext -layout '" + pdf + "' -").output; }

// The program without a display, as on a server or over ssh.
std::string headless(const std::string& arguments) {
  // The program path is a string literal joined on by the preprocessor, so the macro must be
  // defined with its quotes.
  return "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " LUMTOR_PROGRAM_PATH " " + arguments;
}

class ReportFromRecord : public ::testing::Test {
 protected:
  // One session of test mode against the simulated switcher, its record written to the folder.
  void SetUp() override {
    // The record store and the settings must be in place before start(). The settings then carry
    // the program from the search into test mode without another click.
    rig.platform.sessionFiles = &files;
    switcher.model.setAllOnline(true);
    // Terminal 08 is the one off line, giving the report a row that differs from its neighbours.
    switcher.model.setOnline(8, false);
    rig.folder.write("exe/Lumtor.ini", "[Configuracao]\r\nAutoGravar=1\r\nAutoModoTeste=1\r\n");
    rig.start();
    rig.app->form().edPorta.setText("COM3");
    rig.app->form().btnIniciar.userClick();
    ASSERT_TRUE(rig.loop.runUntil([&] { return rig.ticking("tmPrograma"); }, 60000));
    // The number of polls expected in the report, 9 for terminals 07 and 08, depends on this time.
    rig.loop.advance(5000);
    rig.app->form().btnPararModoTeste.userClick();
    // One full flush interval passes so that lines still held by the recorder reach the record
    // before the program ends.
    rig.loop.advance(SessionRecorder::kFlushIntervalMs);
    rig.app.reset();
    ASSERT_EQ(files.begun.size(), 1u);
    record = rig.folder / "sessao.log";
    // The fake store keeps the record in memory, while the separate program needs a real file.
    rig.folder.write("sessao.log", files.files.at(files.begun[0]).content);
  }

  // The two members below hold on to parts of the rig, so it must be declared first and destroyed
  // last.
  TestRig rig;
  FakeSessionFiles files{rig.loop};
  SimulatedSwitcher switcher{rig.serial, rig.loop};
  std::string record;
};

TEST_F(ReportFromRecord, IsWrittenWithoutADisplayWithEverySection) {
  const std::string out = rig.folder / "relatorio.pdf";
  const Finished made = run(headless("--report '" + record + "' '" + out + "'"));
  ASSERT_EQ(made.status, 0) << made.output;
  const std::string text = textOf(out);
  for (const char* expected :
       {"Relatório de instalação", "Data e hora", "14/12/2026", "Porta", "COM3", "Comutadora Morvane CM-485 v3.0",
        "345 kbps, ESC - V3.0", "Tempo em modo teste", "Terminal", "Consultas", "Quedas", "Visto por último",
        "Disponibilidade", "Rodada de 11 consultas", "Resposta da Comutadora", "Bytes descartados", "Linha do tempo",
        "Observações", "Nenhuma.", "Últimas linhas do log", "- Retorno ESC", "sessao.log", "página 1 de"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  // Terminal 08 answered every poll off line and was never seen; 07 always answered on line.
  EXPECT_TRUE(std::regex_search(text, std::regex("\\n +08 +9 +0 +9 +0 +0 +- +0 ?%"))) << text;
  // Nine polls, all answered on line, give 100 %. The last digit of the time is left open, as is
  // the space before the percent sign.
  EXPECT_TRUE(std::regex_search(text, std::regex("\\n +07 +9 +9 +0 +0 +0 +10:00:1\\d +100 ?%"))) << text;
}

TEST_F(ReportFromRecord, IsMadeAlsoFromACompressedRecordIntoTheWorkingFolderUnderTheRecordsName) {
  ASSERT_EQ(run("gzip -k '" + record + "' && mv '" + record + ".gz' '" + rig.folder / "comprimido.log.gz'").status, 0);
  // With no output path given, the name comes from the record: comprimido.log.gz becomes
  // comprimido.pdf in the current folder.
  const Finished made = run("cd '" + rig.folder.path() + "' && " + headless("--report comprimido.log.gz"));
  ASSERT_EQ(made.status, 0) << made.output;
  const std::string text = textOf(rig.folder / "comprimido.pdf");
  EXPECT_NE(text.find("Comutadora Morvane CM-485 v3.0"), std::string::npos) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("\\n +08 +9 +0 +9 +0 +0 +- +0 ?%"))) << text;
}

TEST_F(ReportFromRecord, AnUnreadableRecordIsNamedWithItsLineAndNothingIsWritten) {
  std::string content = rig.folder.read("sessao.log");
  const std::size_t third = content.find('\n', content.find('\n') + 1) + 1;
  content.insert(third, "2026-12-14T10:00:00.000 frobnicate\n");
  rig.folder.write("broken.log", content);
  const std::string out = rig.folder / "broken.pdf";
  // A record with a bad line, a path with no file and a folder in place of a file.
  const struct {
    std::string record;
    std::string said;
  } cases[] = {
      {rig.folder / "broken.log", "broken.log, line 3: "},
      {rig.folder / "missing.log", "missing.log"},
      {rig.folder.path(), rig.folder.path()},
  };
  for (const auto& c : cases) {
    const Finished made = run(headless("--report '" + c.record + "' '" + out + "'"));
    EXPECT_EQ(made.status, 1) << c.record;
    EXPECT_NE(made.output.find(c.said), std::string::npos) << made.output;
    // One line break means one line of message, with the error stream included.
    EXPECT_EQ(std::count(made.output.begin(), made.output.end(), '\n'), 1) << made.output;
    // The cases share one output path, so a file left by any of them would show here.
    EXPECT_FALSE(std::filesystem::exists(out)) << c.record;
  }
}

}  // namespace
}  // namespace lumtor::doubles
