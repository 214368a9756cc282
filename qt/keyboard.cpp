#include "qt/keyboard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QShortcutEvent>
#include <QToolTip>

namespace lumtor::qt_ui {

namespace {

// A button's own shortcut event (its access key or shortcut key) clicks it straight away; the
// toolkit would press it and click only a moment later. A caption-less button shows its hint
// when the keyboard brings the focus to it, as the mouse shows it on hovering; the release of
// the Tab key that brought it would hide the hint at once, so it is shown again then.
class KeyboardClicks : public QObject {
 public:
  explicit KeyboardClicks(QAbstractButton* button) : QObject(button), button_(button) {
    button->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Shortcut:
        if (static_cast<QShortcutEvent*>(event)->isAmbiguous()) return false;
        button_->click();
        return true;
      case QEvent::FocusIn: {
        Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) {
          showHint();
        }
        return false;
      }
      case QEvent::KeyRelease: {
        int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) showHint();
        return false;
      }
      default:
        return false;
    }
  }

 private:
  void showHint() {
    if (!button_->text().isEmpty() || button_->toolTip().isEmpty()) return;
    QToolTip::showText(button_->mapToGlobal(QPoint(0, button_->height())), button_->toolTip(), button_);
  }

  QAbstractButton* button_;
};

// The caption with '&' before the first occurrence of `key` in either case, other ampersands
// doubled so they stay text.
QString withAccessKey(const QString& caption, char key) {
  QString text = caption;
  text.replace(QLatin1Char('&'), QLatin1String("&&"));
  if (key == 0) return text;
  int at = static_cast<int>(text.indexOf(QLatin1Char(key), 0, Qt::CaseInsensitive));
  if (at >= 0) text.insert(at, QLatin1Char('&'));
  return text;
}

}  // namespace

void reachByKeyboard(QAbstractButton* button, const Button& model) {
  if (!button->text().isEmpty()) button->setText(withAccessKey(button->text(), model.accessKey()));
  if (!model.shortcut().empty()) button->setShortcut(QKeySequence(QString::fromStdString(model.shortcut())));
  new KeyboardClicks(button);
}

FocusMark::FocusMark(QWidget* window) : QFocusFrame(window) {
  setObjectName(QStringLiteral("FocusMark"));
  // Until a control has the focus there is nothing to ring: shown, the frame would stand at
  // its default place over the tool bar (a window that the desktop has not activated).
  hide();
  connect(qApp, &QApplication::focusChanged, this, [this, window](QWidget*, QWidget* now) {
    if (now && now->window() == window && now != window) setWidget(now);
  });
}

void FocusMark::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QPen pen(palette().color(QPalette::Highlight).darker(130), kWidth);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.drawRect(QRectF(rect()).adjusted(kWidth / 2.0, kWidth / 2.0, -kWidth / 2.0, -kWidth / 2.0));
}

}  // namespace lumtor::qt_ui
