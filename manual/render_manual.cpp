// Renders the user manual from its Markdown source to PDF with Qt's own PDF writer, offline.
// Pictures named in the source are taken from the pictures folder and shrunk to the text width.
// A table of contents with page numbers goes before the first section, every heading starts the
// page of the text that follows it, and every page carries its number.
//
//   render_manual SOURCE.md PICTURES_FOLDER OUTPUT.pdf
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QTextTable>
#include <cstdio>

namespace {

constexpr double kMarginMm = 20;
// Room under the text for the page number, in layout pixels (96 per inch).
constexpr qreal kFooterHeight = 28;

struct Picture {
  int position;
  QTextImageFormat format;
};

// Every picture as wide as it was taken, but never wider than the text. Returns how many of
// them were not found.
int fitPictures(QTextDocument& document, const QDir& pictures, qreal textWidth) {
  QList<Picture> found;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      QTextImageFormat format = it.fragment().charFormat().toImageFormat();
      if (format.isValid()) found.append({it.fragment().position(), format});
    }
  }
  int missing = 0;
  for (Picture& picture : found) {
    QImage image(pictures.filePath(picture.format.name()));
    if (image.isNull()) {
      std::fprintf(stderr, "picture not found: %s\n", qPrintable(picture.format.name()));
      ++missing;
      continue;
    }
    document.addResource(QTextDocument::ImageResource, QUrl(picture.format.name()), image);
    qreal width = qMin<qreal>(image.width(), textWidth);
    picture.format.setWidth(width);
    picture.format.setHeight(width * image.height() / image.width());
    QTextCursor cursor(&document);
    cursor.setPosition(picture.position);
    cursor.setPosition(picture.position + 1, QTextCursor::KeepAnchor);
    cursor.setCharFormat(picture.format);
  }
  return missing;
}

// Lays the whole document out again. After a change Qt lays out only as far as it was asked
// and leaves the rest where it stood, so positions and the page count may be stale until then.
void layOutAgain(QTextDocument& document) {
  document.markContentsDirty(0, document.characterCount());
  document.pageCount();
}

// The page (from 0) on which a block's first line stands.
int pageOfFirstLine(const QTextDocument& document, const QTextBlock& block) {
  qreal top = document.documentLayout()->blockBoundingRect(block).top();
  if (block.layout() && block.layout()->lineCount() > 0) top += block.layout()->lineAt(0).y();
  return static_cast<int>(top / document.pageSize().height());
}

// A heading that ends a page while the text under it starts the next one moves to that page.
// Each move shifts what follows, so the document is laid out again before the next heading.
void keepHeadingsWithTheirText(QTextDocument& document) {
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block.blockFormat().headingLevel() == 0 || !block.next().isValid()) continue;
    layOutAgain(document);
    if (pageOfFirstLine(document, block) == pageOfFirstLine(document, block.next())) continue;
    QTextBlockFormat format = block.blockFormat();
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    QTextCursor(block).setBlockFormat(format);
  }
  layOutAgain(document);
}

struct Section {
  QTextBlock heading;
  QTextTableCell pageCell;
};

