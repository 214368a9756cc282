/*
 * Ties Win32 controls to the program's control models in both directions. Each bind sets a window
 * up from its model and subscribes to the model's changes; the user's input comes back through
 * handles(), which looks the sender up in the maps that the binds filled and runs the model's user
 * call inside userAction. The counter quiet_ tells notifications caused by the binder's own
 * updates from the user's. Changes to memo text, grid cells and status panels are gathered and
 * shown once per frame, the rest at once. Handlers hold the models by reference, so a model must
 * outlive the use of its window.
 */
#include "win32/control_binder.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "win32/accessible_names.h"
#include "win32/shown_text.h"
#include "windows/wide_text.h"

namespace lumtor::win32_ui {

namespace {

constexpr wchar_t kNameProperty[] = L"Lumtor.Name";
constexpr int kFirstToolCommand = 1000;

// A control's own messages, seen before its window procedure: `handler` returns true when it
// used the message up.
using Filter = std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)>;

// The Filter was allocated by filterMessages and belongs to the window from then on; WM_NCDESTROY
// is the last message a window gets, so it is freed there.
LRESULT CALLBACK filtered(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* filter = reinterpret_cast<Filter*>(data);
  if (message == WM_NCDESTROY) {
    ::RemoveWindowSubclass(hwnd, filtered, 1);
    delete filter;
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
  }
  LRESULT result = 0;
  if ((*filter)(message, wParam, lParam, result)) return result;
  return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

// The subclass id is fixed at 1, so a control takes one filter.
void filterMessages(HWND control, Filter filter) {
  ::SetWindowSubclass(control, filtered, 1, reinterpret_cast<DWORD_PTR>(new Filter(std::move(filter))));
}

bool textDiffers(HWND control, const std::wstring& text) { return windowText(control) != text; }

}  // namespace

// A window property holds only a handle-sized value, so the name is stored as a global atom and
// the atom as the property; nameOf goes the same way back.
void nameWindow(HWND control, const std::string& name) {
  ATOM atom = ::GlobalAddAtomW(windows_platform::widened(name).c_str());
  ::SetPropW(control, kNameProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(atom)));
}

std::string nameOf(HWND control) {
  auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(::GetPropW(control, kNameProperty)));
  if (!atom) return {};
  // An atom's name has at most 255 characters, so 256 units hold it with its NUL.
  wchar_t name[256] = {};
  UINT length = ::GlobalGetAtomNameW(atom, name, 256);
  return windows_platform::narrowed(std::wstring(name, length));
}

ControlBinder::ControlBinder(Dispatcher& dispatcher, windows_platform::Win32EventLoop& loop)
    : dispatcher_(dispatcher), loop_(loop) {}

ControlBinder::~ControlBinder() {
  if (tooltips_) ::DestroyWindow(tooltips_);
}

// Windows sends notifications such as EN_CHANGE inside the very call that changes the control, so
// raising quiet_ around the update lets the handlers ignore them. A counter rather than a flag
// lets updates nest, and Leave lowers it even when `update` throws.
void ControlBinder::quietly(const std::function<void()>& update) {
  ++quiet_;
  struct Leave {
    int& quiet;
    ~Leave() { --quiet; }
  } leave{quiet_};
  update();
}

// Shows the model's state now and after each `changed`, and returns the same function so that
// input handlers can run it once more. The subscription can outlast both binder and window, hence
// the two checks: `alive` expires with the binder's alive_, which must be tested before `this` is
// used, and IsWindow turns false once the window is destroyed.
std::function<void()> ControlBinder::follow(Control& model, HWND control, std::function<void()> refresh) {
  std::weak_ptr<int> alive = alive_;
  auto run = [this, alive, control, refresh = std::move(refresh)] {
    if (alive.expired() || !::IsWindow(control)) return;
    quietly(refresh);
  };
  model.changed.subscribe(run);
  run();
  return run;
}

