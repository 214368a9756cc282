// Draws the picture of the switcher shown by the program's picture window and saves it as a
// baseline JPEG (1672 x 1440, three colour components). Run by make_picture.sh.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

// Most positions below are absolute pixels chosen for this size. Only the background and the two
// title lines follow these constants, so a change here does not scale the drawing.
constexpr int kWidth = 1672;
constexpr int kHeight = 1440;

// Sizes are in pixels, not points, so the text keeps its proportion to the drawing whatever the
// screen resolution. If the font is not installed Qt substitutes another, and text widths change.
QFont font(int pixels, bool bold = true) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

void screwTerminal(QPainter& p, QRectF r, const QString& label) {
  p.setPen(QPen(QColor(20, 60, 20), 3));
  p.setBrush(QColor(40, 140, 60));
  p.drawRect(r);
  // The screw sits above the middle to leave room for the label. In a 115 x 150 terminal it is
  // raised by 22.5, its radius is 34.5 and it ends 87 below the top, while the label starts at
  // 102.
  QPointF c = r.center() + QPointF(0, -r.height() * 0.15);
  p.setBrush(QColor(200, 200, 205));
  p.setPen(QPen(QColor(90, 90, 95), 3));
  p.drawEllipse(c, r.width() * 0.3, r.width() * 0.3);
  p.drawLine(c + QPointF(-r.width() * 0.2, 0), c + QPointF(r.width() * 0.2, 0));
  p.setPen(Qt::white);
  p.setFont(font(30));
  p.drawText(QRectF(r.left(), r.bottom() - 48, r.width(), 44), Qt::AlignCenter, label);
}

void led(QPainter& p, QPointF c, QColor colour, const QString& label) {
  // The gradient reaches 26 pixels but the disc only 20, so the rim shows about 0.77 of the way
  // and never the darkest tone. The plain colour lies at 0.6, about 15.6 pixels from the centre.
  QRadialGradient glow(c, 26);
  glow.setColorAt(0, colour.lighter(170));
  glow.setColorAt(0.6, colour);
  glow.setColorAt(1, colour.darker(160));
  p.setPen(QPen(QColor(30, 30, 30), 3));
  p.setBrush(glow);
  p.drawEllipse(c, 20, 20);
  p.setPen(QColor(235, 235, 240));
  p.setFont(font(28));
  p.drawText(QRectF(c.x() - 80, c.y() + 30, 160, 40), Qt::AlignCenter, label);
}

}  // namespace

