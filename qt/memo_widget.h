#pragma once
// The plain-text widget of a memo. A memo can hold one running line of a hundred thousand
// characters (keys typed on the terminals), and Qt lays a paragraph out whole at every change of
// it; so the document keeps no paragraph much longer than kBlockLimit characters. A longer line
// of the memo goes on in the blocks after it, each marked as continuing it: copying and
// shownText() leave those breaks out, so the text read from the widget is the memo's.
#include <QPlainTextEdit>
#include <QString>
#include <vector>

class QMimeData;
class QTextCursor;

namespace lumtor::qt_ui {

class SteadyScrollBar;

class MemoWidget : public QPlainTextEdit {
 public:
  static constexpr int kBlockLimit = 1000;

  explicit MemoWidget(QWidget* parent = nullptr);

  SteadyScrollBar* steadyScrollBar() const { return scrollBar_; }

  // The text shown, every line break of the memo as '\n' and none of the widget's own.
  QString shownText() const;

  // A whole new text, split where a line runs past the limit (after a space where it can).
  void showText(const QString& text);
  // Adds at the end. A block that grows past the limit is split where one of its rows starts,
  // so every row stays where word wrap put it.
  void appendText(const QString& text);
  // Adds at the start, or in place of everything when `replacing`.
  void insertAtTop(const QString& text, bool replacing);
  // Takes the last character of the text off: a character or a line break of the memo.
  void removeLastCharacter();

 protected:
  QMimeData* createMimeDataFromSelection() const override;

 private:
  // The text between two positions of the document, without the widget's own breaks.
  QString textBetween(int start, int end) const;
  // Inserts at the cursor, with a break of the widget's own where `viewBreaks` says so (one
  // entry for each '\n' of `text`), and marks the blocks made.
  void insert(QTextCursor& cursor, const QString& text, const std::vector<bool>& viewBreaks);
  // Splits the blocks from `blockNumber` on that run past the limit, at the start of a row.
  void splitLongBlocks(int blockNumber);

  SteadyScrollBar* scrollBar_;
};

}  // namespace lumtor::qt_ui
