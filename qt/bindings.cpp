#include "qt/bindings.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <algorithm>
#include <memory>
#include <utility>
#include <string_view>

#include "qt/keyboard.h"
#include "qt/memo_widget.h"
#include "qt/placeholder_list_widget.h"
#include "qt/steady_scroll_bar.h"

namespace lumtor::qt_ui {

QString fromCp1252(const Bytes& bytes) { return QString::fromStdString(cp1252ToUtf8(bytes)); }

Bytes toCp1252(const QString& text) { return utf8ToCp1252(text.toStdString()); }

Bytes typedText(const QString& text) {
  QString typeable;
  typeable.reserve(text.size());
  for (char32_t c : text.toUcs4()) {
    const auto category = QChar::category(c);
    if (QChar::isPrint(c) || category == QChar::Other_Format || category == QChar::Other_PrivateUse) {
      typeable.append(QString::fromUcs4(&c, 1));
    }
  }
  return toCp1252(typeable);
}

QString memoText(const Bytes& bytes) {
  Bytes unified;
  unified.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\r') {
      unified.push_back('\n');
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      unified.push_back(c);
    }
  }
  return fromCp1252(unified);
}

void describe(QWidget* widget, const Control& model, const Bytes& caption) {
  widget->setObjectName(QString::fromStdString(model.name()));
  const Bytes& spoken = !model.spokenName().empty() ? model.spokenName() : !caption.empty() ? caption : model.hint();
  widget->setAccessibleName(fromCp1252(spoken));
  const Bytes& description = !model.description().empty() || model.hint() == spoken ? model.description() : model.hint();
  widget->setAccessibleDescription(fromCp1252(description));
  if (!model.hint().empty()) widget->setToolTip(fromCp1252(model.hint()));
}

namespace {

// What every control shares: enabled, visible and focus requests.
class CommonState {
 public:
  explicit CommonState(const Control& model) : focusSeen_(model.focusRequests()) {}
  void apply(QWidget* widget, const Control& model) {
    if (widget->isEnabled() != model.enabled()) widget->setEnabled(model.enabled());
    if (widget->isHidden() == model.visible()) widget->setHidden(!model.visible());
    if (model.focusRequests() != focusSeen_) {
      focusSeen_ = model.focusRequests();
      widget->setFocus(Qt::OtherFocusReason);
    }
  }

 private:
  int focusSeen_;
};

// Subscribes `refresh` to the model and runs it once; it stops once the widget is gone.
template <typename W, typename Refresh>
std::shared_ptr<std::function<void()>> follow(W* widget, Control& model, Refresh refresh) {
  QPointer<W> guard(widget);
  auto run = std::make_shared<std::function<void()>>([guard, refresh]() mutable {
    if (guard) refresh(guard.data());
  });
  model.changed.subscribe([run] { (*run)(); });
  (*run)();
  return run;
}

}  // namespace

void ViewBinder::userAction(const std::function<void()>& action) { dispatcher_.run(action); }

void ViewBinder::bind(QAbstractButton* widget, Button& model) {
  describe(widget, model, model.caption());
  if (!model.caption().empty()) widget->setText(fromCp1252(model.caption()));
  reachByKeyboard(widget, model);
  auto common = std::make_shared<CommonState>(model);
  follow(widget, model, [common, &model](QAbstractButton* w) { common->apply(w, model); });
  QObject::connect(widget, &QAbstractButton::clicked, widget, [this, &model] {
    userAction([&model] { model.userClick(); });
  });
}

void ViewBinder::bind(QCheckBox* widget, CheckBox& model) {
  describe(widget, model, model.caption());
  widget->setText(fromCp1252(model.caption()));
  auto common = std::make_shared<CommonState>(model);
  auto refresh = follow(widget, model, [common, &model](QCheckBox* w) {
    common->apply(w, model);
    if (w->isChecked() != model.checked()) {
      QSignalBlocker block(w);
      w->setChecked(model.checked());
    }
  });
  // clicked() comes from the user only; the model decides the state, the box shows it.
  QObject::connect(widget, &QCheckBox::clicked, widget, [this, &model, refresh] {
    userAction([&model] { model.userClick(); });
    (*refresh)();
  });
}

