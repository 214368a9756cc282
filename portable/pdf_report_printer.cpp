#include "portable/pdf_report_printer.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <system_error>

#include "core/text/bytes.h"
#include "portable/pdf_document.h"
#include "portable/pdf_timeline.h"
#include "portable/pdf_wrapping.h"

namespace lumtor::portable {
namespace {

constexpr double kMargin = 20 / 25.4 * 72;  // 20 mm, in points
constexpr double kFooter = 21;              // under the text, for the page's number
constexpr double kLeft = kMargin;
constexpr double kWidth = kA4Width - 2 * kMargin;
constexpr double kTop = kMargin;
constexpr double kBottom = kA4Height - kMargin - kFooter;
constexpr double kBodySize = 9;
constexpr double kTitleSize = 16;
constexpr double kHeadingSize = 12;
constexpr double kLogSize = 8;
constexpr double kFooterSize = 8;
constexpr double kPadding = 2.5;  // inside a table's cell
constexpr double kNameColumn = 0.45;  // of the width, for a figure's name
constexpr PdfColour kRed{0.85, 0, 0};

double lineHeight(double size) { return size * 1.3; }

// Something laid out whole on one page: a line of text, a table's row, the timeline.
struct Unit {
  double height = 0;
  std::function<void(PdfPage&, double top)> draw;
};

// Places units down the pages, starting a page where the next one does not fit.
class Flow {
 public:
  explicit Flow(PdfDocument& document) : document_(document) { document_.newPage(); }

  // `following`: the height of what must stand on the same page after it (a heading's text).
  void place(const Unit& unit, double following = 0) {
    if (!fits(unit.height + following)) newPage();
    unit.draw(document_.page(document_.pageCount() - 1), y_);
    y_ += unit.height;
  }
  // Whether `height` more fits on this page; a page with nothing on it takes anything.
  bool fits(double height) const { return y_ + height <= kBottom || y_ <= kTop; }
  void newPage() {
    document_.newPage();
    y_ = kTop;
  }
  void gap(double height) { y_ = std::min(y_ + height, kBottom); }

