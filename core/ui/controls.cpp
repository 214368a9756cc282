/*
 * Keeps the state behind the form's controls and announces changes to observers. Setters store the
 * new value before notifying, and many return early when nothing changed. The user methods stand
 * for a person's action and also run the control's handler, after the notification; CheckBox
 * differs in that a change made by code runs its handler too. Memo additionally maintains its line
 * and row counts with each edit, so those totals must follow every change to its text.
 */
#include "core/ui/controls.h"

#include <algorithm>
#include <utility>

namespace lumtor {

void Control::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  changed.notify();
}

void Control::setVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  changed.notify();
}

void Control::describeAs(Bytes spokenName, Bytes description) {
  spokenName_ = std::move(spokenName);
  description_ = std::move(description);
}

// A counter lets an observer tell two requests in a row apart, which a flag could not.
void Control::setFocus() {
  ++focusRequests_;
  changed.notify();
}

Button::Button(std::string name, Bytes caption, Bytes hint)
    : Control(std::move(name)), caption_(std::move(caption)) {
  setHint(std::move(hint));
}

void Button::click() {
  if (onClick) onClick();
}

// The enabled and visible tests apply to the person's click; click() called from code runs the
// handler regardless.
void Button::userClick() {
  if (enabled() && visible()) click();
}

void Button::setKeys(char accessKey, std::string shortcut) {
  accessKey_ = accessKey;
  shortcut_ = std::move(shortcut);
}

CheckBox::CheckBox(std::string name, Bytes caption, bool checked)
    : Control(std::move(name)), caption_(std::move(caption)), checked_(checked) {}

// onClick runs after checked_ is stored, so the handler reads the new state, and an exception from
// it leaves the box changed. Setting the value it already has runs nothing.
void CheckBox::setChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  changed.notify();
  if (onClick) onClick();
}

void CheckBox::userClick() {
  if (enabled()) setChecked(!checked_);
}

Label::Label(std::string name, Bytes caption) : Control(std::move(name)), caption_(std::move(caption)) {}

void Label::setCaption(Bytes caption) {
  if (caption_ == caption) return;
  caption_ = std::move(caption);
  changed.notify();
}

Edit::Edit(std::string name, Bytes text) : Control(std::move(name)), text_(std::move(text)) {}

void Edit::setText(Bytes text) {
  if (text_ == text) return;
  text_ = std::move(text);
  changed.notify();
}

// The comparison is repeated here because setText does not say whether it changed anything, and
// onChange must not run for identical text.
void Edit::userSetText(Bytes text) {
  if (text_ == text) return;
  setText(std::move(text));
  if (onChange) onChange();
}

ComboBox::ComboBox(std::string name, std::vector<Bytes> items)
    : Control(std::move(name)), items_(std::move(items)) {}

// An index outside the list selects nothing and clears the text. Setting -1 when nothing is
// selected returns at the first test, so text typed by hand stays.
void ComboBox::setItemIndex(int index) {
  if (index == itemIndex_) return;
  if (index < 0 || index >= static_cast<int>(items_.size())) {
    itemIndex_ = -1;
    text_.clear();
  } else {
    itemIndex_ = index;
    text_ = items_[static_cast<std::size_t>(index)];
  }
  changed.notify();
}

// Typed text drops the selection even when it equals one of the items.
void ComboBox::setText(Bytes text) {
  text_ = std::move(text);
  itemIndex_ = -1;
  changed.notify();
}

void ComboBox::userSetText(Bytes text) {
  setText(std::move(text));
  if (onChange) onChange();
}

// Picking the item already selected still notifies and runs onChange, unlike setItemIndex, which
// ignores a repeat.
void ComboBox::userSelect(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) return;
  itemIndex_ = index;
  text_ = items_[static_cast<std::size_t>(index)];
  changed.notify();
  if (onChange) onChange();
}

ListBox::ListBox(std::string name) : Control(std::move(name)) {}

void ListBox::setItems(std::vector<Bytes> items, std::vector<std::string> hints) {
  items_ = std::move(items);
  itemHints_ = std::move(hints);
  // Gives each item a hint slot: missing hints become empty and surplus ones are dropped.
  itemHints_.resize(items_.size());
  itemIndex_ = -1;
  changed.notify();
}

void ListBox::setPlaceholderText(Bytes text) {
  if (text == placeholderText_) return;
  placeholderText_ = std::move(text);
  changed.notify();
}

void ListBox::setItemIndex(int index) {
  int wanted = index >= 0 && index < static_cast<int>(items_.size()) ? index : -1;
  if (wanted == itemIndex_) return;
  itemIndex_ = wanted;
  changed.notify();
}

