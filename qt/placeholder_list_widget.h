#pragma once
// A list widget that draws one line of text in its free space, below the last item (or in the
// middle of an empty list), without adding an item.
#include <QListWidget>
#include <QString>

namespace lumtor::qt_ui {

class PlaceholderListWidget : public QListWidget {
 public:
  using QListWidget::QListWidget;
  const QString& placeholderText() const { return placeholderText_; }
  void setPlaceholderText(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString placeholderText_;
};

}  // namespace lumtor::qt_ui
