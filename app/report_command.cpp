#include "app/report_command.h"

#include <QGuiApplication>

#include "linux/user_name.h"
#include "portable/report_of_record.h"
#include "qt/report_printer.h"

namespace lumtor {

int writeReportOfRecord(const std::string& recordPath, const std::optional<std::string>& reportPath, int argc, char** argv) {
  const std::optional<InstallationReport> report =
      portable::reportOfRecord(recordPath, {linux_platform::hostName(), linux_platform::currentUserName()});
  if (!report) return 1;
  // Fonts and the PDF writer need Qt's GUI side, never a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  qt_ui::QtReportPrinter printer;
  return portable::writeReport(*report, recordPath, reportPath, printer);
}

}  // namespace lumtor
