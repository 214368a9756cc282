#pragma once
// The installation report printed to PDF by Qt's own writer: the facts, the terminals' table,
// the line's figures, the timeline picture, the observations and the log's last lines.
#include <QImage>

#include "core/diagnostics/installation_report.h"

class QTextDocument;

namespace lumtor::qt_ui {

class QtReportPrinter : public ReportPrinter {
 public:
  void print(const InstallationReport& report, const std::string& path) override;
};

// The report laid out for pages of `pageSize`.
void layOutReport(QTextDocument& document, const InstallationReport& report, QSizeF pageSize);
// The timeline as the report shows it, `width` pixels wide.
QImage timelinePicture(const Timeline& timeline, int width);

}  // namespace lumtor::qt_ui
