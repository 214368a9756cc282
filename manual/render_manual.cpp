// Renders the user manual from its Markdown source to PDF with Qt's own PDF writer, offline.
// Pictures named in the source are taken from the pictures folder and shrunk to the text width.
//
//   render_manual SOURCE.md PICTURES_FOLDER OUTPUT.pdf
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <cstdio>

namespace {

constexpr double kMarginMm = 20;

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
  const QSizeF page = pdf.pageLayout().paintRectPixels(pdf.resolution()).size();
  document.setPageSize(page);
  int missing = fitPictures(document, QDir(QString::fromLocal8Bit(argv[2])), page.width());
  document.print(&pdf);
  return missing == 0 ? 0 : 1;
}