void ViewBinder::bind(QLabel* widget, Label& model) {
  describe(widget, model, model.caption());
  auto common = std::make_shared<CommonState>(model);
  follow(widget, model, [common, &model](QLabel* w) {
    common->apply(w, model);
    QString text = fromCp1252(model.caption());
    if (w->text() != text) {
      w->setText(text);
      w->setAccessibleName(text.isEmpty() ? fromCp1252(model.spokenName()) : text);  // a label's name is its text
    }
  });
}

namespace {

// Every change of a field's text that the program did not make (it makes its own with signals
// blocked) is the user's, whatever brought it: keys, paste, drop, undo, the input method or the
// accessibility interface. It reaches the model as typing would; the field then shows what the
// model kept. `selecting` tells a change that belongs to a pick from a list, handled there.
template <typename Model>
void followTyping(ViewBinder& binder, QLineEdit* edit, QObject* context, Model& model,
                  std::shared_ptr<std::function<void()>> refresh, std::function<bool()> selecting = {}) {
  QObject::connect(edit, &QLineEdit::textChanged, context, [&binder, &model, refresh, selecting](const QString& text) {
    if (selecting && selecting()) return;
    binder.userAction([&model, bytes = typedText(text)] { model.userSetText(bytes); });
    (*refresh)();
  });
}

}  // namespace

void ViewBinder::bind(QLineEdit* widget, Edit& model) {
  describe(widget, model, {});
  auto common = std::make_shared<CommonState>(model);
  auto refresh = follow(widget, model, [common, &model](QLineEdit* w) {
    common->apply(w, model);
    QString text = fromCp1252(model.text());
    if (w->text() != text) {
      QSignalBlocker block(w);
      w->setText(text);
    }
  });
  followTyping(*this, widget, widget, model, refresh);
}

namespace {

// Enter in an editable box with no completer picks the item whose text was typed; here a typed
// text stays typed (no item selected), so Enter does nothing.
class KeepTypedText : public QObject {
 public:
  explicit KeepTypedText(QLineEdit* edit) : QObject(edit) { edit->installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
  }
};

}  // namespace

void ViewBinder::bind(QComboBox* widget, ComboBox& model) {
  describe(widget, model, {});
  widget->setEditable(true);
  // Its text field is what a screen reader lands on: it carries the box's name.
  widget->lineEdit()->setAccessibleName(widget->accessibleName());
  widget->lineEdit()->setAccessibleDescription(widget->accessibleDescription());
  widget->setInsertPolicy(QComboBox::NoInsert);
  widget->setCompleter(nullptr);  // the typed text is what the model gets
  new KeepTypedText(widget->lineEdit());
  {
    QSignalBlocker block(widget);
    QSignalBlocker blockEdit(widget->lineEdit());
    widget->clear();
    for (const Bytes& item : model.items()) widget->addItem(fromCp1252(item));
  }
  auto common = std::make_shared<CommonState>(model);
  auto refresh = follow(widget, model, [common, &model](QComboBox* w) {
    common->apply(w, model);
    QSignalBlocker block(w);
    QSignalBlocker blockEdit(w->lineEdit());
    QString text = fromCp1252(model.text());
    if (w->currentIndex() == model.itemIndex() && w->currentText() == text) return;
    int cursor = w->lineEdit()->cursorPosition();
    bool keepCursor = w->currentText() == text;  // only the index moves: leave the typing alone
    if (w->currentIndex() != model.itemIndex()) w->setCurrentIndex(model.itemIndex());
    if (w->currentText() != text) w->setEditText(text);
    if (keepCursor) w->lineEdit()->setCursorPosition(cursor);
  });
  QObject::connect(widget, &QComboBox::activated, widget, [this, &model, refresh](int index) {
    userAction([&model, index] { model.userSelect(index); });
    (*refresh)();
  });
  // A pick from the list sets the field's text with the new index already current; the
  // activation that follows hands the pick to the model.
  auto selecting = [widget, &model] {
    int index = widget->currentIndex();
    return index >= 0 && index != model.itemIndex() && widget->lineEdit()->text() == widget->itemText(index);
  };
  followTyping(*this, widget->lineEdit(), widget, model, refresh, selecting);
}