// Order matters: the focus leaves before the control is disabled or hidden, and a requested focus
// is taken only after it has been enabled and shown, since a disabled window cannot get it.
// focusRequests() is compared as a counter: bound at 2 and now 3, the control takes the focus once
// and `focusSeen` becomes 3, so later refreshes do not pull the keyboard back.
void ControlBinder::applyCommon(HWND control, const Control& model, int& focusSeen) {
  // The style bit is the control's own state; IsWindowVisible would also be false while a parent,
  // such as an inactive page, is hidden, and would not match the model's.
  const bool shownNow = (::GetWindowLongPtrW(control, GWL_STYLE) & WS_VISIBLE) != 0;
  // A control that can no longer be used hands the keyboard on to the next one, so that it never
  // gets lost.
  if ((!model.enabled() || !model.visible()) && ::GetFocus() == control) {
    ::SetFocus(::GetNextDlgTabItem(::GetAncestor(control, GA_ROOT), control, FALSE));
  }
  if ((::IsWindowEnabled(control) != FALSE) != model.enabled()) ::EnableWindow(control, model.enabled());
  if (shownNow != model.visible()) ::ShowWindow(control, model.visible() ? SW_SHOWNA : SW_HIDE);
  if (model.focusRequests() != focusSeen) {
    focusSeen = model.focusRequests();
    ::SetFocus(control);
  }
}

