#pragma once
// lumtor --report RECORD [OUT.pdf]: the installation report of a session record, without a
// window, written by the printer each system has.
#include <optional>
#include <string>

#include "core/diagnostics/installation_report.h"

namespace lumtor::portable {

// Who and where the report says it was made.
struct ReportMaker {
  std::string computer;
  std::string user;
};

// The report of the session record at `recordPath`; nothing, after one sentence on standard
// error, when the record cannot be read.
std::optional<InstallationReport> reportOfRecord(const std::string& recordPath, const ReportMaker& maker);

// Writes `report` with `printer` to `reportPath`, else beside the working folder under the
// record's name, and prints where. Returns the exit status: 0 when it was written; 1, with one
// sentence on standard error and nothing left, when it cannot be.
int writeReport(const InstallationReport& report, const std::string& recordPath,
                const std::optional<std::string>& reportPath, ReportPrinter& printer);

}  // namespace lumtor::portable