namespace {

// Tells a press that moves the current item (its click is run on the move) from a click on the
// item that is current already (run on the click), so each mouse click runs the handler once.
class PressTracker : public QObject {
 protected:
  explicit PressTracker(QAbstractItemView* view) : QObject(view) { view->viewport()->installEventFilter(this); }
  void currentMoved() { movedByPress_ = pressing_; }
  bool clickNotYetRun() {
    bool already = movedByPress_;
    movedByPress_ = false;
    return !already;
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) {
      pressing_ = true;
      movedByPress_ = false;
    } else if (event->type() == QEvent::MouseButtonRelease) {
      pressing_ = false;
    }
    return false;
  }

 private:
  bool pressing_ = false;
  bool movedByPress_ = false;
};

// Mouse clicks on a list run the click handler even on the selected item; keyboard moves run it
// when the selection moves.
class ListClicks : public PressTracker {
 public:
  ListClicks(QListWidget* list, std::function<void(int)> click) : PressTracker(list), click_(std::move(click)) {
    connect(list, &QListWidget::currentRowChanged, this, [this](int row) {
      if (row < 0) return;
      currentMoved();
      click_(row);
    });
    connect(list, &QListWidget::itemClicked, this, [this, list](QListWidgetItem* item) {
      if (clickNotYetRun()) click_(list->row(item));
    });
  }

 private:
  std::function<void(int)> click_;
};

}  // namespace

void ViewBinder::bind(PlaceholderListWidget* widget, ListBox& model) {
  describe(widget, model, {});
  auto common = std::make_shared<CommonState>(model);
  auto shown = std::make_shared<std::vector<Bytes>>();
  auto shownHints = std::make_shared<std::vector<std::string>>();
  auto refresh = follow(widget, model, [common, shown, shownHints, &model](PlaceholderListWidget* w) {
    common->apply(w, model);
    QSignalBlocker block(w);
    w->setPlaceholderText(fromCp1252(model.placeholderText()));
    if (*shown != model.items() || *shownHints != model.itemHints()) {
      w->clear();
      for (std::size_t i = 0; i < model.items().size(); ++i) {
        auto* item = new QListWidgetItem(fromCp1252(model.items()[i]), w);
        if (i < model.itemHints().size() && !model.itemHints()[i].empty()) {
          item->setToolTip(QString::fromStdString(model.itemHints()[i]));
        }
      }
      *shown = model.items();
      *shownHints = model.itemHints();
    }
    if (w->currentRow() != model.itemIndex()) w->setCurrentRow(model.itemIndex());
    if (model.itemIndex() < 0) w->clearSelection();
  });
  new ListClicks(widget, [this, &model, refresh](int row) {
    userAction([&model, row] { model.userClick(row); });
    (*refresh)();
  });
}

namespace {

// The text changes a memo's model told of since the last frame, applied in one pass. Top
// insertions and appends touch opposite ends, so each end gathers its own; a removal at the end
// takes back what was gathered there, else waits to be made on the text shown; clearing drops
// what was gathered before it; a new whole text is read from the model when the frame comes.
class MemoEdits {
 public:
  void add(Memo::Edit edit, const Bytes& piece) {
    switch (edit) {
      case Memo::Edit::Cleared:
        *this = MemoEdits();
        cleared_ = true;
        break;
      case Memo::Edit::Replaced: replaced_ = true; break;
      case Memo::Edit::InsertedAtTop: if (!replaced_) top_.push_back(piece); break;
      case Memo::Edit::Appended: if (!replaced_) end_ += piece; break;
      case Memo::Edit::LastCharacterRemoved:
        if (replaced_ || piece.empty()) break;  // empty: the LF of a CR LF pair, no change on screen
        if (!end_.empty()) {
          end_.pop_back();
        } else {
          ++removedAtEnd_;
        }
        break;
    }
  }

