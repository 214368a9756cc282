#include "qt/paged_pdf.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace lumtor::qt_ui {
namespace {

constexpr double kMarginMm = 20;
// Room under the text for the page number, in layout pixels (96 per inch).
constexpr qreal kFooterHeight = 28;

}  // namespace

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

void setUpPages(QPdfWriter& pdf, const QString& title) {
  pdf.setTitle(title);
  pdf.setCreator(QStringLiteral("Lumtor"));
  pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
  pdf.setResolution(96);  // one picture pixel to one layout pixel: screenshots keep their size
}

QSizeF textAreaOf(const QPdfWriter& pdf) {
  QSizeF page = pdf.pageLayout().paintRectPixels(pdf.resolution()).size();
  page.rheight() -= kFooterHeight;
  return page;
}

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

}  // namespace lumtor::qt_ui