 private:
  PdfDocument& document_;
  double y_ = kTop;
};

// Lines of text at `x`, as one unit.
Unit textUnit(std::vector<std::string> lines, PdfFont font, double size, double x, PdfColour colour = {}) {
  const double height = lineHeight(size) * static_cast<double>(lines.size());
  return {height, [lines = std::move(lines), font, size, x, colour](PdfPage& page, double top) {
            for (std::size_t i = 0; i < lines.size(); ++i) {
              page.text(x, top + lineHeight(size) * static_cast<double>(i) + size, font, size, lines[i], colour);
            }
          }};
}

// Each line of a text as a unit of its own, so that a long text runs on over the pages.
std::vector<Unit> paragraphUnits(const std::string& utf8, PdfFont font, double size, PdfColour colour = {}) {
  std::vector<Unit> units;
  for (std::string& line : wrappedLines(utf8ToCp1252(utf8), font, size, kWidth)) {
    units.push_back(textUnit({std::move(line)}, font, size, kLeft, colour));
  }
  return units;
}

// A table's row: each cell's lines in its column, centred or from the left, framed or not.
Unit rowUnit(const std::vector<std::string>& cells, const std::vector<double>& widths, const std::vector<PdfFont>& fonts,
             bool centred, bool framed) {
  std::vector<std::vector<std::string>> lines;
  std::size_t most = 1;
  for (std::size_t c = 0; c < cells.size(); ++c) {
    lines.push_back(wrappedLines(utf8ToCp1252(cells[c]), fonts[c], kBodySize, widths[c] - 2 * kPadding));
    most = std::max(most, lines.back().size());
  }
  const double height = lineHeight(kBodySize) * static_cast<double>(most) + 2 * kPadding;
  return {height, [lines, widths, fonts, centred, framed, height](PdfPage& page, double top) {
            double x = kLeft;
            for (std::size_t c = 0; c < lines.size(); ++c) {
              for (std::size_t l = 0; l < lines[c].size(); ++l) {
                const double room = widths[c] - 2 * kPadding - textWidth(fonts[c], kBodySize, lines[c][l]);
                const double baseline = top + kPadding + lineHeight(kBodySize) * static_cast<double>(l) + kBodySize;
                page.text(x + kPadding + (centred ? room / 2 : 0), baseline, fonts[c], kBodySize, lines[c][l]);
              }
              if (framed) {
                page.line(x, top, x + widths[c], top, 0.5);
                page.line(x, top + height, x + widths[c], top + height, 0.5);
                page.line(x, top, x, top + height, 0.5);
                page.line(x + widths[c], top, x + widths[c], top + height, 0.5);
              }
              x += widths[c];
            }
          }};
}

std::vector<Unit> figureUnits(const std::vector<Figure>& figures) {
  std::vector<Unit> units;
  const std::vector<double> widths = {kWidth * kNameColumn, kWidth * (1 - kNameColumn)};
  for (const Figure& figure : figures) {
    units.push_back(rowUnit({figure.name, figure.value}, widths, {PdfFont::Bold, PdfFont::Regular}, false, false));
  }
  return units;
}

// A heading, kept on the page of the first unit under it.
void section(Flow& flow, const std::string& heading, const std::vector<Unit>& body) {
  flow.gap(lineHeight(kHeadingSize) / 2);
  const Unit title = textUnit({utf8ToCp1252(heading)}, PdfFont::Bold, kHeadingSize, kLeft);
  flow.place(title, body.empty() ? 0 : body.front().height);
  for (const Unit& unit : body) flow.place(unit);
}

// Each column as wide as its widest text, the room left shared out alike; a table too wide for the
// page is narrowed in proportion and its texts wrap.
std::vector<double> columnWidths(const InstallationReport& report) {
  const std::size_t columns = std::max<std::size_t>(report.columns.size(), 1);
  std::vector<double> widths(columns, 2 * kPadding);
  auto widen = [&](const std::vector<std::string>& cells, PdfFont font) {
    for (std::size_t c = 0; c < cells.size() && c < columns; ++c) {
      widths[c] = std::max(widths[c], textWidth(font, kBodySize, utf8ToCp1252(cells[c])) + 2 * kPadding);
    }
  };
  widen(report.columns, PdfFont::Bold);
  for (const std::vector<std::string>& row : report.terminals) widen(row, PdfFont::Regular);
  double total = 0;
  for (double width : widths) total += width;
  for (double& width : widths) {
    width = total <= kWidth ? width + (kWidth - total) / static_cast<double>(columns) : width * kWidth / total;
  }
  return widths;
}

// The terminals' table, its header again at the top of each page it runs on to.
void terminalsSection(Flow& flow, const InstallationReport& report) {
  const std::vector<double> widths = columnWidths(report);
  const std::size_t columns = widths.size();
  const Unit header = rowUnit(report.columns, widths, std::vector<PdfFont>(columns, PdfFont::Bold), true, true);
  std::vector<Unit> rows;
  for (const std::vector<std::string>& row : report.terminals) {
    rows.push_back(rowUnit(row, widths, std::vector<PdfFont>(columns, PdfFont::Regular), true, true));
  }
  flow.gap(lineHeight(kHeadingSize) / 2);
  flow.place(textUnit({utf8ToCp1252("Terminais")}, PdfFont::Bold, kHeadingSize, kLeft),
             header.height + (rows.empty() ? 0 : rows.front().height));
  flow.place(header, rows.empty() ? 0 : rows.front().height);
  for (const Unit& row : rows) {
    if (!flow.fits(row.height)) {
      flow.newPage();
      flow.place(header);
    }
    flow.place(row);
  }
}

void layOut(PdfDocument& document, const InstallationReport& report) {
  Flow flow(document);
  flow.place(textUnit(wrappedLines(utf8ToCp1252(report.title), PdfFont::Bold, kTitleSize, kWidth), PdfFont::Bold,
                      kTitleSize, kLeft));
  flow.gap(lineHeight(kBodySize));
  for (const Unit& unit : figureUnits(report.facts)) flow.place(unit);
  terminalsSection(flow, report);
  section(flow, "Linha", figureUnits(report.line));
  if (!report.silence.empty()) {
    flow.gap(lineHeight(kBodySize) / 2);
    for (const Unit& unit : paragraphUnits(report.silence, PdfFont::Bold, kBodySize, kRed)) flow.place(unit);
  }
  const Timeline& timeline = report.timeline;
  section(flow, "Linha do tempo",
          {{timelineHeight(timeline), [&timeline](PdfPage& page, double top) { drawTimeline(page, kLeft, top, kWidth, timeline); }}});
  section(flow, "Observações", paragraphUnits(report.observations.empty() ? "Nenhuma." : report.observations,
                                               PdfFont::Regular, kBodySize));
  std::vector<Unit> log;
  for (const std::string& line : report.logLines) {
    for (Unit& unit : paragraphUnits(line, PdfFont::Mono, kLogSize)) log.push_back(std::move(unit));
  }
  section(flow, "Últimas linhas do log", log);
}

}  // namespace

std::string pdfOfReport(const InstallationReport& report) {
  PdfDocument document;
  layOut(document, report);
  const std::size_t pages = document.pageCount();
  for (std::size_t index = 0; index < pages; ++index) {
    const std::string number = utf8ToCp1252("página " + std::to_string(index + 1) + " de " + std::to_string(pages));
    const double x = kLeft + (kWidth - textWidth(PdfFont::Regular, kFooterSize, number)) / 2;
    document.page(index).text(x, kA4Height - kMargin - 4, PdfFont::Regular, kFooterSize, number);
  }
  return document.file(utf8ToCp1252(report.title));
}

void PdfReportPrinter::print(const InstallationReport& report, const std::string& path) {
  const std::string file = pdfOfReport(report);
  // The path is UTF-8: on Windows it is opened by its wide name, so that accents survive.
  const std::filesystem::path where(std::u8string(path.begin(), path.end()));
  std::ofstream out(where, std::ios::binary | std::ios::trunc);
  auto failed = [&path](int error) {
    return std::runtime_error("Não foi possível gravar o relatório em " + path + ": " +
                              std::generic_category().message(error) + ".");
  };
  if (!out) throw failed(errno != 0 ? errno : EIO);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  out.close();
  if (!out) throw failed(errno != 0 ? errno : EIO);
}

}  // namespace lumtor::portable