  void apply(MemoWidget* w, const Memo& model) {
    QSignalBlocker block(w);
    SteadyScrollBar::Batch oneLookOfTheBar(w->steadyScrollBar());
    if (replaced_) {
      w->showText(memoText(model.text()));
      scrollToEnd(w);
    } else {
      if (cleared_ && top_.empty()) {
        w->clear();  // frees the old text's buffers: a log cleared now and then stays small
      } else if (cleared_ || !top_.empty()) {
        replaceTop(w);
      }
      for (; removedAtEnd_ > 0; --removedAtEnd_) w->removeLastCharacter();
      if (!end_.empty()) append(w);
    }
    *this = MemoEdits();
  }

 private:
  // One edit for the clearing and the lines inserted after it, so the document is laid out
  // once; emptying it by clear() first would also build it anew, which costs more.
  void replaceTop(MemoWidget* w) {
    Bytes newestFirst;
    for (auto piece = top_.rbegin(); piece != top_.rend(); ++piece) newestFirst += *piece;
    w->insertAtTop(memoText(newestFirst), cleared_);
    if (cleared_) w->verticalScrollBar()->setValue(0);
  }
  void append(MemoWidget* w) {
    QScrollBar* bar = w->verticalScrollBar();
    bool atEnd = bar->value() == bar->maximum();
    w->appendText(memoText(end_));
    if (atEnd) scrollToEnd(w);
  }
  static void scrollToEnd(QPlainTextEdit* w) { w->verticalScrollBar()->setValue(w->verticalScrollBar()->maximum()); }

  bool cleared_ = false;
  bool replaced_ = false;
  std::vector<Bytes> top_;  // in the order inserted: the last one ends up first
  Bytes end_;
  int removedAtEnd_ = 0;  // characters to take off the text shown before `end_` is added
};

}  // namespace

void ViewBinder::bind(MemoWidget* widget, Memo& model) {
  describe(widget, model, {});
  // The program writes the text, the user never edits it: an undo history would only grow.
  widget->document()->setUndoRedoEnabled(false);
  {
    QSignalBlocker block(widget);
    widget->showText(memoText(model.text()));
  }
  auto common = std::make_shared<CommonState>(model);
  follow(widget, model, [common, &model](MemoWidget* w) { common->apply(w, model); });
  QPointer<MemoWidget> guard(widget);
  auto edits = std::make_shared<MemoEdits>();
  auto update = std::make_shared<PendingUpdate>([guard, edits, &model] {
    if (guard) edits->apply(guard.data(), model);
  });
  model.edited.subscribe([this, guard, edits, update](Memo::Edit edit, const Bytes& piece) {
    if (!guard) return;
    edits->add(edit, piece);
    frames_.request(update);
  });
}

namespace {

// A grid runs its click handler for every click on a cell, the current one included, and for
// every keyboard move.
class GridClicks : public PressTracker {
 public:
  GridClicks(QTableWidget* grid, std::function<void(int, int)> click) : PressTracker(grid), click_(std::move(click)) {
    connect(grid, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int) {
      if (row < 0 || column < 0) return;
      currentMoved();
      click_(row, column);
    });
    connect(grid, &QTableWidget::cellClicked, this, [this](int row, int column) {
      if (clickNotYetRun()) click_(row, column);
    });
  }

 private:
  std::function<void(int, int)> click_;
};

}  // namespace

