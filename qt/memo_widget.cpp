#include "qt/memo_widget.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <algorithm>

#include "qt/steady_scroll_bar.h"

namespace lumtor::qt_ui {

namespace {

// A block's user state: whether it starts a line of the memo or goes on with the one before.
constexpr int kStartsLine = -1;  // what Qt gives a new block
constexpr int kContinuesLine = 1;

// Where a run of text from `start`, longer than the limit, is broken: after its last space
// within the limit, so a word is not cut where it need not be, else at the limit.
qsizetype cutWithin(const QString& text, qsizetype start) {
  qsizetype space = text.lastIndexOf(QLatin1Char(' '), start + MemoWidget::kBlockLimit - 1);
  return space >= start ? space + 1 : start + MemoWidget::kBlockLimit;
}

// A text with a break of the widget's own wherever a line runs past the limit.
struct Segmented {
  QString text;
  std::vector<bool> viewBreaks;  // one for each '\n' of `text`: true for the widget's own
};

Segmented segmented(const QString& text) {
  Segmented out;
  out.text.reserve(text.size() + text.size() / MemoWidget::kBlockLimit + 1);
  qsizetype lineStart = 0;
  for (;;) {
    qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
    if (lineEnd < 0) lineEnd = text.size();
    qsizetype start = lineStart;
    while (lineEnd - start > MemoWidget::kBlockLimit) {
      qsizetype cut = cutWithin(text, start);
      out.text += QStringView(text).mid(start, cut - start);
      out.text += QLatin1Char('\n');
      out.viewBreaks.push_back(true);
      start = cut;
    }
    out.text += QStringView(text).mid(start, lineEnd - start);
    if (lineEnd == text.size()) return out;
    out.text += QLatin1Char('\n');
    out.viewBreaks.push_back(false);
    lineStart = lineEnd + 1;
  }
}

// Where a block longer than the limit is split: at row starts, each piece as long as the limit
// allows; a row longer than the limit (a widget that does not wrap) is broken as a new text is.
std::vector<int> cutsOf(const QTextBlock& block) {
  const QTextLayout* layout = block.layout();
  const QString text = block.text();
  std::vector<int> cuts;
  int pieceStart = 0;
  for (int row = 0; row < layout->lineCount(); ++row) {
    int rowStart = layout->lineAt(row).textStart();
    int rowEnd = row + 1 < layout->lineCount() ? layout->lineAt(row + 1).textStart() : static_cast<int>(text.size());
    if (rowEnd - pieceStart <= MemoWidget::kBlockLimit) continue;
    if (rowStart > pieceStart) {
      cuts.push_back(rowStart);
      pieceStart = rowStart;
    }
    while (rowEnd - pieceStart > MemoWidget::kBlockLimit) {
      pieceStart = static_cast<int>(cutWithin(text, pieceStart));
      cuts.push_back(pieceStart);
    }
  }
  return cuts;
}

}  // namespace

MemoWidget::MemoWidget(QWidget* parent)
    : QPlainTextEdit(parent), scrollBar_(new SteadyScrollBar(Qt::Vertical)) {
  setVerticalScrollBar(scrollBar_);
  // A memo repaints up to five times a second while a line streams in. Its frame and scroll bar
  // fill their own background, so the window and pages behind them are not painted again each time.
  setAutoFillBackground(true);
  scrollBar_->setAutoFillBackground(true);
  scrollBar_->parentWidget()->setAutoFillBackground(true);
}

QString MemoWidget::shownText() const { return textBetween(0, document()->characterCount() - 1); }

QString MemoWidget::textBetween(int start, int end) const {
  QString out;
  for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() <= end;
       block = block.next()) {
    // The break before this block lies in the range when the block starts after `start`.
    if (block.position() > start && block.userState() != kContinuesLine) out += QLatin1Char('\n');
    int from = std::max(start, block.position()) - block.position();
    int to = std::min(end, block.position() + block.length() - 1) - block.position();
    out += QStringView(block.text()).mid(from, to - from);
  }
  return out;
}

QMimeData* MemoWidget::createMimeDataFromSelection() const {
  QTextCursor selection = textCursor();
  auto* data = new QMimeData;
  data->setText(textBetween(selection.selectionStart(), selection.selectionEnd()));
  return data;
}

void MemoWidget::insert(QTextCursor& cursor, const QString& text, const std::vector<bool>& viewBreaks) {
  QTextBlock first = document()->findBlock(cursor.selectionStart());
  int firstNumber = first.blockNumber();
  int firstState = first.userState();
  // Inside an edit block the cursor does not look for its place on screen after each change,
  // which would lay out the paragraph it is in.
  cursor.beginEditBlock();
  cursor.insertText(text);
  cursor.endEditBlock();
  // Qt does not say which side of a split block keeps its state: set every one made here.
  QTextBlock block = document()->findBlockByNumber(firstNumber);
  block.setUserState(firstState);
  for (bool viewBreak : viewBreaks) {
    block = block.next();
    block.setUserState(viewBreak ? kContinuesLine : kStartsLine);
  }
}

void MemoWidget::showText(const QString& text) { insertAtTop(text, true); }

void MemoWidget::insertAtTop(const QString& text, bool replacing) {
  Segmented segments = segmented(text);
  QTextCursor cursor(document());
  if (replacing) cursor.select(QTextCursor::Document);
  insert(cursor, segments.text, segments.viewBreaks);
}

void MemoWidget::appendText(const QString& text) {
  QTextCursor cursor(document());
  cursor.beginEditBlock();  // moving to the end would otherwise lay out the last paragraph
  cursor.movePosition(QTextCursor::End);
  int first = cursor.blockNumber();
  insert(cursor, text, std::vector<bool>(static_cast<std::size_t>(text.count(QLatin1Char('\n'))), false));
  cursor.endEditBlock();
  splitLongBlocks(first);
}

void MemoWidget::splitLongBlocks(int blockNumber) {
  QAbstractTextDocumentLayout* layout = document()->documentLayout();
  for (QTextBlock block = document()->findBlockByNumber(blockNumber); block.isValid(); block = block.next()) {
    if (block.length() - 1 <= kBlockLimit) continue;
    layout->blockBoundingRect(block);  // lays the block out if it is not yet
    std::vector<int> cuts = cutsOf(block);
    if (cuts.empty()) continue;
    int number = block.blockNumber();
    int state = block.userState();
    int start = block.position();
    QTextCursor cursor(block);
    cursor.beginEditBlock();
    for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {  // from the end: earlier places stay
      cursor.setPosition(start + *cut);
      cursor.insertBlock();
    }
    cursor.endEditBlock();
    // The pieces are laid out again at once: the scroll bar counts their rows, and the view keeps
    // its place by them.
    block = document()->findBlockByNumber(number);
    block.setUserState(state);
    layout->blockBoundingRect(block);
    for (std::size_t piece = 0; piece < cuts.size(); ++piece) {
      block = block.next();
      block.setUserState(kContinuesLine);
      layout->blockBoundingRect(block);
    }
  }
}

void MemoWidget::removeLastCharacter() {
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  cursor.movePosition(QTextCursor::End);
  auto deleteBack = [&cursor] {
    bool joins = cursor.atBlockStart();
    int state = cursor.block().previous().userState();
    cursor.deletePreviousChar();
    if (joins) cursor.block().setUserState(state);
  };
  deleteBack();
  // A block continuing a line is never left empty: its break is the widget's own.
  if (cursor.atBlockStart() && cursor.block().userState() == kContinuesLine) deleteBack();
  cursor.endEditBlock();
}

}  // namespace lumtor::qt_ui
