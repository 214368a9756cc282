#pragma once
// A scroll bar that repaints only when what it shows changes. A memo that streams text changes its
// bar's range at every picture while the handle stays put (a long text keeps the handle at its
// smallest, at the bottom), and a scroll bar is the costliest widget of the window to paint.
#include <QRect>
#include <QScrollBar>
#include <QStyle>

namespace lumtor::qt_ui {

class SteadyScrollBar : public QScrollBar {
 public:
  // While one lives, the bar's changes are weighed together when it ends: a range change that
  // the value change after it takes back (the text grew, the view follows its end) paints nothing.
  class Batch {
   public:
    explicit Batch(SteadyScrollBar* bar);
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    ~Batch();

   private:
    SteadyScrollBar* bar_;
  };

  explicit SteadyScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

 protected:
  void sliderChange(SliderChange change) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // What a picture of the bar depends on among the slider's values.
  struct Look {
    QRect handle;
    QStyle::State state;
    bool noRange = false;
    bool atMinimum = false;
    bool atMaximum = false;
    bool operator==(const Look&) const = default;
  };
  Look look() const;
  void repaintIfChanged();

  Look painted_;
  int batches_ = 0;
  bool changedInBatch_ = false;
};

}  // namespace lumtor::qt_ui