// "Conteúdo" and a table of the sections and subsections before the first section; the page
// numbers are filled in by numberContents once the whole document is laid out.
QList<Section> insertContents(QTextDocument& document) {
  QList<QTextBlock> headings;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block.blockFormat().headingLevel() >= 2) headings.append(block);
  }
  QList<Section> sections;
  if (headings.isEmpty() || !headings.first().previous().isValid()) return sections;
  // After the text before the first section, so that no heading's block is split.
  QTextCursor cursor(headings.first().previous());
  cursor.movePosition(QTextCursor::EndOfBlock);
  QTextBlockFormat titleFormat = headings.first().blockFormat();
  titleFormat.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
  cursor.insertBlock(titleFormat, headings.first().charFormat());
  cursor.insertText(QStringLiteral("Conteúdo"));
  cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());

  QTextTableFormat tableFormat;
  tableFormat.setBorderStyle(QTextFrameFormat::BorderStyle_None);
  tableFormat.setWidth(QTextLength(QTextLength::PercentageLength, 100));
  tableFormat.setColumnWidthConstraints(
      {QTextLength(QTextLength::PercentageLength, 90), QTextLength(QTextLength::PercentageLength, 10)});
  tableFormat.setCellPadding(1);
  QTextTable* table = cursor.insertTable(static_cast<int>(headings.size()), 2, tableFormat);
  QTextBlockFormat right;
  right.setAlignment(Qt::AlignRight);
  for (int row = 0; row < headings.size(); ++row) {
    const QString indent = headings[row].blockFormat().headingLevel() > 2 ? QStringLiteral("      ") : QString();
    table->cellAt(row, 0).firstCursorPosition().insertText(indent + headings[row].text());
    QTextCursor number = table->cellAt(row, 1).firstCursorPosition();
    number.setBlockFormat(right);
    number.insertText(QStringLiteral("00"));  // as wide as the number it stands for
    sections.append({headings[row], table->cellAt(row, 1)});
  }
  // The title page holds the contents; the first section starts the next page.
  QTextBlockFormat first = headings.first().blockFormat();
  first.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
  QTextCursor(headings.first()).setBlockFormat(first);
  return sections;
}

// The numbers are as wide as their stand-ins at most, so writing them moves nothing.
void numberContents(QTextDocument& document, const QList<Section>& sections) {
  QList<int> pages;
  for (const Section& section : sections) pages.append(pageOfFirstLine(document, section.heading) + 1);
  for (int index = 0; index < sections.size(); ++index) {
    QTextCursor cursor = sections[index].pageCell.firstCursorPosition();
    cursor.setPosition(sections[index].pageCell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    cursor.insertText(QString::number(pages[index]));
  }
  layOutAgain(document);
}

// Each page of the document with "página N de M" under it.
void printNumbered(QTextDocument& document, QPdfWriter& pdf) {
  const QSizeF page = document.pageSize();
  const int pages = document.pageCount();
  QPainter painter(&pdf);
  QFont footerFont = document.defaultFont();
  footerFont.setPointSizeF(8);
  for (int index = 0; index < pages; ++index) {
    if (index > 0) pdf.newPage();
    painter.save();
    painter.translate(0, -index * page.height());
    document.drawContents(&painter, QRectF(QPointF(0, index * page.height()), page));
    painter.restore();
    painter.setFont(footerFont);
    painter.drawText(QRectF(0, page.height(), page.width(), kFooterHeight), Qt::AlignHCenter | Qt::AlignBottom,
                     QStringLiteral("página %1 de %2").arg(index + 1).arg(pages));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SOURCE.md PICTURES_FOLDER OUTPUT.pdf\n", argv[0]);
    return 2;
  }
  QGuiApplication application(argc, argv);
  QFile source(QString::fromLocal8Bit(argv[1]));
  if (!source.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }

  QPdfWriter pdf(QString::fromLocal8Bit(argv[3]));
  pdf.setTitle(QStringLiteral("Lumtor - Manual do usuário"));
  pdf.setCreator(QStringLiteral("Lumtor"));
  pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
  pdf.setResolution(96);  // one picture pixel to one layout pixel: screenshots keep their size

  QTextDocument document;
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(10);
  document.setDefaultFont(font);
  document.setMarkdown(QString::fromUtf8(source.readAll()));
  QSizeF page = pdf.pageLayout().paintRectPixels(pdf.resolution()).size();
  page.rheight() -= kFooterHeight;
  document.setPageSize(page);
  int missing = fitPictures(document, QDir(QString::fromLocal8Bit(argv[2])), page.width());
  const QList<Section> sections = insertContents(document);
  keepHeadingsWithTheirText(document);
  numberContents(document, sections);
  printNumbered(document, pdf);
  return missing == 0 ? 0 : 1;
}
