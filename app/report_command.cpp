#include "app/report_command.h"

#include <QGuiApplication>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "core/diagnostics/recorded_session.h"
#include "core/record/record_format.h"
#include "linux/record_file.h"
#include "linux/user_name.h"
#include "qt/report_printer.h"

namespace lumtor {
namespace {

// "2026-12-14_11-42-07.123_COM7.log.gz" gives "2026-12-14_11-42-07.123_COM7.pdf".
std::string reportNameOf(const std::string& recordPath) {
  std::string name = std::filesystem::path(recordPath).filename().string();
  for (std::string_view ending : {".gz", ".log"}) {
    if (name.ends_with(ending)) name.erase(name.size() - ending.size());
  }
  return name + ".pdf";
}

int fail(const std::string& sentence) {
  std::fprintf(stderr, "lumtor: %s\n", sentence.c_str());
  return 1;
}

}  // namespace

int writeReportOfRecord(const std::string& recordPath, const std::optional<std::string>& reportPath, int argc, char** argv) {
  std::string content;
  try {
    content = linux_platform::readRecordFile(recordPath, "no report is written");
  } catch (const std::exception& error) {
    return fail(error.what());
  }
  const record::Reading reading = record::readRecord(content);
  if (reading.failedLine != 0) {
    return fail(record::refusalOf(recordPath, reading, "no report is written") + ".");
  }
  const std::string out = reportPath.value_or(reportNameOf(recordPath));

  const RecordedSession session(reading.events);
  SessionFacts facts = session.facts();
  facts.computer = linux_platform::hostName();
  facts.user = linux_platform::currentUserName();
  facts.source = recordPath;
  const InstallationReport report = makeReport(facts, session.statistics(), session.end(), {}, session.logLines());

  // Fonts and the PDF writer need Qt's GUI side, never a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  try {
    qt_ui::QtReportPrinter().print(report, out);
  } catch (const std::exception& error) {
    std::filesystem::remove(out);
    return fail(error.what());
  }
  std::printf("%s\n", out.c_str());
  return 0;
}

}  // namespace lumtor
