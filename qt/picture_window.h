#pragma once
// The picture window fmImagem: the switcher's picture stretched over the whole client area,
// following every resize without keeping its proportions.
#include <QDialog>
#include <QImage>
#include <QPixmap>

namespace lumtor::qt_ui {

// The stored picture of the switcher.
QImage switcherPicture();

class StretchedPicture : public QWidget {
 public:
  explicit StretchedPicture(QImage image, QWidget* parent = nullptr);
  const QImage& image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
  QPixmap scaled_;  // the image at the last painted size
};

class PictureWindow : public QDialog {
 public:
  static constexpr QSize kOuterSize{573, 498};
  explicit PictureWindow(QWidget* parent = nullptr);
};

}  // namespace lumtor::qt_ui
