/*
 * Draws small toolbar-style icons in code, with fixed coordinates that reach to about 31 in both
 * directions. Building an icon starts with a transparent pixmap, passes a painter on it to the
 * drawing switch, and wraps the result. Shapes are laid down back to front, so the order of the
 * calls within a case decides what covers what. Nothing scales the coordinates, so kPictureSize
 * has to leave room for them.
 */
#include "qt/pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace lumtor::qt_ui {

namespace {

// The outline cuts 7 off the top right corner, and two lines drawn inward from the cut turn it
// into a folded corner.
void sheet(QPainter& p, QRectF r, QColor fill) {
  QPainterPath path;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.right() - 7, r.top());
  path.lineTo(r.right(), r.top() + 7);
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.setPen(QPen(QColor(70, 70, 70), 1.5));
  p.setBrush(fill);
  p.drawPath(path);
  p.drawLine(QPointF(r.right() - 7, r.top()), QPointF(r.right() - 7, r.top() + 7));
  p.drawLine(QPointF(r.right() - 7, r.top() + 7), QPointF(r.right(), r.top() + 7));
  p.setPen(QPen(QColor(90, 110, 160), 1.5));
  // Text lines start below the fold and stop short of the bottom edge. A sheet from y 2 to 30 gets
  // them at 13, 17, 21 and 25; one 14 high or less gets none.
  for (qreal y = r.top() + 11; y < r.bottom() - 3; y += 4) p.drawLine(QPointF(r.left() + 4, y), QPointF(r.right() - 4, y));
}

// Ten points, 36 degrees apart, alternate between the outer radius and 0.45 of it. The first angle
// is -90 degrees, which points up because y grows downwards: with centre (23, 22) and outer 8 the
// top tip is at (23, 14).
void star(QPainter& p, QPointF centre, qreal outer, QColor colour) {
  QPolygonF points;
  for (int i = 0; i < 10; ++i) {
    qreal radius = i % 2 ? outer * 0.45 : outer;
    qreal angle = -M_PI / 2 + i * M_PI / 5;
    points << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
  }
  p.setPen(QPen(colour.darker(150), 1));
  p.setBrush(colour);
  p.drawPolygon(points);
}

}  // namespace

