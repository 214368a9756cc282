/*
 * Setters here store the new value first and notify second, so an observer that reads the control
 * back sees the new state. Many return early on an equal value, which keeps observers quiet. Where
 * a user entry point both notifies and runs a handler, the handler comes last. Grid and StatusBar
 * report single cells and panels through their own notifiers instead of changed.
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

// Notifies nobody, so a view that has already read the old words is not told of new ones.
void Control::describeAs(Bytes spokenName, Bytes description) {
  spokenName_ = std::move(spokenName);
  description_ = std::move(description);
}

// Notifies on each call, even when focus was requested before; observers tell a new request by the
// higher count.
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

void Button::userClick() {
  if (enabled() && visible()) click();
}

void Button::setKeys(char accessKey, std::string shortcut) {
  accessKey_ = accessKey;
  shortcut_ = std::move(shortcut);
}

CheckBox::CheckBox(std::string name, Bytes caption, bool checked)
    : Control(std::move(name)), caption_(std::move(caption)), checked_(checked) {}

// The state is stored before onClick runs, so a handler that sets the same state again returns at
// the first line instead of recursing.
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

// Compares before calling setText, whose own early return could not be seen from here; without
// this check onChange would run for unchanged text.
void Edit::userSetText(Bytes text) {
  if (text_ == text) return;
  setText(std::move(text));
  if (onChange) onChange();
}

ComboBox::ComboBox(std::string name, std::vector<Bytes> items)
    : Control(std::move(name)), items_(std::move(items)) {}

// With typed text the index is already -1, so passing -1 returns early and keeps that text, while
// 7 in a list of 3 items empties it.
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

void ComboBox::setText(Bytes text) {
  text_ = std::move(text);
  itemIndex_ = -1;
  changed.notify();
}

void ComboBox::userSetText(Bytes text) {
  setText(std::move(text));
  if (onChange) onChange();
}

// Unlike setItemIndex, ignores an index out of range, and choosing the item already selected still
// notifies and runs onChange.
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
  // Keeps one hint per item: 3 items with 1 hint get two empty ones, and surplus hints are
  // dropped.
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
  // Out-of-range values become -1 before the comparison, so a bad index with nothing selected
  // notifies nobody.
  int wanted = index >= 0 && index < static_cast<int>(items_.size()) ? index : -1;
  if (wanted == itemIndex_) return;
  itemIndex_ = wanted;
  changed.notify();
}

void ListBox::userClick(int index) {
  setItemIndex(index);
  click();
}

Memo::Memo(std::string name) : Control(std::move(name)) {}

void Memo::userKeyPress(char key) {
  if (onKeyPress) onKeyPress(key);
}

Grid::Grid(std::string name, int columns, int rows)
    : Control(std::move(name)), columns_(columns), rows_(rows),
      cells_(static_cast<std::size_t>(columns * rows)) {}

// Cells lie row by row: in a 3-column grid, column 2 of row 3 is element 3 * 3 + 2 = 11. The
// static empty value keeps the returned reference valid for a position outside the grid.
const Bytes& Grid::cell(int column, int row) const {
  static const Bytes kNone;
  if (column < 0 || column >= columns_ || row < 0 || row >= rows_) return kNone;
  return cells_[static_cast<std::size_t>(row * columns_ + column)];
}

void Grid::setCell(int column, int row, Bytes text) {
  if (column < 0 || column >= columns_ || row < 0 || row >= rows_) return;
  Bytes& target = cells_[static_cast<std::size_t>(row * columns_ + column)];
  if (target == text) return;
  target = std::move(text);
  cellChanged.notify(column, row);
}

// Starts at row 0, so the heading goes too; cells already empty are not reported.
void Grid::clearColumn(int column) {
  if (column < 0 || column >= columns_) return;
  for (int row = 0; row < rows_; ++row) setCell(column, row, {});
}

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

// Repeats setActivePage's test because that method does not say whether it changed the page, and
// onChange must run only if it did.
void PageControl::userSelect(int page) {
  if (page == activePage_ || page < 0 || page >= static_cast<int>(captions_.size())) return;
  setActivePage(page);
  if (onChange) onChange();
}

StatusBar::StatusBar(std::string name, std::vector<Bytes> panels)
    : Control(std::move(name)), panels_(std::move(panels)) {}

void StatusBar::setPanel(int index, Bytes text) {
  // at() throws std::out_of_range for a bad index, where Grid::setCell would ignore it.
  Bytes& target = panels_.at(static_cast<std::size_t>(index));
  if (target == text) return;
  target = std::move(text);
  panelChanged.notify(index);
}

MenuItem::MenuItem(std::string name, Bytes caption) : Control(std::move(name)), caption_(std::move(caption)) {}

}  // namespace lumtor
