/*
 * Turns a session record into an installation report in two steps, run in order. reportOfRecord
 * reads the file, parses it into events and lets a RecordedSession derive the facts, statistics,
 * end and log lines; writeReport then hands the result to the printer. Either step, on failure,
 * leaves one sentence on standard error.
 */
#include "portable/report_of_record.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "core/diagnostics/recorded_session.h"
#include "core/record/record_format.h"
#include "portable/record_file.h"

namespace lumtor::portable {
namespace {

// "2026-12-14_11-42-07.123_COM7.log.gz" gives "2026-12-14_11-42-07.123_COM7.pdf".
std::string reportNameOf(const std::string& recordPath) {
  std::string name = std::filesystem::path(recordPath).filename().string();
  // The order matters: ".gz" has to go first, or "a.log.gz" would end as "a.log". A name with
  // neither ending is kept whole.
  for (std::string_view ending : {".gz", ".log"}) {
    if (name.ends_with(ending)) name.erase(name.size() - ending.size());
  }
  return name + ".pdf";
}

// Returns 1 so that writeReport can pass it on as the exit status; reportOfRecord ignores it.
int fail(const std::string& sentence) {
  std::fprintf(stderr, "lumtor: %s\n", sentence.c_str());
  return 1;
}

}  // namespace

std::optional<InstallationReport> reportOfRecord(const std::string& recordPath, const ReportMaker& maker) {
  std::string content;
  try {
    content = readRecordFile(recordPath, "no report is written");
  } catch (const std::exception& error) {
    fail(error.what());
    return std::nullopt;
  }
  const record::Reading reading = record::readRecord(content);
  // Zero means that no line failed, so a partly readable record gives no report at all.
  if (reading.failedLine != 0) {
    fail(record::refusalOf(recordPath, reading, "no report is written") + ".");
    return std::nullopt;
  }
  const RecordedSession session(reading.events);
  SessionFacts facts = session.facts();
  facts.computer = maker.computer;
  facts.user = maker.user;
  facts.source = recordPath;
  return makeReport(facts, session.statistics(), session.end(), {}, session.logLines());
}

int writeReport(const InstallationReport& report, const std::string& recordPath,
                const std::optional<std::string>& reportPath, ReportPrinter& printer) {
  const std::string out = reportPath.value_or(reportNameOf(recordPath));
  try {
    printer.print(report, out);
  } catch (const std::exception& error) {
    std::error_code ignored;  // nothing was written, or what was is no report
    std::filesystem::remove(std::filesystem::path(std::u8string(out.begin(), out.end())), ignored);
    return fail(error.what());
  }
  // Standard output carries nothing but the path, as failures go to standard error.
  std::printf("%s\n", out.c_str());
  return 0;
}

}  // namespace lumtor::portable
