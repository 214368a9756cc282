#pragma once
// Model objects for the window controls. Each holds the state a technician can observe and
// tells its observers when that state changes; a view mirrors them, tests read them directly.
//
// Rules shared by all controls:
// - click() is a click made from code: it runs the click handler at once, even on a disabled
//   control, and what the handler throws goes up to the caller.
// - Changes made from code (text, selection, page) never run change handlers; the user*()
//   entry points, used by the view, do.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/bytes.h"
#include "core/text/notifier.h"
#include "core/text/text_lines.h"

namespace lumtor {

using Observers = Notifier<>;

class Control {
 public:
  explicit Control(std::string name) : name_(std::move(name)) {}
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  virtual ~Control() = default;

  const std::string& name() const { return name_; }
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool visible() const { return visible_; }
  void setVisible(bool visible);
  const Bytes& hint() const { return hint_; }
  void setHint(Bytes hint) { hint_ = std::move(hint); }
  // What a screen reader says of a control that has neither caption nor hint to go by: the name
  // a person knows it by (a field is called by its label), and what it holds or does.
  const Bytes& spokenName() const { return spokenName_; }
  const Bytes& description() const { return description_; }
  void describeAs(Bytes spokenName, Bytes description = {});
  // Focus requests are counted so a view (and a test) can see each one.
  void setFocus();
  int focusRequests() const { return focusRequests_; }

  Observers changed;

 private:
  std::string name_;
  bool enabled_ = true;
  bool visible_ = true;
  Bytes hint_;
  Bytes spokenName_;
  Bytes description_;
  int focusRequests_ = 0;
};

class Button : public Control {
 public:
  Button(std::string name, Bytes caption, Bytes hint = {});
  const Bytes& caption() const { return caption_; }
  void click();
  void userClick();  // from the view: ignored while disabled or hidden
  std::function<void()> onClick;

  // Keyboard reach: a letter of the caption that Alt reaches it with while it is shown (0: none),
  // and a key that clicks it from anywhere in its window, named as "F1" (empty: none).
  char accessKey() const { return accessKey_; }
  const std::string& shortcut() const { return shortcut_; }
  void setKeys(char accessKey, std::string shortcut = {});

 private:
  Bytes caption_;
  char accessKey_ = 0;
  std::string shortcut_;
};

class CheckBox : public Control {
 public:
  CheckBox(std::string name, Bytes caption, bool checked = false);
  const Bytes& caption() const { return caption_; }
  bool checked() const { return checked_; }
  // Setting a new state from code runs the click handler; the same state runs nothing.
  void setChecked(bool checked);
  void userClick();  // toggles and runs the click handler
  void click() { setChecked(!checked_); }
  std::function<void()> onClick;

 private:
  Bytes caption_;
  bool checked_;
};

class Label : public Control {
 public:
  Label(std::string name, Bytes caption);
  const Bytes& caption() const { return caption_; }
  void setCaption(Bytes caption);

 private:
  Bytes caption_;
};

class Edit : public Control {
 public:
  explicit Edit(std::string name, Bytes text = {});
  const Bytes& text() const { return text_; }
  void setText(Bytes text);
  void userSetText(Bytes text);  // typing: runs the change handler
  std::function<void()> onChange;

 private:
  Bytes text_;
};

// Editable drop-down box.
class ComboBox : public Control {
 public:
  ComboBox(std::string name, std::vector<Bytes> items);
  const std::vector<Bytes>& items() const { return items_; }
  const Bytes& text() const { return text_; }
  int itemIndex() const { return itemIndex_; }
  // The same index changes nothing; -1 or an index past the last item clears the selection and
  // empties the text; any other index selects that item and shows its text.
  void setItemIndex(int index);
  void setText(Bytes text);             // from code: the text stands alone, index -1
  void userSetText(Bytes text);         // typing: index -1, runs the change handler
  void userSelect(int index);           // choosing an item: runs the change handler
  std::function<void()> onChange;

 private:
  std::vector<Bytes> items_;
  Bytes text_;
  int itemIndex_ = -1;
};

class ListBox : public Control {
 public:
  explicit ListBox(std::string name);
  const std::vector<Bytes>& items() const { return items_; }
  const std::vector<std::string>& itemHints() const { return itemHints_; }
  // Replacing the items clears the selection.
  void setItems(std::vector<Bytes> items, std::vector<std::string> hints = {});
  // One line drawn in the list's free space, never an item: why the list is empty, or why its
  // ports cannot be used. Empty for none.
  const Bytes& placeholderText() const { return placeholderText_; }
  void setPlaceholderText(Bytes text);
  int itemIndex() const { return itemIndex_; }
  void setItemIndex(int index);  // out of range: no selection
  void userClick(int index);     // selects and runs the click handler
  void click() { onClick ? onClick() : void(); }
  std::function<void()> onClick;

 private:
  std::vector<Bytes> items_;
  std::vector<std::string> itemHints_;
  Bytes placeholderText_;
  int itemIndex_ = -1;
};

// A multi-line memo. Its text is lines separated by CR LF; lines added through addLine end with
// CR LF, as the platform's memo keeps them. A trailing line break does not count as a line.
// A memo: its text is the lines it holds, and what is typed into it goes to its key handler.
class Memo : public Control, public TextLines {
 public:
  explicit Memo(std::string name);

  // A character typed into the memo: the view hands it over as one Windows-1252 byte.
  void userKeyPress(char key);
  std::function<void(char)> onKeyPress;
};

class Grid : public Control {
 public:
  Grid(std::string name, int columns, int rows);
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  const Bytes& cell(int column, int row) const;
  void setCell(int column, int row, Bytes text);  // outside the grid: ignored
  void clearColumn(int column);
  int row() const { return row_; }
  int column() const { return column_; }
  void userSelect(int column, int row);  // fixed row/column 0 cannot be selected
  std::function<void()> onClick;
  // Told of each cell whose text changed, with its column and row.
  Notifier<int, int> cellChanged;

 private:
  int columns_;
  int rows_;
  std::vector<Bytes> cells_;
  int row_ = 1;
  int column_ = 1;
};

class PageControl : public Control {
 public:
  PageControl(std::string name, std::vector<Bytes> captions);
  const std::vector<Bytes>& captions() const { return captions_; }
  int activePage() const { return activePage_; }
  void setActivePage(int page);  // from code: no change handler
  void userSelect(int page);     // runs the change handler when the page changes
  std::function<void()> onChange;

 private:
  std::vector<Bytes> captions_;
  int activePage_ = 0;
};

class StatusBar : public Control {
 public:
  StatusBar(std::string name, std::vector<Bytes> panels);
  const Bytes& panel(int index) const { return panels_.at(static_cast<std::size_t>(index)); }
  void setPanel(int index, Bytes text);
  int panelCount() const { return static_cast<int>(panels_.size()); }
  // Told of each panel whose text changed, with its index.
  Notifier<int> panelChanged;

 private:
  std::vector<Bytes> panels_;
};

// A menu entry of a pop-up menu.
class MenuItem : public Control {
 public:
  MenuItem(std::string name, Bytes caption);
  const Bytes& caption() const { return caption_; }
  void click() { onClick ? onClick() : void(); }
  std::function<void()> onClick;

 private:
  Bytes caption_;
};

}  // namespace lumtor