int main(int argc, char** argv) {
  // Fonts need a QGuiApplication, so it is created before anything is drawn. The exit code is 2
  // for wrong arguments, 1 when the picture cannot be written and 0 on success.
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s output.jpg\n", argv[0]);
    return 2;
  }
  // The format has no alpha channel, which leaves three colour components for the JPEG. A new
  // QImage has undefined pixels; the background fill below covers them all.
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  // Bench top.
  QLinearGradient bench(0, 0, 0, kHeight);
  bench.setColorAt(0, QColor(236, 238, 242));
  bench.setColorAt(1, QColor(196, 200, 208));
  p.fillRect(image.rect(), bench);

  // Shadow under the box.
  p.setPen(Qt::NoPen);
  // Black at 45 of 255 is about 18 percent. The shadow is shifted 30 pixels to the right, and its
  // first 10 pixels are hidden by the front face, which ends at 1020.
  p.setBrush(QColor(0, 0, 0, 45));
  p.drawRoundedRect(QRectF(330, 1010, 1080, 60), 30, 30);

  // The enclosure: top face, then front face.
  const QRectF front(300, 560, 1080, 460);
  // Top and side use the same offset, 110 right and 170 up, so they share the edge from (1380,
  // 560) to (1490, 390). A change of depth has to be made in both.
  QPolygonF top;
  top << QPointF(front.left(), front.top()) << QPointF(front.left() + 110, front.top() - 170)
      << QPointF(front.right() + 110, front.top() - 170) << QPointF(front.right(), front.top());
  QPolygonF side;
  side << QPointF(front.right(), front.top()) << QPointF(front.right() + 110, front.top() - 170)
       << QPointF(front.right() + 110, front.bottom() - 170) << QPointF(front.right(), front.bottom());
  p.setPen(QPen(QColor(20, 30, 50), 5));
  p.setBrush(QColor(78, 104, 150));
  p.drawPolygon(top);
  p.setBrush(QColor(40, 58, 92));
  p.drawPolygon(side);
  QLinearGradient face(front.topLeft(), front.bottomLeft());
  face.setColorAt(0, QColor(64, 90, 138));
  face.setColorAt(1, QColor(46, 66, 106));
  p.setBrush(face);
  // The front is painted after the top and side, so its outline covers the edges where they meet.
  p.drawRoundedRect(front, 18, 18);

  // Name plate.
  const QRectF plate(front.left() + 40, front.top() + 36, 640, 150);
  p.setPen(QPen(QColor(180, 185, 195), 3));
  p.setBrush(QColor(228, 230, 236));
  p.drawRoundedRect(plate, 10, 10);
  p.setPen(QColor(30, 45, 80));
  p.setFont(font(54));
  // The plate is 150 high. The title gets the band from 10 to 90 and the line below it the band
  // from 88 to 142, each centred within its own.
  p.drawText(plate.adjusted(0, 10, 0, -60), Qt::AlignCenter, QStringLiteral("COMUTADORA USB"));
  p.setFont(font(34, false));
  p.drawText(plate.adjusted(0, 88, 0, -8), Qt::AlignCenter, QStringLiteral("USB  \u2194  RS-485"));

  // Lights.
  led(p, QPointF(front.left() + 800, front.top() + 90), QColor(40, 200, 70), QStringLiteral("POWER"));
  led(p, QPointF(front.left() + 910, front.top() + 90), QColor(240, 170, 30), QStringLiteral("TX"));
  led(p, QPointF(front.left() + 1010, front.top() + 90), QColor(240, 170, 30), QStringLiteral("RX"));

  // USB port, on the left of the front.
  const QRectF usb(front.left() + 60, front.top() + 250, 130, 120);
  p.setPen(QPen(QColor(20, 20, 20), 4));
  p.setBrush(QColor(170, 175, 185));
  p.drawRect(usb);
  p.setBrush(QColor(30, 30, 30));
  // Socket and tongue are the port's rectangle shrunk on all sides: 130 x 120 becomes 94 x 84,
  // then 46 x 44. They must be painted from the outside in.
  p.drawRect(usb.adjusted(18, 18, -18, -18));
  p.setBrush(QColor(240, 240, 240));
  p.drawRect(usb.adjusted(42, 38, -42, -38));
  p.setPen(QColor(235, 235, 240));
  p.setFont(font(34));
  p.drawText(QRectF(usb.left() - 20, usb.bottom() + 8, usb.width() + 40, 44), Qt::AlignCenter, QStringLiteral("USB"));

  // RS-485 terminal block.
  const QStringList pins = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("GND"), QStringLiteral("+12V"),
                            QStringLiteral("0V")};
  // A step of 135 with a width of 115 leaves gaps of 20. The fifth terminal ends at 300 + 330 + 4
  // * 135 + 115 = 1285, inside the front's right edge at 1380.
  for (int i = 0; i < pins.size(); ++i) {
    screwTerminal(p, QRectF(front.left() + 330 + i * 135, front.top() + 240, 115, 150), pins[i]);
  }
  p.setPen(QColor(235, 235, 240));
  p.setFont(font(34));
  // The width covers two terminals and the gap between them, 250 pixels under A and B; the next
  // label spans the other three with 385. Both depend on the order of pins and on the step of 135.
  p.drawText(QRectF(front.left() + 330, front.top() + 398, 2 * 135 - 20, 44), Qt::AlignCenter,
             QStringLiteral("RS-485"));
  p.drawText(QRectF(front.left() + 330 + 2 * 135, front.top() + 398, 3 * 135 - 20, 44), Qt::AlignCenter,
             QStringLiteral("ALIMENTA\u00C7\u00C3O"));

  // Cable to the PC, with its plug.
  p.setPen(QPen(QColor(30, 30, 30), 22, Qt::SolidLine, Qt::RoundCap));
  // drawPath() also fills with the current brush, treating an open curve as closed. Without this
  // the cable would come out as a filled shape.
  p.setBrush(Qt::NoBrush);
  QPainterPath cable(QPointF(usb.center().x(), usb.center().y()));
  cable.cubicTo(QPointF(150, usb.center().y() + 40), QPointF(60, 1150), QPointF(220, 1250));
  p.drawPath(cable);
  p.setPen(QPen(QColor(20, 20, 20), 4));
  p.setBrush(QColor(60, 60, 65));
  // Painted after the cable to cover its end: the curve stops at (220, 1250), inside this body and
  // at its middle height.
  p.drawRoundedRect(QRectF(200, 1215, 150, 70), 10, 10);
  p.setBrush(QColor(190, 195, 200));
  p.drawRect(QRectF(350, 1225, 90, 50));
  p.setPen(QColor(40, 40, 50));
  p.setFont(font(36));
  p.drawText(QRectF(200, 1295, 240, 50), Qt::AlignCenter, QStringLiteral("PC"));

  // The terminal bus leaves through the bottom of the box, under the A and B terminals.
  const QColor wires[] = {QColor(220, 40, 40), QColor(40, 40, 220)};
  p.setBrush(Qt::NoBrush);
  for (int i = 0; i < 2; ++i) {
    p.setPen(QPen(wires[i], 12, Qt::SolidLine, Qt::RoundCap));
    // 57 is half a terminal's width, so the wires leave at 687 and 822, under the screws of A and
    // B. They start 4 pixels above the bottom edge so that no gap shows.
    double x = front.left() + 330 + i * 135 + 57;
    QPainterPath wire(QPointF(x, front.bottom() - 4));
    // Adding i * 30 to the control and end points keeps the two curves apart; they end at heights
    // 1180 and 1210.
    wire.cubicTo(QPointF(x, 1190 + i * 30), QPointF(1200, 1150 + i * 30), QPointF(1560, 1180 + i * 30));
    p.drawPath(wire);
  }
  p.setPen(QColor(40, 40, 50));
  p.setFont(font(36));
  p.drawText(QRectF(1080, 1260, 560, 50), Qt::AlignRight, QStringLiteral("TERMINAIS 00 A 10"));

  // Title of the sheet.
  p.setFont(font(56));
  p.setPen(QColor(40, 50, 70));
  p.drawText(QRectF(0, 70, kWidth, 80), Qt::AlignCenter, QStringLiteral("Comutadora USB"));
  p.setFont(font(32, false));
  p.drawText(QRectF(0, 150, kWidth, 50), Qt::AlignCenter,
             QStringLiteral("Conversor USB serial para a rede RS-485 dos terminais"));
  // The painter has to finish with the image before the writer reads it.
  p.end();

  // The format is given outright, so the file is a JPEG whatever its name ends with. The argument
  // is decoded with the system's local encoding.
  QImageWriter writer(QString::fromLocal8Bit(argv[1]), "jpeg");
  writer.setQuality(88);
  // Turning progressive scans off is what makes the file a baseline JPEG.
  writer.setProgressiveScanWrite(false);
  if (!writer.write(image)) {
    std::fprintf(stderr, "cannot write %s: %s\n", argv[1], qPrintable(writer.errorString()));
    return 1;
  }
  return 0;
}
