#pragma once
// The "Diagnóstico" window as Qt widgets over its control models: the terminals' table, the
// line's figures, the timeline and the observations. It stays beside the main window; closing
// it hides it and tells the program, which then stops refreshing it.
#include <QWidget>

#include "qt/bindings.h"

namespace lumtor {
struct DiagnosticsForm;
class TimelineChart;
}

namespace lumtor::qt_ui {

// The timeline chart's model drawn with paintTimeline, again at each change.
class TimelineWidget : public QWidget {
 public:
  explicit TimelineWidget(TimelineChart& model, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TimelineChart& model_;
};

class DiagnosticsWindowWidget : public QWidget {
 public:
  static constexpr QSize kSize{760, 720};

  DiagnosticsWindowWidget(DiagnosticsForm& form, Dispatcher& dispatcher, QWidget* parent = nullptr);

  // Applies the model changes the widgets would show at the next frame.
  void showPendingChanges() { binder_.flush(); }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  DiagnosticsForm& form_;
  ViewBinder binder_;
};

}  // namespace lumtor::qt_ui
