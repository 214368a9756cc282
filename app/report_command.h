#pragma once
// lumtor --report RECORD [OUT.pdf]: the installation report of a session record, written
// without a window (Qt draws offscreen).
#include <optional>
#include <string>

namespace lumtor {

// Returns the exit status: 0 when the report was written; 1, with one sentence on standard
// error and nothing written, when the record cannot be read or the report cannot be written.
int writeReportOfRecord(const std::string& recordPath, const std::optional<std::string>& reportPath, int argc, char** argv);

}  // namespace lumtor
