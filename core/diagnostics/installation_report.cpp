/*
 * Gathers the session's facts, the tables made from the statistics and the end of the log into one
 * InstallationReport, next to the small text helpers that shape its inputs. makeReport works out
 * no figures itself: it places what the figures and timeline functions read from the statistics.
 * The timeline ends at the statistics' own clock while the terminal rows take `now`, so `now` must
 * be a reading of that same clock.
 */
#include "core/diagnostics/installation_report.h"

namespace lumtor {
namespace {

std::string orUnknown(const std::string& text) { return text.empty() ? "não consta" : text; }

}  // namespace

InstallationReport makeReport(const SessionFacts& facts, const BusStatistics& statistics, const ClockReading& now,
                              const std::string& observations, const std::vector<std::string>& logLines) {
  InstallationReport report;
  report.title = "Relatório de instalação";
  report.facts = {
      {"Data e hora", orUnknown(facts.madeAt)},
      {"Computador", orUnknown(facts.computer)},
      {"Usuário", orUnknown(facts.user)},
      {"Porta", orUnknown(facts.port)},
      {"Dispositivo", orUnknown(facts.device)},
      {"Adaptador USB", orUnknown(facts.usbIdentity)},
      {"Comutadora", orUnknown(facts.switcher)},
      {"Configuração lida (Baud, RS485, retorno ESC)", orUnknown(facts.settings)},
  };
  if (!facts.source.empty()) report.facts.push_back({"Feito a partir do registro", facts.source});
  report.columns = terminalColumns();
  report.terminals = terminalRows(statistics, now);
  report.line = lineFigures(statistics);
  report.silence = silenceSentence(statistics);
  report.timeline = timelineOf(statistics);
  report.observations = observations;
  const std::size_t first = logLines.size() > kReportLogLines ? logLines.size() - kReportLogLines : 0;
  report.logLines.assign(logLines.begin() + static_cast<std::ptrdiff_t>(first), logLines.end());
  return report;
}

std::string usbIdentityOf(const SerialPortEntry& entry) {
  std::string all;
  for (const std::string& part :
       {entry.maker, entry.product, entry.serialNumber.empty() ? std::string() : "nº de série " + entry.serialNumber}) {
    if (part.empty()) continue;
    all += (all.empty() ? "" : ", ") + part;
  }
  return all;
}

std::string identificationText(const Bytes& banner) {
  std::string text;
  // A run of line breaks gives one space, and none at the start: "\r\nAB\r\nC\r\n" becomes "AB C"
  // once the trailing space is trimmed.
  for (char byte : cp1252ToUtf8(banner)) {
    const bool lineBreak = byte == '\r' || byte == '\n';
    if (!lineBreak) {
      text += byte;
    } else if (!text.empty() && text.back() != ' ') {
      text += ' ';
    }
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string reportFileName(const std::string& port) {
  return "Relatorio-instalacao" + (port.empty() ? std::string() : "-" + port) + ".pdf";
}

}  // namespace lumtor
