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
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextTable>
#include <cstdio>

#include "qt/paged_pdf.h"

namespace {

using lumtor::qt_ui::layOutAgain;
using lumtor::qt_ui::pageOfFirstLine;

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
  lumtor::qt_ui::setUpPages(pdf, QStringLiteral("Lumtor - Manual do usuário"));

  QTextDocument document;
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(10);
  document.setDefaultFont(font);
  document.setMarkdown(QString::fromUtf8(source.readAll()));
  const QSizeF page = lumtor::qt_ui::textAreaOf(pdf);
  document.setPageSize(page);
  int missing = fitPictures(document, QDir(QString::fromLocal8Bit(argv[2])), page.width());
  const QList<Section> sections = insertContents(document);
  lumtor::qt_ui::keepHeadingsWithTheirText(document);
  numberContents(document, sections);
  lumtor::qt_ui::printNumbered(document, pdf);
  return missing == 0 ? 0 : 1;
}
