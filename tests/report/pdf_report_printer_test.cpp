// The installation report printed without Qt, read back as a reader of PDF files sees it
// (poppler's pdftotext and pdfinfo): its texts with their accents, its pages and their numbers,
// headings on the page of their text, and the sentence given when the file cannot be written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "portable/pdf_report_printer.h"
#include "testing/temp_folder.h"

namespace lumtor::doubles {
namespace {

// What `command` prints on standard output.
std::string outputOf(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  char chunk[4096];
  while (std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, n);
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return output;
}

// A field of pdfinfo's output, without the blanks that line the values up.
std::string infoField(const std::string& info, const std::string& name) {
  const std::size_t at = info.find(name + ":");
  if (at == std::string::npos) return {};
  const std::size_t value = info.find_first_not_of(' ', at + name.size() + 1);
  return info.substr(value, info.find('\n', value) - value);
}

bool popplerInstalled() { return std::system("command -v pdftotext >/dev/null && command -v pdfinfo >/dev/null") == 0; }

// A report as a commissioning run makes it: eleven terminals, one of them dropping off line.
InstallationReport sampleReport(std::size_t logLines, std::size_t observationLines = 1) {
  InstallationReport report;
  report.title = "Relatório de instalação - COM3";
  report.facts = {{"Data e hora", "03/01/2027 21:30:00"}, {"Porta", "COM3 (/dev/ttyUSB0)"},
                  {"Adaptador USB", "FTDI FT232R USB UART, número de série A10K3Z"},
                  {"Comutadora", "Comutadora Morvane CM-485 v3.0"}};
  report.columns = {"Terminal", "Consultas", "ON", "OFF", "Quedas", "Teclas", "Disponibilidade"};
  report.timeline.fromMs = 0;
  report.timeline.toMs = 60000;
  for (int terminal = 0; terminal <= 10; ++terminal) {
    const std::string name = (terminal < 10 ? "0" : "") + std::to_string(terminal);
    report.terminals.push_back({name, "120", terminal == 1 ? "118" : "0", "2", terminal == 1 ? "1" : "0", "0",
                                terminal == 1 ? "98,3 %" : "-"});
    report.timeline.rows.push_back({});
  }
  report.timeline.rows[1] = {{1000, TerminalState::OnLine}, {30000, TerminalState::OffLine}, {30400, TerminalState::OnLine}};
  report.line = {{"Rodadas de consulta", "120, mediana 410 ms"}, {"Bytes descartados", "0"}};
  report.silence = "A Comutadora ficou 12 s sem responder às consultas.";
  for (std::size_t i = 0; i < observationLines; ++i) report.observations += (i ? "\r\n" : "") + std::string("Observação ") + std::to_string(i + 1);
  for (std::size_t i = 0; i < logLines; ++i) report.logLines.push_back("21:30:" + std::to_string(i) + " - Terminal 01 tecla «ç»");
  return report;
}

class PdfReport : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!popplerInstalled()) GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) is not installed";
  }
  // Each page's text as pdftotext gives it.
  std::vector<std::string> pages(const InstallationReport& report) {
    const std::string path = folder / "report.pdf";
    portable::PdfReportPrinter().print(report, path);
    std::vector<std::string> pages;
    std::stringstream all(outputOf("pdftotext -layout '" + path + "' -"));
    for (std::string page; std::getline(all, page, '\f');) pages.push_back(page);
    if (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos) pages.pop_back();
    const std::string info = outputOf("pdfinfo '" + path + "'");
    EXPECT_EQ(infoField(info, "Pages"), std::to_string(pages.size())) << info;
    EXPECT_EQ(infoField(info, "Title"), "Relatório de instalação - COM3") << info;
    EXPECT_EQ(infoField(info, "Page size"), "595.28 x 841.89 pts (A4)") << info;
    return pages;
  }
  TempFolder folder;
};

TEST_F(PdfReport, HoldsEveryPartOfTheReportWithItsAccents) {
  const std::vector<std::string> read = pages(sampleReport(20));
  std::string page;
  for (const std::string& each : read) page += each;
  for (const char* text : {"Relatório de instalação - COM3", "Data e hora", "03/01/2027 21:30:00", "número de série A10K3Z",
                           "Terminais", "Disponibilidade", "98,3 %", "Linha", "Rodadas de consulta",
                           "A Comutadora ficou 12 s sem responder às consultas.", "Linha do tempo", "desconhecido",
                           "1 min 00 s", "Observações", "Observação 1", "Últimas linhas do log",
                           "21:30:19 - Terminal 01 tecla «ç»", "página 1 de "}) {
    EXPECT_NE(page.find(text), std::string::npos) << text << "\n" << page;
  }
  // The table's rows in order, terminal 00 to 10, each with its figures on its line.
  EXPECT_LT(page.find("00 "), page.find("10 "));
  EXPECT_NE(page.find("01 "), std::string::npos);
}

TEST_F(PdfReport, ALongLogRunsOnOverNumberedPages) {
  const std::vector<std::string> read = pages(sampleReport(400));
  ASSERT_GE(read.size(), 3u);
  for (std::size_t i = 0; i < read.size(); ++i) {
    EXPECT_NE(read[i].find("página " + std::to_string(i + 1) + " de " + std::to_string(read.size())), std::string::npos)
        << read[i];
  }
  EXPECT_NE(read.back().find("21:30:399 - Terminal 01"), std::string::npos);
  // Nothing of the log is lost between pages.
  std::string all;
  for (const std::string& page : read) all += page;
  for (int line : {0, 57, 123, 250, 399}) {
    EXPECT_NE(all.find("21:30:" + std::to_string(line) + " - "), std::string::npos) << line;
  }
}

// However long the text above, no page ends with a heading whose text begins the next page.
TEST_F(PdfReport, AHeadingStandsOnThePageOfItsText) {
  const char* headings[] = {"Terminais", "Linha do tempo", "Observações", "Últimas linhas do log"};
  for (std::size_t observations = 1; observations <= 90; observations += 3) {
    SCOPED_TRACE(observations);
    const std::vector<std::string> read = pages(sampleReport(30, observations));
    for (const std::string& page : read) {
      std::vector<std::string> lines;
      std::stringstream text(page);
      for (std::string line; std::getline(text, line);) {
        if (line.find_first_not_of(' ') != std::string::npos) lines.push_back(line.substr(line.find_first_not_of(' ')));
      }
      ASSERT_GE(lines.size(), 2u) << page;
      const std::string& lastText = lines[lines.size() - 2];  // the last before the page's number
      for (const char* heading : headings) EXPECT_NE(lastText, heading) << page;
    }
  }
}

TEST_F(PdfReport, AFileThatCannotBeWrittenIsToldWithItsPath) {
  const std::string path = folder / "missing/report.pdf";
  try {
    portable::PdfReportPrinter().print(sampleReport(1), path);
    ADD_FAILURE() << "written";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "Não foi possível gravar o relatório em " + path + ": No such file or directory.");
  }
}

}  // namespace
}  // namespace lumtor::doubles
