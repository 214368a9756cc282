/*
 * Turns an installation report into HTML, lays it out in a text document and writes the pages to a
 * PDF file. Printing tries the file first, then sets up the pages, lays the report out for their
 * text area and prints it. A file that cannot be written reaches the caller as a
 * std::runtime_error. The layout needs only a document and a page size, so it also works without a
 * PDF.
 */
#include "qt/report_printer.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>
#include <stdexcept>

#include "qt/paged_pdf.h"
#include "qt/timeline_painter.h"

namespace lumtor::qt_ui {
namespace {

// Just a key: the document's resource and the image tag must use the same one, or the picture is
// not found.
const QString kTimelineResource = QStringLiteral("linha-do-tempo.png");
constexpr int kPictureScale = 2;  // drawn at twice its size, so that print stays sharp

// Report text must pass through here before it joins the HTML, or an ampersand or angle bracket in
// it would be read as markup.
QString escaped(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); }

QString figuresTable(const std::vector<Figure>& figures) {
  QString html = QStringLiteral("<table cellspacing='0' cellpadding='3' width='100%'>");
  for (const Figure& figure : figures) {
    // Both values go in with one call, so a "%2" inside a name stays text; chained calls would
    // replace it with the value.
    html += QStringLiteral("<tr><td width='45%'><b>%1</b></td><td>%2</td></tr>").arg(escaped(figure.name), escaped(figure.value));
  }
  return html + QStringLiteral("</table>");
}

QString terminalsTable(const InstallationReport& report) {
  QString html = QStringLiteral("<table border='1' cellspacing='0' cellpadding='3' width='100%'><tr>");
  for (const std::string& column : report.columns) html += QStringLiteral("<th>%1</th>").arg(escaped(column));
  html += QStringLiteral("</tr>");
  for (const auto& row : report.terminals) {
    html += QStringLiteral("<tr>");
    for (const std::string& cell : row) html += QStringLiteral("<td align='center'>%1</td>").arg(escaped(cell));
    html += QStringLiteral("</tr>");
  }
  return html + QStringLiteral("</table>");
}

QString linesOf(const std::vector<std::string>& lines) {
  QString html;
  for (const std::string& line : lines) html += escaped(line) + QStringLiteral("<br>");
  return html;
}

}  // namespace

QImage timelinePicture(const Timeline& timeline, int width) {
  // Eighteen pixels a row plus 24 above and 24 below: five rows give 24 + 90 + 24 = 138, stored as
  // 276 real pixels.
  const int height = 24 + 18 * static_cast<int>(timeline.rows.size()) + 24;
  QImage image(width * kPictureScale, height * kPictureScale, QImage::Format_RGB32);
  // Lets the painter below work in unscaled units while it fills the larger image.
  image.setDevicePixelRatio(kPictureScale);
  image.fill(Qt::white);
  QPainter painter(&image);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  painter.setFont(font);
  paintTimeline(painter, QRectF(0, 0, width, height), timeline);
  return image;
}

void layOutReport(QTextDocument& document, const InstallationReport& report, QSizeF pageSize) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(9);
  document.setDefaultFont(font);
  document.setPageSize(pageSize);
  // A page 642 wide gives a picture 638 wide, held in 1276 pixels.
  const QImage timeline = timelinePicture(report.timeline, static_cast<int>(pageSize.width()) - 4);
  document.addResource(QTextDocument::ImageResource, QUrl(kTimelineResource), timeline);

  QString html = QStringLiteral("<h1>%1</h1>").arg(escaped(report.title));
  html += figuresTable(report.facts);
  html += QStringLiteral("<h2>Terminais</h2>") + terminalsTable(report);
  html += QStringLiteral("<h2>Linha</h2>") + figuresTable(report.line);
  if (!report.silence.empty()) html += QStringLiteral("<p><font color='red'><b>%1</b></font></p>").arg(escaped(report.silence));
  // The image reports its real pixels, so the scale is divided out again: 1276 pixels are shown
  // 638 wide.
  html += QStringLiteral("<h2>Linha do tempo</h2><p><img src='%1' width='%2' height='%3'></p>")
              .arg(kTimelineResource)
              .arg(timeline.width() / kPictureScale)
              .arg(timeline.height() / kPictureScale);
  // Line ends become break tags only after escaping; the other way round the tags themselves would
  // be escaped and printed as text.
  html += QStringLiteral("<h2>Observações</h2><p>%1</p>")
              .arg(report.observations.empty() ? QStringLiteral("Nenhuma.")
                                               : escaped(report.observations).replace(QLatin1String("\r\n"), QLatin1String("<br>")));
  html += QStringLiteral("<h2>Últimas linhas do log</h2><p style='font-family: DejaVu Sans Mono'>%1</p>").arg(linesOf(report.logLines));
  document.setHtml(html);
}

void QtReportPrinter::print(const InstallationReport& report, const std::string& path) {
  const QString file = QFile::decodeName(QByteArray::fromStdString(path));
  // The writer does not say when it cannot write, so the file is tried first.
  QFile probe(file);
  // Opening for writing also empties a report already there, so from here on the file has zero
  // bytes until the writer fills it.
  if (!probe.open(QIODevice::WriteOnly)) {
    throw std::runtime_error("Não foi possível gravar o relatório em " + path + ": " +
                             probe.errorString().toStdString() + ".");
  }
  probe.close();
  {
    // The writer lives only in this block, so it is gone before the file's size is read.
    QPdfWriter pdf(file);
    setUpPages(pdf, QString::fromStdString(report.title));
    QTextDocument document;
    layOutReport(document, report, textAreaOf(pdf));
    keepHeadingsWithTheirText(document);
    printNumbered(document, pdf);
  }
  // The probe left the file empty, so a size of zero means that nothing was written.
  if (QFileInfo(file).size() == 0) throw std::runtime_error("Não foi possível gravar o relatório em " + path + ".");
}

}  // namespace lumtor::qt_ui