void ViewBinder::bind(QTableWidget* widget, Grid& model) {
  describe(widget, model, {});
  {
    QSignalBlocker block(widget);
    widget->setColumnCount(model.columns());
    widget->setRowCount(model.rows());
    QBrush fixed = widget->palette().brush(QPalette::Button);
    for (int row = 0; row < model.rows(); ++row) {
      for (int column = 0; column < model.columns(); ++column) {
        auto* item = new QTableWidgetItem(fromCp1252(model.cell(column, row)));
        if (row == 0 || column == 0) {
          item->setFlags(Qt::ItemIsEnabled);
          item->setBackground(fixed);
        } else {
          item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
        widget->setItem(row, column, item);
      }
    }
    widget->setCurrentCell(model.row(), model.column());
  }
  auto common = std::make_shared<CommonState>(model);
  follow(widget, model, [common, &model](QTableWidget* w) { common->apply(w, model); });
  // The cells changed since the last frame, each shown once.
  auto dirty = std::make_shared<std::vector<std::pair<int, int>>>();
  QPointer<QTableWidget> guard(widget);
  auto update = std::make_shared<PendingUpdate>([guard, dirty, &model] {
    if (guard) {
      QSignalBlocker block(guard.data());
      for (auto [column, row] : *dirty) {
        QString text = fromCp1252(model.cell(column, row));
        QTableWidgetItem* item = guard->item(row, column);
        if (item->text() != text) item->setText(text);
      }
    }
    dirty->clear();
  });
  model.cellChanged.subscribe([this, guard, dirty, update](int column, int row) {
    if (!guard) return;
    std::pair cell{column, row};
    if (std::find(dirty->begin(), dirty->end(), cell) == dirty->end()) dirty->push_back(cell);
    frames_.request(update);
  });
  new GridClicks(widget, [this, &model, widget](int row, int column) {
    userAction([&model, row, column] { model.userSelect(column, row); });
    if (widget->currentRow() != model.row() || widget->currentColumn() != model.column()) {
      QSignalBlocker block(widget);
      widget->setCurrentCell(model.row(), model.column());
    }
  });
}

void ViewBinder::bind(QTabWidget* widget, PageControl& model) {
  describe(widget, model, {});
  for (int page = 0; page < widget->count() && page < static_cast<int>(model.captions().size()); ++page) {
    widget->setTabText(page, fromCp1252(model.captions()[static_cast<std::size_t>(page)]));
  }
  auto common = std::make_shared<CommonState>(model);
  auto refresh = follow(widget, model, [common, &model](QTabWidget* w) {
    common->apply(w, model);
    if (w->currentIndex() != model.activePage()) {
      QSignalBlocker block(w);
      w->setCurrentIndex(model.activePage());
    }
  });
  QObject::connect(widget, &QTabWidget::currentChanged, widget, [this, &model, refresh](int page) {
    userAction([&model, page] { model.userSelect(page); });
    (*refresh)();
  });
}

void ViewBinder::bind(QAction* action, MenuItem& model) {
  action->setObjectName(QString::fromStdString(model.name()));
  action->setText(fromCp1252(model.caption()));
  QPointer<QAction> guard(action);
  auto refresh = [guard, &model] {
    if (!guard) return;
    guard->setEnabled(model.enabled());
    guard->setVisible(model.visible());
  };
  model.changed.subscribe(refresh);
  refresh();
  QObject::connect(action, &QAction::triggered, action, [this, &model] {
    userAction([&model] {
      if (model.enabled() && model.visible()) model.click();
    });
  });
}

void ViewBinder::bind(const std::vector<QLabel*>& panels, StatusBar& model) {
  std::vector<QPointer<QLabel>> guards(panels.begin(), panels.end());
  auto show = [guards, &model](int index) {
    if (index >= static_cast<int>(guards.size()) || !guards[static_cast<std::size_t>(index)]) return;
    QString text = fromCp1252(model.panel(index));
    QLabel* label = guards[static_cast<std::size_t>(index)];
    if (label->text() != text) label->setText(text);
  };
  for (std::size_t i = 0; i < panels.size(); ++i) {
    panels[i]->setObjectName(QString::fromStdString(model.name() + ".Panels[" + std::to_string(i) + "]"));
  }
  for (int i = 0; i < model.panelCount(); ++i) show(i);
  // Panels whose text changed since the last frame.
  auto dirty = std::make_shared<std::vector<int>>();
  auto update = std::make_shared<PendingUpdate>([show, dirty] {
    for (int index : *dirty) show(index);
    dirty->clear();
  });
  model.panelChanged.subscribe([this, dirty, update](int index) {
    if (std::find(dirty->begin(), dirty->end(), index) == dirty->end()) dirty->push_back(index);
    frames_.request(update);
  });
}

}  // namespace lumtor::qt_ui