void ControlBinder::describe(HWND control, const Control& model) {
  nameWindow(control, model.name());
  // A control is called by its caption, else its spoken name, else its hint, as in the Qt window;
  // the hint is its description where it is not its name.
  if (!model.spokenName().empty() || !model.description().empty()) {
    // A hint equal to the spoken name is not repeated: with both "Port" and no description set,
    // the description stays empty, while a different hint would be used for it.
    const Bytes& description = !model.description().empty() || model.hint() == model.spokenName() ? model.description()
                                                                                                     : model.hint();
    std::string trouble = annotate(control, model.spokenName(), description);
    if (accessibilityTrouble_.empty()) accessibilityTrouble_ = std::move(trouble);
  }
  if (model.hint().empty()) return;
  // One tooltip window serves all controls described here; it is made at the first hint and
  // destroyed with the binder.
  if (!tooltips_) {
    tooltips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, ::GetAncestor(control, GA_ROOT), nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
  }
  std::wstring hint = shown(model.hint());
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = ::GetParent(control);
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = hint.data();
  ::SendMessageW(tooltips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void ControlBinder::bind(HWND button, Button& model) {
  describe(button, model);
  // The caption is written once; the refresh below covers only what applyCommon does. An empty
  // caption leaves the window's text as it was created.
  if (!model.caption().empty()) ::SetWindowTextW(button, withAccessKey(model.caption(), model.accessKey()).c_str());
  // Starts at the model's present count, so that requests made before binding do not take the
  // focus.
  auto focusSeen = std::make_shared<int>(model.focusRequests());
  follow(model, button, [this, button, &model, focusSeen] { applyCommon(button, model, *focusSeen); });
  commands_[button] = [this, &model](int code) {
    if (code == BN_CLICKED) userAction([&model] { model.userClick(); });
  };
}

void ControlBinder::bind(HWND toolBar, int image, Button& model) {
  // Ids run on over all tool bars because toolCommands_ counts them together: the third button
  // bound gets 1002.
  const int command = kFirstToolCommand + static_cast<int>(toolCommands_.size());
  std::wstring hint = shown(model.hint());
  TBBUTTON button{};
  button.iBitmap = image;
  button.idCommand = command;
  button.fsState = TBSTATE_ENABLED;
  button.fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE;
  button.iString = reinterpret_cast<INT_PTR>(hint.c_str());
  ::SendMessageW(toolBar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&button));
  std::weak_ptr<int> alive = alive_;
  // A tool button has no window of its own, so follow and applyCommon do not fit: its state is set
  // on the bar by command id.
  auto refresh = [alive, toolBar, command, &model] {
    if (alive.expired() || !::IsWindow(toolBar)) return;
    ::SendMessageW(toolBar, TB_ENABLEBUTTON, command, MAKELPARAM(model.enabled(), 0));
    ::SendMessageW(toolBar, TB_HIDEBUTTON, command, MAKELPARAM(!model.visible(), 0));
  };
  model.changed.subscribe(refresh);
  refresh();
  toolCommands_[{toolBar, command}] = [this, &model] { userAction([&model] { model.userClick(); }); };
}

void ControlBinder::bind(HWND checkBox, CheckBox& model) {
  describe(checkBox, model);
  ::SetWindowTextW(checkBox, withAccessKey(model.caption(), 0).c_str());
  auto focusSeen = std::make_shared<int>(model.focusRequests());
  auto refresh = follow(model, checkBox, [this, checkBox, &model, focusSeen] {
    applyCommon(checkBox, model, *focusSeen);
    const WPARAM state = model.checked() ? BST_CHECKED : BST_UNCHECKED;
    if (static_cast<WPARAM>(::SendMessageW(checkBox, BM_GETCHECK, 0, 0)) != state) {
      ::SendMessageW(checkBox, BM_SETCHECK, state, 0);
    }
  });
  // The box is no automatic one: the model decides its state, the box shows it.
  commands_[checkBox] = [this, &model, refresh](int code) {
    if (code != BN_CLICKED) return;
    userAction([&model] { model.userClick(); });
    refresh();
  };
}

void ControlBinder::bind(HWND label, Label& model) {
  describe(label, model);
  auto focusSeen = std::make_shared<int>(model.focusRequests());
  follow(model, label, [this, label, &model, focusSeen] {
    applyCommon(label, model, *focusSeen);
    const std::wstring text = shown(model.caption());
    if (textDiffers(label, text)) ::SetWindowTextW(label, text.c_str());
  });
}

void ControlBinder::bind(HWND edit, Edit& model) {
  describe(edit, model);
  auto focusSeen = std::make_shared<int>(model.focusRequests());
  auto refresh = follow(model, edit, [this, edit, &model, focusSeen] {
    applyCommon(edit, model, *focusSeen);
    const std::wstring text = shown(model.text());
    // Writing equal text again would put the caret back at the start while the user types, so it
    // is written only when it differs.
    if (textDiffers(edit, text)) ::SetWindowTextW(edit, text.c_str());
  });
  // Every change of the text that the program did not make is the user's: keys, paste, undo.
  commands_[edit] = [this, edit, &model, refresh](int code) {
    if (code != EN_CHANGE || quiet_ > 0) return;
    userAction([&model, text = typed(windowText(edit))] { model.userSetText(text); });
    // If the model kept something other than what was typed, this puts the model's text back into
    // the field.
    refresh();
  };
}

void ControlBinder::bind(HWND comboBox, ComboBox& model) {
  describe(comboBox, model);
  // The items are filled in once. List positions serve as the model's indexes, so the box must not
  // sort them.
  quietly([&] {
    ::SendMessageW(comboBox, CB_RESETCONTENT, 0, 0);
    for (const Bytes& item : model.items()) {
      ::SendMessageW(comboBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown(item).c_str()));
    }
  });
  auto focusSeen = std::make_shared<int>(model.focusRequests());
  auto refresh = follow(model, comboBox, [this, comboBox, &model, focusSeen] {
    applyCommon(comboBox, model, *focusSeen);
    const std::wstring text = shown(model.text());
    // The index goes before the text, because CB_SETCURSEL also replaces the text of the edit
    // part. CB_GETCURSEL gives -1 for no selection, which equals an item index of -1.
    if (static_cast<int>(::SendMessageW(comboBox, CB_GETCURSEL, 0, 0)) != model.itemIndex()) {
      ::SendMessageW(comboBox, CB_SETCURSEL, static_cast<WPARAM>(model.itemIndex()), 0);
    }
    if (textDiffers(comboBox, text)) ::SetWindowTextW(comboBox, text.c_str());
  });
  commands_[comboBox] = [this, comboBox, &model, refresh](int code) {
    if (quiet_ > 0) return;
    if (code == CBN_SELCHANGE) {
      // At CBN_SELCHANGE the edit part can still hold the old text, so the new choice is read as
      // an index.
      const int index = static_cast<int>(::SendMessageW(comboBox, CB_GETCURSEL, 0, 0));
      userAction([&model, index] { model.userSelect(index); });
      refresh();
    } else if (code == CBN_EDITCHANGE) {
      userAction([&model, text = typed(windowText(comboBox))] { model.userSetText(text); });
      refresh();
    }
  };
}

