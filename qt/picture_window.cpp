/*
 * Loads a JPEG from the compiled-in resources and gives it to a widget that fills a dialog,
 * scaling the image again only when a paint finds the widget at a new size.
 */
#include "qt/picture_window.h"

#include <QPainter>
#include <QVBoxLayout>

#include "qt/window_geometry.h"

// Resources of a static library must be registered by hand.
static void registerPictureResources() { Q_INIT_RESOURCE(lumtor); }

namespace lumtor::qt_ui {

QImage switcherPicture() {
  // The static initialiser runs on the first call only, so the resources are registered once and
  // before the path below is opened.
  static const bool registered = (registerPictureResources(), true);
  (void)registered;
  return QImage(QStringLiteral(":/lumtor/comutadora.jpg"));
}

StretchedPicture::StretchedPicture(QImage image, QWidget* parent) : QWidget(parent), image_(std::move(image)) {
  setObjectName(QStringLiteral("Image1"));
  setAccessibleName(QStringLiteral("Comutadora USB"));
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  // Tests image_ because the parameter has been moved from. A real image covers every pixel, so Qt
  // may skip the background; a null one paints nothing and needs it.
  setAttribute(Qt::WA_OpaquePaintEvent, !image_.isNull());
}

void StretchedPicture::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  if (scaled_.size() != size()) {
    scaled_ = QPixmap::fromImage(image_.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, scaled_);
}

PictureWindow::PictureWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("fmImagem"));
  setWindowTitle(QStringLiteral("Comutadora USB"));
  setAccessibleName(QStringLiteral("Comutadora USB"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new StretchedPicture(switcherPicture(), this));
  resize(clientSizeFor(kOuterSize));
}

}  // namespace lumtor::qt_ui