// click() follows even when the index is outside the list or the selection did not move.
void ListBox::userClick(int index) {
  setItemIndex(index);
  click();
}

Memo::Memo(std::string name) : Control(std::move(name)) {}

namespace {
bool isBreak(char c) { return c == '\n' || c == '\r'; }

// CR, LF and the pair CR LF each end one line.
int countBreaks(std::string_view text) {
  int breaks = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      ++breaks;
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (text[i] == '\n') {
      ++breaks;
    }
  }
  return breaks;
}
}  // namespace

// head_ holds the lines inserted at the top, stored backwards so that each insertion is an append.
// Reading it in reverse restores the order: "A" and then "B" inserted at the top come out as B, A,
// followed by text_.
void Memo::join() const {
  if (head_.empty()) return;
  Bytes whole(head_.rbegin(), head_.rend());
  whole += text_;
  text_.swap(whole);
  // Swapping with a temporary also releases the storage, which clear() need not do.
  Bytes().swap(head_);
}

const Bytes& Memo::text() const {
  join();
  return text_;
}

// Because head_ is reversed, its first character is the last one of that part, so no join is
// needed.
char Memo::lastCharacter() const {
  if (!text_.empty()) return text_.back();
  return head_.empty() ? '\0' : head_.front();
}

// A closing break opens no further line: "a\r\n" is one line, "a\r\nb" is two.
int Memo::lineCount() const {
  if (empty()) return 0;
  return isBreak(lastCharacter()) ? breaks_ : breaks_ + 1;
}

std::vector<Bytes> Memo::lines() const {
  const Bytes& whole = text();
  std::vector<Bytes> result;
  Bytes current;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    char c = whole[i];
    if (isBreak(c)) {
      result.push_back(current);
      current.clear();
      if (c == '\r' && i + 1 < whole.size() && whole[i + 1] == '\n') ++i;
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) result.push_back(current);
  return result;
}

// Counts the rows a line needs beyond its first. At width 80, a length of 80 gives 0 and 81 gives
// 1. A width of zero or less means no wrapping.
int Memo::wrapsOf(std::size_t lineLength) const {
  if (rowWidth_ <= 0 || lineLength == 0) return 0;
  return static_cast<int>((lineLength - 1) / static_cast<std::size_t>(rowWidth_));
}

// Adds the wraps of each line that piece ends, and leaves the length of the unfinished line in
// lastLineLength_ for rowCount to add. afterCR carries a CR LF pair split between two pieces.
void Memo::countRows(std::string_view piece, bool afterCR) {
  for (char c : piece) {
    if (c == '\n' && afterCR) {
      afterCR = false;  // the second half of a CR LF pair
    } else if (isBreak(c)) {
      wraps_ += wrapsOf(lastLineLength_);
      lastLineLength_ = 0;
      afterCR = c == '\r';
    } else {
      ++lastLineLength_;
      afterCR = false;
    }
  }
}

// Wraps counted for the old width are useless for the new one, so the whole text is counted again.
void Memo::setRowWidth(int columns) {
  rowWidth_ = columns;
  wraps_ = 0;
  lastLineLength_ = 0;
  countRows(text(), false);
}

// At width 10, a finished line of 25 characters and an open one of 12 make 2 lines + 2 wraps + 1
// wrap = 5 rows.
int Memo::rowCount() const { return lineCount() + wraps_ + wrapsOf(lastLineLength_); }

void Memo::setText(Bytes text) {
  if (text.empty() && empty()) return;
  Bytes().swap(head_);
  text_ = std::move(text);
  breaks_ = countBreaks(text_);
  wraps_ = 0;
  lastLineLength_ = 0;
  countRows(text_, false);
  edited.notify(text_.empty() ? Edit::Cleared : Edit::Replaced, {});
}

// An unfinished last line is ended first: adding "cd" to "ab" gives "ab\r\ncd\r\n".
void Memo::addLine(const Bytes& line) {
  Bytes piece = empty() || isBreak(lastCharacter()) ? Bytes{} : Bytes("\r\n");
  piece += line;
  piece += "\r\n";
  appendText(piece);
}

void Memo::insertLineAtTop(const Bytes& line) {
  Bytes piece = line + "\r\n";
  // The piece ends with LF, so it never joins a CR LF pair with the old first line.
  breaks_ += countBreaks(piece);
  // It ends with a line break, so the last line of the text stays as it was.
  std::size_t lastLine = std::exchange(lastLineLength_, 0);
  countRows(piece, false);
  lastLineLength_ = lastLine;
  // text_ is not moved, so the cost does not grow with the text already held.
  head_.append(piece.rbegin(), piece.rend());
  edited.notify(Edit::InsertedAtTop, piece);
}

