// Writes the program's icon for the desktop's menus as an SVG file: the window icon's own drawing.
//
//   make_icon OUTPUT.svg
#include <QGuiApplication>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>

#include "qt/pictures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.svg\n", argv[0]);
    return 2;
  }
  QGuiApplication application(argc, argv);
  using namespace lumtor::qt_ui;
  QSvgGenerator svg;
  svg.setFileName(QString::fromLocal8Bit(argv[1]));
  svg.setSize(QSize(kPictureSize, kPictureSize));
  svg.setViewBox(QRect(0, 0, kPictureSize, kPictureSize));
  svg.setTitle(QStringLiteral("Lumtor"));
  QPainter painter;
  if (!painter.begin(&svg)) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  painter.setRenderHint(QPainter::Antialiasing);
  drawPicture(painter, Picture::SwitcherPhoto);
  return painter.end() ? 0 : 1;
}