void ControlBinder::bind(HWND listBox, ListBox& model) {
  describe(listBox, model);
  // A copy of the items last put in the list: refilling drops the selection and the scroll
  // position, so it is done only when they differ.
  auto shownItems = std::make_shared<std::vector<Bytes>>();
  auto focusSeen = std::make_shared<int>(model.focusRequests());
  auto refresh = follow(model, listBox, [this, listBox, &model, shownItems, focusSeen] {
    applyCommon(listBox, model, *focusSeen);
    if (*shownItems != model.items()) {
      ::SendMessageW(listBox, LB_RESETCONTENT, 0, 0);
      for (const Bytes& item : model.items()) {
        ::SendMessageW(listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown(item).c_str()));
      }
      *shownItems = model.items();
    }
    if (static_cast<int>(::SendMessageW(listBox, LB_GETCURSEL, 0, 0)) != model.itemIndex()) {
      ::SendMessageW(listBox, LB_SETCURSEL, static_cast<WPARAM>(model.itemIndex()), 0);
    }
    ::InvalidateRect(listBox, nullptr, TRUE);
  });
  // An empty list draws why it is empty in its free space.
  filterMessages(listBox, [listBox, &model](UINT message, WPARAM, LPARAM, LRESULT& result) {
    if (message != WM_PAINT || ::SendMessageW(listBox, LB_GETCOUNT, 0, 0) > 0 || model.placeholderText().empty()) {
      return false;
    }
    // The list's own painting is skipped, so BeginPaint and EndPaint have to run here; without
    // them the area stays invalid and Windows keeps sending WM_PAINT.
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(listBox, &paint);
    RECT area;
    ::GetClientRect(listBox, &area);
    ::FillRect(dc, &area, ::GetSysColorBrush(COLOR_WINDOW));
    ::InflateRect(&area, -4, -4);
    HGDIOBJ oldFont = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(listBox, WM_GETFONT, 0, 0)));
    ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
    ::SetBkMode(dc, TRANSPARENT);
    std::wstring text = shown(model.placeholderText());
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_WORDBREAK | DT_NOPREFIX);
    ::SelectObject(dc, oldFont);
    ::EndPaint(listBox, &paint);
    result = 0;
    return true;
  });
  // Every click runs the click handler, the selected item's too; keyboard moves run it as they
  // move the selection.
  commands_[listBox] = [this, listBox, &model, refresh](int code) {
    if (code != LBN_SELCHANGE || quiet_ > 0) return;
    const int index = static_cast<int>(::SendMessageW(listBox, LB_GETCURSEL, 0, 0));
    userAction([&model, index] { model.userClick(index); });
    refresh();
  };
}

void ControlBinder::bind(HWND memo, Memo& model) {
  describe(memo, model);
  ::SendMessageW(memo, EM_SETLIMITTEXT, 0, 0);
  quietly([&] { ::SetWindowTextW(memo, memoShown(model.text()).c_str()); });
  auto focusSeen = std::make_shared<int>(model.focusRequests());
  follow(model, memo, [this, memo, &model, focusSeen] { applyCommon(memo, model, *focusSeen); });
  // What was appended since the last frame is added at the end; any other change shows the
  // whole text anew.
  struct Edits {
    Bytes appended;
    bool whole = false;
  };
  auto edits = std::make_shared<Edits>();
  std::weak_ptr<int> alive = alive_;
  auto pending = std::make_shared<Pending>();
  // Two appends of "AB" and "CD" between frames make one insertion of "ABCD". Once `whole` is set,
  // the text is read afresh from the model and the gathered pieces are not used.
  pending->apply = [this, memo, &model, edits] {
    if (!::IsWindow(memo)) return;
    quietly([&] {
      if (edits->whole) {
        ::SetWindowTextW(memo, memoShown(model.text()).c_str());
      } else if (!edits->appended.empty()) {
        // An empty selection at the end makes EM_REPLACESEL insert there instead of replacing
        // text.
        const auto end = static_cast<WPARAM>(::GetWindowTextLengthW(memo));
        ::SendMessageW(memo, EM_SETSEL, end, static_cast<LPARAM>(end));
        ::SendMessageW(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(memoShown(edits->appended).c_str()));
      }
      ::SendMessageW(memo, EM_SCROLLCARET, 0, 0);
    });
    *edits = Edits();
  };
  model.edited.subscribe([this, alive, edits, pending](Memo::Edit edit, const Bytes& piece) {
    if (alive.expired()) return;
    // `whole` stays set until the frame, since the model's full text will then hold later appends
    // too.
    if (edit == Memo::Edit::Appended && !edits->whole) {
      edits->appended += piece;
    } else if (!(edit == Memo::Edit::LastCharacterRemoved && piece.empty())) {
      edits->whole = true;  // an empty piece: the LF of a CR LF pair, nothing changes on screen
    }
    request(pending);
  });
}

