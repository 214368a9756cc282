#pragma once
// The "Relatório de instalação": what a technician leaves behind after commissioning a switcher,
// made from the bus statistics and the facts of the session, live or from a session record.
// Texts are UTF-8; a printer lays them out.
#include <string>
#include <vector>

#include "core/diagnostics/figures_text.h"
#include "core/platform/port_source.h"
#include "core/diagnostics/timeline.h"

namespace lumtor {

// What is known of the session besides the statistics; an empty text is printed as unknown.
struct SessionFacts {
  std::string madeAt;        // date and time
  std::string computer;
  std::string user;
  std::string port;          // COM name
  std::string device;        // the device behind it
  std::string usbIdentity;   // maker, product, serial number of the adapter
  std::string switcher;      // its identification text
  std::string settings;      // its three settings as read back
  std::string source;        // the session record it was made from; empty when live
};

struct InstallationReport {
  std::string title;
  std::vector<Figure> facts;
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> terminals;
  std::vector<Figure> line;
  std::string silence;
  Timeline timeline;
  std::string observations;
  std::vector<std::string> logLines;
};

// The log's last lines a report keeps.
inline constexpr std::size_t kReportLogLines = 20;

InstallationReport makeReport(const SessionFacts& facts, const BusStatistics& statistics, const ClockReading& now,
                              const std::string& observations, const std::vector<std::string>& logLines);

// What the adapter says of itself, as the report names it: maker, product, serial number.
std::string usbIdentityOf(const SerialPortEntry& entry);

// The switcher's banner as one line of text: its line breaks become spaces.
std::string identificationText(const Bytes& banner);

// "Relatorio-instalacao-COM3.pdf": the name a save dialog proposes.
std::string reportFileName(const std::string& port);

// Prints a report as a PDF file; throws std::runtime_error with one sentence when it cannot.
class ReportPrinter {
 public:
  virtual ~ReportPrinter() = default;
  virtual void print(const InstallationReport& report, const std::string& path) = 0;
};

}  // namespace lumtor
