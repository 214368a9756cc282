#pragma once
// Documents printed to PDF by Qt's own writer, the same for the manual and the installation
// report: A4 with margins of 20 mm, one layout pixel to one picture pixel, and "página N de M"
// under every page.
#include <QSizeF>
#include <QString>

class QPdfWriter;
class QTextBlock;
class QTextDocument;

namespace lumtor::qt_ui {

void setUpPages(QPdfWriter& pdf, const QString& title);
// The room for the text on one page, above the page number.
QSizeF textAreaOf(const QPdfWriter& pdf);
// Lays the whole document out again. After a change Qt lays out only as far as it was asked
// and leaves the rest where it stood, so positions and the page count may be stale until then.
void layOutAgain(QTextDocument& document);
// The page (from 0) on which a block's first line stands.
int pageOfFirstLine(const QTextDocument& document, const QTextBlock& block);
// A heading that ends a page while the text under it starts the next one moves to that page.
void keepHeadingsWithTheirText(QTextDocument& document);
// Each page of the document with its number under it.
void printNumbered(QTextDocument& document, QPdfWriter& pdf);

}  // namespace lumtor::qt_ui