void Memo::appendText(const Bytes& text) {
  if (text.empty()) return;
  breaks_ += countBreaks(text);
  // Must be worked out before text_ grows, since lastCharacter() reads it. With "a\r" held and
  // "\nb" arriving, countBreaks counts the LF as a break of its own, and the decrement brings the
  // total back to 1. Observers receive just "b", as the CR had already ended the line.
  bool completesPair = lastCharacter() == '\r' && text.front() == '\n';
  if (completesPair) --breaks_;
  countRows(text, lastCharacter() == '\r');
  text_ += text;
  edited.notify(Edit::Appended, completesPair ? text.substr(1) : text);
}

void Memo::removeLastCharacter() {
  if (empty()) return;
  // The text may lie wholly in head_, leaving text_ empty, so they are joined before back() is
  // used.
  join();
  char removed = text_.back();
  text_.pop_back();
  // A lone CR or LF ends a line; the LF of a CR LF pair leaves the CR ending it.
  bool pairLF = removed == '\n' && !text_.empty() && text_.back() == '\r';
  if (isBreak(removed) && !pairLF) --breaks_;
  if (isBreak(removed)) {
    setRowWidth(rowWidth_);  // the line before becomes the last one: count again
  } else if (lastLineLength_ > 0) {
    --lastLineLength_;
  }
  if (text_.empty()) {
    edited.notify(Edit::Cleared, {});
  } else {
    // Removing the LF of a pair leaves the line still ended by its CR, so the event carries an
    // empty piece.
    edited.notify(Edit::LastCharacterRemoved, pairLF ? Bytes{} : Bytes(1, removed));
  }
}

void Memo::userKeyPress(char key) {
  if (onKeyPress) onKeyPress(key);
}

Grid::Grid(std::string name, int columns, int rows)
    : Control(std::move(name)), columns_(columns), rows_(rows),
      cells_(static_cast<std::size_t>(columns * rows)) {}

const Bytes& Grid::cell(int column, int row) const {
  // The result is a reference, so the empty value for positions outside the grid must outlive the
  // call.
  static const Bytes kNone;
  if (column < 0 || column >= columns_ || row < 0 || row >= rows_) return kNone;
  // Cells are stored row by row: with 3 columns, column 2 of row 1 is element 5.
  return cells_[static_cast<std::size_t>(row * columns_ + column)];
}

void Grid::setCell(int column, int row, Bytes text) {
  if (column < 0 || column >= columns_ || row < 0 || row >= rows_) return;
  Bytes& target = cells_[static_cast<std::size_t>(row * columns_ + column)];
  if (target == text) return;
  target = std::move(text);
  cellChanged.notify(column, row);
}

void Grid::clearColumn(int column) {
  if (column < 0 || column >= columns_) return;
  // Going through setCell limits the notifications to cells that held text.
  for (int row = 0; row < rows_; ++row) setCell(column, row, {});
}

// Row 0 and column 0 cannot be selected. Choosing the current cell again still runs onClick.
void Grid::userSelect(int column, int row) {
  if (row < 1 || row >= rows_ || column < 1 || column >= columns_) return;
  row_ = row;
  column_ = column;
  if (onClick) onClick();
}

PageControl::PageControl(std::string name, std::vector<Bytes> captions)
    : Control(std::move(name)), captions_(std::move(captions)) {}

void PageControl::setActivePage(int page) {
  if (page == activePage_ || page < 0 || page >= static_cast<int>(captions_.size())) return;
  activePage_ = page;
  changed.notify();
}

// The test is repeated so that onChange runs on a real page change only; setActivePage alone never
// runs it.
void PageControl::userSelect(int page) {
  if (page == activePage_ || page < 0 || page >= static_cast<int>(captions_.size())) return;
  setActivePage(page);
  if (onChange) onChange();
}

StatusBar::StatusBar(std::string name, std::vector<Bytes> panels)
    : Control(std::move(name)), panels_(std::move(panels)) {}

void StatusBar::setPanel(int index, Bytes text) {
  // at() throws std::out_of_range for a bad index, negative ones included, since the cast makes
  // them huge.
  Bytes& target = panels_.at(static_cast<std::size_t>(index));
  if (target == text) return;
  target = std::move(text);
  panelChanged.notify(index);
}

MenuItem::MenuItem(std::string name, Bytes caption) : Control(std::move(name)), caption_(std::move(caption)) {}

}  // namespace lumtor
