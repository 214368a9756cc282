#pragma once
// Ties Qt widgets to the control models: a widget shows its model and follows each change; what
// the user does goes back to the model through the dispatcher. Updates made here are done with
// the widget's signals blocked, so a change made by the program never reaches a change handler.
#include <QString>

#include "core/events/dispatcher.h"
#include "core/ui/controls.h"
#include "qt/frame_updates.h"

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableWidget;
class QWidget;

namespace lumtor::qt_ui {

class MemoWidget;
class PlaceholderListWidget;

// Model texts are Windows-1252; widgets speak Unicode.
QString fromCp1252(const Bytes& bytes);
Bytes toCp1252(const QString& text);
// What typing into a one-line field makes of `text`: the characters a key can type there, one
// Windows-1252 byte each ('?' for one the code page lacks). Line breaks, tabs and other control
// characters, which a paste, a drop or the accessibility interface can bring, are left out.
Bytes typedText(const QString& text);
// A memo's text as a plain-text widget holds it: every CR LF, CR or LF becomes one line break.
QString memoText(const Bytes& bytes);

class ViewBinder {
 public:
  explicit ViewBinder(Dispatcher& dispatcher) : dispatcher_(dispatcher) {}

  void bind(QAbstractButton* widget, Button& model);
  void bind(QCheckBox* widget, CheckBox& model);
  void bind(QLabel* widget, Label& model);
  void bind(QLineEdit* widget, Edit& model);
  void bind(QComboBox* widget, ComboBox& model);
  void bind(PlaceholderListWidget* widget, ListBox& model);
  void bind(MemoWidget* widget, Memo& model);
  void bind(QTableWidget* widget, Grid& model);
  void bind(QTabWidget* widget, PageControl& model);
  void bind(QAction* action, MenuItem& model);
  // The status bar's panels, one label each.
  void bind(const std::vector<QLabel*>& panels, StatusBar& model);

  // Runs a user action through the dispatcher, which reports what it throws.
  void userAction(const std::function<void()>& action);

  // Memo texts, grid cells and status panels follow their models once per display frame; this
  // shows what is pending at once.
  void flush() { frames_.flush(); }

 private:
  Dispatcher& dispatcher_;
  FrameUpdates frames_;
};

// Object name from the model's name; accessible name from its spoken name, else the caption,
// else the hint; the hint as tool tip, and as description where the name is not the hint.
void describe(QWidget* widget, const Control& model, const Bytes& caption);

}  // namespace lumtor::qt_ui