void ControlBinder::bind(HWND listView, Grid& model, const std::vector<int>& widths) {
  describe(listView, model);
  ListView_SetExtendedListViewStyle(listView, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  // Row 0 of the model holds the headings, so model row r is list item r - 1 throughout this
  // method: row 1 is item 0.
  for (int column = 0; column < model.columns(); ++column) {
    std::wstring heading = shown(model.cell(column, 0));
    LVCOLUMNW entry{};
    entry.mask = LVCF_TEXT | LVCF_WIDTH;
    entry.cx = static_cast<std::size_t>(column) < widths.size() ? widths[static_cast<std::size_t>(column)] : 80;
    entry.pszText = heading.data();
    ListView_InsertColumn(listView, column, &entry);
  }
  quietly([&] {
    for (int row = 1; row < model.rows(); ++row) {
      std::wstring first = shown(model.cell(0, row));
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = row - 1;
      item.pszText = first.data();
      ListView_InsertItem(listView, &item);
      for (int column = 1; column < model.columns(); ++column) {
        std::wstring text = shown(model.cell(column, row));
        ListView_SetItemText(listView, row - 1, column, text.data());
      }
    }
    ListView_SetItemState(listView, model.row() - 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  });
  auto focusSeen = std::make_shared<int>(model.focusRequests());
  follow(model, listView, [this, listView, &model, focusSeen] { applyCommon(listView, model, *focusSeen); });
  auto dirty = std::make_shared<std::vector<std::pair<int, int>>>();
  auto pending = std::make_shared<Pending>();
  // Only positions are gathered; the text is read here, so a cell changed five times within a
  // frame is written once, with its last value.
  pending->apply = [this, listView, &model, dirty] {
    if (!::IsWindow(listView)) return;
    quietly([&] {
      for (auto [column, row] : *dirty) {
        std::wstring text = shown(model.cell(column, row));
        if (row == 0) {
          LVCOLUMNW entry{};
          entry.mask = LVCF_TEXT;
          entry.pszText = text.data();
          ListView_SetColumn(listView, column, &entry);
        } else {
          ListView_SetItemText(listView, row - 1, column, text.data());
        }
      }
    });
    dirty->clear();
  };
  std::weak_ptr<int> alive = alive_;
  model.cellChanged.subscribe([this, alive, dirty, pending](int column, int row) {
    if (alive.expired()) return;
    std::pair cell{column, row};
    if (std::find(dirty->begin(), dirty->end(), cell) == dirty->end()) dirty->push_back(cell);
    request(pending);
  });
  // A mouse click runs the click handler once, the current row's too; a keyboard move runs it as
  // the selection moves. The selection a click makes on its way is the click's, not a move.
  auto pressing = std::make_shared<bool>(false);
  filterMessages(listView, [listView, pressing](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message != WM_LBUTTONDOWN) return false;
    *pressing = true;
    // The list's own handling runs inside this call, so the LVN_ITEMCHANGED it sends finds
    // `pressing` set. Returning false instead would leave no place to clear the flag afterwards.
    result = ::DefSubclassProc(listView, message, wParam, lParam);
    *pressing = false;
    return true;
  });
  // The list has already moved its selection by itself; this sets it to the model's row, in case
  // the model settled on another.
  auto showModelRow = [this, listView, &model] {
    quietly([&] {
      ListView_SetItemState(listView, model.row() - 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    });
  };
  notifications_[listView] = [this, &model, pressing, showModelRow](const NMHDR& header) {
    if (quiet_ > 0) return;
    if (header.code == NM_CLICK) {
      const auto& click = reinterpret_cast<const NMITEMACTIVATE&>(header);
      if (click.iItem < 0) return;
      const int row = click.iItem + 1;
      const int column = click.iSubItem;
      userAction([&model, row, column] { model.userSelect(column, row); });
      showModelRow();
    } else if (header.code == LVN_ITEMCHANGED && !*pressing) {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
      // A move changes the state of more than one item; only the one that gains the focus counts.
      // Item 1 gaining it selects model row 2 and keeps the model's column.
      if (change.iItem < 0 || !(change.uNewState & LVIS_FOCUSED) || (change.uOldState & LVIS_FOCUSED)) return;
      const int row = change.iItem + 1;
      userAction([&model, row] { model.userSelect(model.column(), row); });
      showModelRow();
    }
  };
}

void ControlBinder::bind(HWND tabs, PageControl& model, std::vector<HWND> pages) {
  describe(tabs, model);
  quietly([&] {
    for (std::size_t page = 0; page < model.captions().size(); ++page) {
      std::wstring caption = shown(model.captions()[page]);
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = caption.data();
      TabCtrl_InsertItem(tabs, static_cast<int>(page), &item);
    }
  });
  auto focusSeen = std::make_shared<int>(model.focusRequests());
  auto refresh = follow(model, tabs, [this, tabs, &model, pages, focusSeen] {
    applyCommon(tabs, model, *focusSeen);
    if (TabCtrl_GetCurSel(tabs) != model.activePage()) TabCtrl_SetCurSel(tabs, model.activePage());
    HWND focus = ::GetFocus();
    for (std::size_t page = 0; page < pages.size(); ++page) {
      const bool active = static_cast<int>(page) == model.activePage();
      // The keyboard stays in the window: a control of a page going out of sight gives the
      // focus to the tabs.
      if (!active && focus && ::IsChild(pages[page], focus)) ::SetFocus(tabs);
      ::ShowWindow(pages[page], active ? SW_SHOWNA : SW_HIDE);
    }
  });
  notifications_[tabs] = [this, tabs, &model, refresh](const NMHDR& header) {
    if (header.code != TCN_SELCHANGE || quiet_ > 0) return;
    const int page = TabCtrl_GetCurSel(tabs);
    userAction([&model, page] { model.userSelect(page); });
    // If the model stayed on another page, this takes the tabs and the pages back to it.
    refresh();
  };
}

void ControlBinder::bind(HWND statusBar, StatusBar& model) {
  nameWindow(statusBar, model.name());
  std::vector<int> edges;
  const int widths[] = {60, 120};
  int right = 0;
  for (int i = 0; i < model.panelCount(); ++i) {
    // SB_SETPARTS wants right edges, not widths, and -1 runs the last panel to the end of the bar:
    // four panels give 60, 180, 300 and -1.
    right += i < 2 ? widths[i] : 120;
    edges.push_back(i + 1 == model.panelCount() ? -1 : right);
  }
  ::SendMessageW(statusBar, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
  auto show = [statusBar, &model](int index) {
    ::SendMessageW(statusBar, SB_SETTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(shown(model.panel(index)).c_str()));
  };
  for (int i = 0; i < model.panelCount(); ++i) show(i);
  auto dirty = std::make_shared<std::vector<int>>();
  auto pending = std::make_shared<Pending>();
  pending->apply = [statusBar, show, dirty] {
    if (::IsWindow(statusBar)) {
      for (int index : *dirty) show(index);
    }
    dirty->clear();
  };
  std::weak_ptr<int> alive = alive_;
  model.panelChanged.subscribe([this, alive, dirty, pending](int index) {
    if (alive.expired()) return;
    if (std::find(dirty->begin(), dirty->end(), index) == dirty->end()) dirty->push_back(index);
    request(pending);
  });
}

// The items are held by pointer and not owned, so they must live as long as the menu can open.
void ControlBinder::bindMenu(HWND owner, std::vector<MenuItem*> items) { menus_[owner] = std::move(items); }

bool ControlBinder::contextMenu(HWND control, LPARAM at) {
  auto menu = menus_.find(control);
  if (menu == menus_.end()) return false;
  // These macros keep the sign: on a monitor to the left of the main one, x is negative.
  POINT point{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
  if (at == -1) {  // the menu key: under the control's corner
    RECT area;
    ::GetWindowRect(control, &area);
    point = {area.left + 4, area.top + 4};
  }
  HMENU popup = ::CreatePopupMenu();
  // Ids are positions plus one, as TrackPopupMenu returns 0 when nothing was chosen. Hidden items
  // are left out but keep their number: with the second of three hidden the ids are 1 and 3, and
  // `chosen - 1` still finds the right item.
  for (std::size_t i = 0; i < menu->second.size(); ++i) {
    const MenuItem& item = *menu->second[i];
    if (!item.visible()) continue;
    ::AppendMenuW(popup, MF_STRING | (item.enabled() ? 0 : MF_GRAYED), i + 1, shown(item.caption()).c_str());
  }
  const auto chosen = static_cast<std::size_t>(
      ::TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, 0, ::GetAncestor(control, GA_ROOT), nullptr));
  ::DestroyMenu(popup);
  if (chosen > 0 && chosen <= menu->second.size()) {
    MenuItem& item = *menu->second[chosen - 1];
    userAction([&item] {
      // The menu runs its own message loop, in which events can change the item, so its state is
      // checked again before the click.
      if (item.enabled() && item.visible()) item.click();
    });
  }
  return true;
}

bool ControlBinder::handles(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: return command(wParam, lParam);
    case WM_NOTIFY: return notify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_CONTEXTMENU: return contextMenu(reinterpret_cast<HWND>(wParam), lParam);
    default: return false;
  }
}

bool ControlBinder::command(WPARAM wParam, LPARAM lParam) {
  auto control = reinterpret_cast<HWND>(lParam);
  // A tool button's message carries the bar's window and the button's id, so it is looked up by
  // both. For other controls the window is enough, and the high word is the notification code.
  // Commands from menus and accelerators carry no window.
  if (auto tool = toolCommands_.find({control, LOWORD(wParam)}); tool != toolCommands_.end()) {
    tool->second();
    return true;
  }
  auto found = commands_.find(control);
  if (found == commands_.end()) return false;
  found->second(HIWORD(wParam));
  return true;
}

bool ControlBinder::notify(const NMHDR& header) {
  auto found = notifications_.find(header.hwndFrom);
  if (found == notifications_.end()) return false;
  found->second(header);
  return true;
}

// Queues a deferred update once, however often it is asked for before it runs, and posts one frame
// for all that are waiting.
void ControlBinder::request(const std::shared_ptr<Pending>& pending) {
  if (!pending->queued) {
    pending->queued = true;
    queued_.push_back(pending);
  }
  if (frameDue_) return;
  frameDue_ = true;
  // Keeps frames kFrameMs apart: with the last at 1000 ms and the clock at 1004, the wait is
  // kFrameMs - 4. After a longer pause the difference is negative and becomes 0, so a lone change
  // is not held back.
  const std::int64_t wait = std::max<std::int64_t>(0, lastFrameMs_ + kFrameMs - loop_.nowMs());
  std::weak_ptr<int> alive = alive_;
  loop_.post(wait, [this, alive] {
    if (!alive.expired()) frame();
  });
}

void ControlBinder::frame() {
  // Cleared before flush, so that a change made while the updates run can post the next frame.
  frameDue_ = false;
  lastFrameMs_ = loop_.nowMs();
  flush();
}

void ControlBinder::flush() {
  std::vector<std::shared_ptr<Pending>> queued;
  // The list is swapped out, and each flag cleared before apply(), so that an update asked for
  // again meanwhile joins the next round instead of altering the list being walked or getting
  // lost.
  queued.swap(queued_);
  for (auto& pending : queued) {
    pending->queued = false;
    pending->apply();
  }
}

}  // namespace lumtor::win32_ui
