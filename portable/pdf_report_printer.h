#pragma once
// The installation report as a PDF file without Qt, for the builds that have no Qt (lumtor.exe and
// the Win32 window): the same report the Qt printer lays out, its title, the session's facts, the
// terminals' table, the line's figures, the silence warning in red, the timeline drawn as shapes,
// the observations and the log's last lines, on numbered A4 pages, each heading on the page of
// the text under it. Its texts go out in the standard PDF fonts, in Windows-1252.
#include <string>

#include "core/diagnostics/installation_report.h"

namespace lumtor::portable {

// The PDF file of `report`, as bytes.
std::string pdfOfReport(const InstallationReport& report);

class PdfReportPrinter : public ReportPrinter {
 public:
  // Throws std::runtime_error with one sentence naming `path` (UTF-8) when it cannot be written.
  void print(const InstallationReport& report, const std::string& path) override;
};

}  // namespace lumtor::portable