// Leaves its last pen and brush, and for Help the font, set on the painter; a caller that goes on
// drawing must save and restore them. A value without a case draws nothing.
void drawPicture(QPainter& p, Picture which) {
  switch (which) {
    case Picture::Explore: {
      p.setPen(QPen(QColor(150, 110, 20), 1.5));
      p.setBrush(QColor(240, 200, 80));
      QPainterPath back;
      back.moveTo(3, 8);
      back.lineTo(12, 8);
      back.lineTo(15, 11);
      back.lineTo(29, 11);
      back.lineTo(29, 27);
      back.lineTo(3, 27);
      back.closeSubpath();
      p.drawPath(back);
      p.setBrush(QColor(255, 222, 120));
      QPolygonF front;
      front << QPointF(3, 27) << QPointF(7, 15) << QPointF(31, 15) << QPointF(29, 27);
      p.drawPolygon(front);
      break;
    }
    case Picture::DeviceManager: {
      p.setPen(QPen(QColor(60, 60, 60), 1.5));
      p.setBrush(QColor(200, 210, 225));
      p.drawRoundedRect(QRectF(3, 4, 22, 16), 2, 2);
      p.setBrush(QColor(60, 120, 190));
      p.drawRect(QRectF(6, 7, 16, 10));
      p.setBrush(QColor(170, 170, 170));
      p.drawRect(QRectF(10, 20, 8, 3));
      p.drawRect(QRectF(6, 23, 16, 3));
      // a plug hanging off the computer: the serial device
      p.setPen(QPen(QColor(40, 40, 40), 1.5));
      p.drawLine(QPointF(25, 12), QPointF(28, 12));
      p.drawLine(QPointF(28, 12), QPointF(28, 20));
      p.setBrush(QColor(80, 160, 80));
      p.drawRect(QRectF(24.5, 20, 7, 9));
      break;
    }
    case Picture::NetworkFile:
      sheet(p, QRectF(6, 2, 20, 28), Qt::white);
      break;
    case Picture::GenerateFile:
      sheet(p, QRectF(4, 2, 20, 28), Qt::white);
      // Drawn after the sheet, so it covers the sheet's right edge at x 24 and reaches out to 31.
      star(p, QPointF(23, 22), 8, QColor(250, 190, 30));
      break;
    case Picture::Settings: {
      QPointF c(16, 16);
      QPainterPath gear;
      for (int i = 0; i < 8; ++i) {
        qreal a = i * M_PI / 4;
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotateRadians(a);
        // The rotation applies to the tooth before the translation, so it turns about the gear's
        // centre. Tooth 0 spans x 13 to 19 and y 2 to 8.
        gear.addPolygon(t.map(QPolygonF(QRectF(-3, -14, 6, 6))));
      }
      gear.addEllipse(c, 10, 10);
      // Teeth begin at distance 8 from the centre and the disc reaches 10, so they overlap;
      // merging them keeps the inner edges from being stroked.
      gear = gear.simplified();
      QPainterPath hole;
      hole.addEllipse(c, 4, 4);
      p.setPen(QPen(QColor(60, 60, 70), 1.5));
      p.setBrush(QColor(150, 155, 170));
      p.drawPath(gear.subtracted(hole));
      break;
    }
    case Picture::Help: {
      p.setPen(QPen(QColor(20, 60, 140), 1.5));
      p.setBrush(QColor(50, 110, 210));
      p.drawEllipse(QPointF(16, 16), 13, 13);
      QFont font;
      font.setBold(true);
      // Pixels rather than points, so the mark keeps its proportion to the disc whatever the
      // screen's resolution.
      font.setPixelSize(20);
      p.setFont(font);
      p.setPen(Qt::white);
      p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, QStringLiteral("?"));
      break;
    }
    case Picture::SwitcherPhoto: {
      p.setPen(QPen(QColor(40, 40, 40), 1.5));
      p.setBrush(QColor(60, 90, 140));
      p.drawRoundedRect(QRectF(2, 8, 28, 17), 3, 3);
      p.setBrush(QColor(30, 30, 30));
      // Squares start at x 5, 11, 17 and 23, with gaps of 2, and the last ends at 27, inside the
      // body's right edge at 30.
      for (int i = 0; i < 4; ++i) p.drawRect(QRectF(5 + i * 6, 18, 4, 4));
      p.setBrush(QColor(90, 220, 90));
      p.drawEllipse(QPointF(7, 12), 1.6, 1.6);
      p.setBrush(QColor(240, 170, 40));
      p.drawEllipse(QPointF(12, 12), 1.6, 1.6);
      p.setBrush(QColor(200, 200, 200));
      p.drawRect(QRectF(22, 10.5, 6, 3.5));
      break;
    }
    case Picture::ClearMemo: {
      p.setPen(QPen(QColor(60, 60, 60), 1.5));
      QPolygonF body;
      body << QPointF(5, 20) << QPointF(17, 6) << QPointF(28, 15) << QPointF(16, 29);
      p.setBrush(QColor(235, 110, 120));
      p.drawPolygon(body);
      QPolygonF tip;
      // Shares two corners with the body and takes the midpoints of its long sides, (11, 13) and
      // (22, 22), so it covers exactly the lower left half.
      tip << QPointF(5, 20) << QPointF(11, 13) << QPointF(22, 22) << QPointF(16, 29);
      p.setBrush(QColor(230, 230, 235));
      p.drawPolygon(tip);
      break;
    }
    case Picture::ClearComList: {
      p.setPen(QPen(QColor(70, 70, 70), 1.5));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(3, 3, 22, 26));
      p.setPen(QPen(QColor(40, 40, 40), 2));
      for (int i = 0; i < 4; ++i) p.drawLine(QPointF(7, 9 + i * 5), QPointF(21, 9 + i * 5));
      p.setPen(QPen(QColor(210, 30, 30), 3.5, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(17, 17), QPointF(29, 29));
      p.drawLine(QPointF(29, 17), QPointF(17, 29));
      break;
    }
  }
}

QIcon picture(Picture which) {
  QPixmap pixmap(kPictureSize, kPictureSize);
  // A new pixmap's contents are undefined, so it is cleared before anything is drawn.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  drawPicture(painter, which);
  // Painting must finish before the pixmap is handed to the icon.
  painter.end();
  return QIcon(pixmap);
}

}  // namespace lumtor::qt_ui
