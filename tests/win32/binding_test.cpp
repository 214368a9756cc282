// The Win32 controls bound to their models, in a window of the test's own: each model change
// reaches its control, each user action (real window messages to the control) reaches its model
// once, and the rules the Qt window keeps too: a change made from code runs no change handler, a
// check box set by code to a new state runs its click handler, a click from code runs even on a
// disabled control.
#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <memory>
#include <string>

#include "core/events/dispatcher.h"
#include "testing/recording_platform.h"
#include "win32/control_binder.h"
#include "win32/picture_window.h"
#include "win32/shown_text.h"
#include "win32/tool_images.h"
#include "win32/window.h"
#include "windows/wide_text.h"

namespace lumtor::win32_tests {
namespace {

using win32_ui::ControlBinder;
using win32_ui::createControl;
using win32_ui::windowText;

// A window whose controls tell the binder what they do.
class BoundWindow : public win32_ui::Window {
 public:
  // The binder is held by reference, so it has to be constructed before this window and outlive
  // it. The window is really shown, because IsWindowVisible, which the tests ask of child
  // controls, also answers no while a parent is hidden.
  explicit BoundWindow(ControlBinder& binder) : binder_(binder) {
    create(L"Ligações", WS_OVERLAPPEDWINDOW, 0, nullptr, 600, 400);
    ::ShowWindow(hwnd(), SW_SHOW);
  }

 protected:
  // Controls report clicks, picks and typing as messages to their parent, so the binder gets first
  // look at everything this window receives. What it takes ends here with result 0; the rest goes
  // on to the base class.
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (binder_.handles(message, wParam, lParam)) return 0;
    return Window::handle(message, wParam, lParam);
  }

 private:
  ControlBinder& binder_;
};

// One set of real controls and one binder for each test. Most actions are sent straight to a
// control on this thread, so their effects can be checked on the next line; only edits gathered
// into a frame need flush() or a run of the loop.
class Binding : public ::testing::Test {
 protected:
  // The members, the window among them, are already built when this body runs. The common control
  // classes only have to be registered before a test creates its first list view, tab, status bar
  // or tool bar.
  Binding() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
  }
  // Controls from here share one position, which is harmless because the input is sent to a
  // control's handle and not to a place on the screen.
  HWND make(const wchar_t* className, DWORD style, int width = 200, int height = 24) {
    return createControl(window.hwnd(), className, L"", WS_TABSTOP | style, 10, 10, width, height);
  }
  // A mouse click at a point of the control, as the user makes it.
  static void clickAt(HWND control, POINT at) {
    // The point is in the control's own client coordinates, x in the low word and y in the high
    // word.
    const LPARAM where = MAKELPARAM(at.x, at.y);
    ::SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, where);
    ::SendMessageW(control, WM_LBUTTONUP, 0, where);
  }
  // The key-up flags set bits 30 and 31, key was down and key is being released, as a real release
  // carries them. Sent directly, the key-down passes no TranslateMessage and so yields no
  // character; typed text needs type().
  static void key(HWND control, WPARAM virtualKey) {
    ::SendMessageW(control, WM_KEYDOWN, virtualKey, 1);
    ::SendMessageW(control, WM_KEYUP, virtualKey, 1 | (3u << 30));
  }
  // Each UTF-16 unit goes in as a finished character, so neither the keyboard layout nor the focus
  // matters.
  static void type(HWND control, const std::wstring& text) {
    for (wchar_t c : text) ::SendMessageW(control, WM_CHAR, c, 1);
  }
  void runLoopBriefly() { loop.runFor(50); }

  // The order of these members matters: each one refers to those above it, and destruction runs
  // backwards, so the window goes before the binder and the binder before the loop, dispatcher and
  // dialogs.
  doubles::RecordingDialogs dialogs;
  Dispatcher dispatcher{dialogs};
  windows_platform::Win32EventLoop loop;
  ControlBinder binder{dispatcher, loop};
  BoundWindow window{binder};
};

TEST_F(Binding, AButtonShowsItsModelAndRunsItsHandlerOncePerClick) {
  Button model("btnIniciar", "Iniciar", "Inicia a comunicação"_cp);
  model.setKeys('I');
  int clicks = 0;
  model.onClick = [&] { ++clicks; };
  HWND button = make(WC_BUTTONW, BS_PUSHBUTTON);
  binder.bind(button, model);
  // The & comes from setKeys('I'), not from the caption: it marks the letter that works as the
  // button's Alt key.
  EXPECT_EQ(windowText(button), L"&Iniciar");
  EXPECT_EQ(win32_ui::nameOf(button), "btnIniciar");

  ::SendMessageW(button, BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 1);

  struct Case {
    const char* name;
    std::function<void()> change;
    bool enabled, visible;
  };
  // The rows run in order on one model, each starting from the state the last one left: "shown
  // again" is enabled only because "hidden" enabled it first.
  const Case cases[] = {
      {"disabled", [&] { model.setEnabled(false); }, false, true},
      {"hidden", [&] { model.setEnabled(true), model.setVisible(false); }, true, false},
      {"shown again", [&] { model.setVisible(true); }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    EXPECT_EQ(::IsWindowEnabled(button) != FALSE, c.enabled);
    EXPECT_EQ(::IsWindowVisible(button) != FALSE, c.visible);
  }

  // The user cannot click a disabled button; the program can, and its handler runs.
  model.setEnabled(false);
  ::SendMessageW(button, BM_CLICK, 0, 0);
  // Still 1: the disabled control swallowed the click. model.click() below does not go through the
  // control, which makes it 2.
  EXPECT_EQ(clicks, 1);
  model.click();
  EXPECT_EQ(clicks, 2);

  // A focus request of the model moves the keyboard to the control.
  model.setEnabled(true);
  // The button has to be enabled again first, since Windows gives no keyboard focus to a disabled
  // window.
  model.setFocus();
  EXPECT_EQ(::GetFocus(), button);
}

TEST_F(Binding, ACheckBoxFollowsItsModelAndEveryNewStateRunsTheClickHandler) {
  CheckBox model("cbHexa", "Hexa", false);
  int clicks = 0;
  model.onClick = [&] { ++clicks; };
  // BS_CHECKBOX, unlike BS_AUTOCHECKBOX, does not change its own mark when clicked. The mark the
  // test sees after a click must therefore have come back from the model.
  HWND box = make(WC_BUTTONW, BS_CHECKBOX);
  binder.bind(box, model);
  EXPECT_EQ(windowText(box), L"Hexa");
  auto shownChecked = [&] { return ::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; };

  struct Case {
    const char* name;
    std::function<void()> act;
    bool checked;
    int clicks;
  };
  // The last number is the running total of handler runs. Setting true on a box already true
  // leaves it at 1, while each of the three clicks flips the state and adds one, ending unchecked
  // at 4.
  const Case cases[] = {
      {"set by code to a new state", [&] { model.setChecked(true); }, true, 1},
      {"set by code to the same state", [&] { model.setChecked(true); }, true, 1},
      {"clicked by the user", [&] { ::SendMessageW(box, BM_CLICK, 0, 0); }, false, 2},
      {"clicked by the user again", [&] { ::SendMessageW(box, BM_CLICK, 0, 0); }, true, 3},
      {"clicked from code", [&] { model.click(); }, false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.act();
    EXPECT_EQ(model.checked(), c.checked);
    EXPECT_EQ(shownChecked(), c.checked);
    EXPECT_EQ(clicks, c.clicks);
  }
}

TEST_F(Binding, AFieldShowsTheProgramsTextQuietlyAndTellsTheUsersTypingOnce) {
  Edit model("edPorta");
  int changes = 0;
  model.onChange = [&] { ++changes; };
  HWND edit = make(WC_EDITW, ES_AUTOHSCROLL);
  binder.bind(edit, model);

  model.setText("Configuração"_cp);
  EXPECT_EQ(windowText(edit), L"Configuração");
  EXPECT_EQ(changes, 0);

  ::SendMessageW(edit, EM_SETSEL, 0, -1);
  // The whole old text was selected just above, so the first letter replaces it and the others
  // follow. That replacement still counts as a single change.
  type(edit, L"cOm7é");
  // The model keeps one Windows-1252 byte a character, so é is \xe9 here, while the control holds
  // it as UTF-16.
  EXPECT_EQ(model.text(), "cOm7\xe9");
  EXPECT_EQ(changes, 5);  // one a key
  EXPECT_EQ(windowText(edit), L"cOm7é");
}

TEST_F(Binding, AnEditableBoxTellsPicksAndTypingButNotTheProgramsOwnChoices) {
  ComboBox model("cbSTBAUD", {"57600", "115200", "38400", "230400"});
  int changes = 0;
  model.onChange = [&] { ++changes; };
  // For a drop-down box the height takes in the opened list, hence 150 and not the height of one
  // line.
  HWND box = make(WC_COMBOBOXW, CBS_DROPDOWN | WS_VSCROLL, 150, 150);
  binder.bind(box, model);
  // Keys and characters have to go to the edit field inside the box, which is a window of its own;
  // hwndItem is its handle. The call fails unless cbSize is set beforehand.
  COMBOBOXINFO parts{};
  parts.cbSize = sizeof parts;
  ASSERT_TRUE(::GetComboBoxInfo(box, &parts));
  EXPECT_EQ(::SendMessageW(box, CB_GETCOUNT, 0, 0), 4);

  struct Case {
    const char* name;
    std::function<void()> act;
    int index;
    std::wstring text;
    int changes;
  };
  // The last number is again a running total. Code sets 1 and then "9600", which is no item and so
  // gives index -1, both without a change. Down from item 0 picks item 1 and makes it 1; typing
  // "1" over the selected text matches no whole item, so the index is -1 and the total 2.
  const Case cases[] = {
      {"chosen by code", [&] { model.setItemIndex(1); }, 1, L"115200", 0},
      {"text set by code", [&] { model.setText("9600"); }, -1, L"9600", 0},
      {"picked with the arrow key", [&] { model.setItemIndex(0), key(parts.hwndItem, VK_DOWN); }, 1, L"115200", 1},
      {"typed", [&] { ::SendMessageW(parts.hwndItem, EM_SETSEL, 0, -1), type(parts.hwndItem, L"1"); }, -1, L"1", 2},
      {"chosen and cleared by code", [&] { model.setItemIndex(2), model.setItemIndex(-1); }, -1, L"", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.act();
    EXPECT_EQ(model.itemIndex(), c.index);
    EXPECT_EQ(::SendMessageW(box, CB_GETCURSEL, 0, 0), c.index);
    EXPECT_EQ(windowText(box), c.text);
    // The model's text is Windows-1252 and the control's is wide, so both are turned into narrow
    // text of one encoding before they are compared.
    EXPECT_EQ(cp1252ToUtf8(model.text()), windows_platform::narrowed(c.text));
    EXPECT_EQ(changes, c.changes);
  }
}

TEST_F(Binding, AListShowsItsItemsAndEveryClickRunsTheClickHandlerOnce) {
  ListBox model("lbListaCOM");
  int clicks = 0;
  model.onClick = [&] { ++clicks; };
  // Without LBS_NOTIFY a list box does not tell its parent about selections, and no click would
  // reach the model.
  HWND list = make(WC_LISTBOXW, LBS_NOTIFY | WS_VSCROLL, 200, 120);
  binder.bind(list, model);
  model.setItems({"Porta Comunicação (COM1)"_cp, "USB Serial Port (COM3)"});
  model.setItemIndex(1);
  EXPECT_EQ(::SendMessageW(list, LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(::SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(clicks, 0);

  // The rectangle is asked of the control, so the click hits the item whatever the font height or
  // scroll position.
  auto itemCentre = [&](int index) {
    RECT item;
    ::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  };
  clickAt(list, itemCentre(0));
  EXPECT_EQ(model.itemIndex(), 0);
  EXPECT_EQ(clicks, 1);
  clickAt(list, itemCentre(0));  // the selected item again
  EXPECT_EQ(clicks, 2);
  // Moving the selection by keyboard counts as a click too: from item 0 to item 1, third run of
  // the handler.
  key(list, VK_DOWN);
  EXPECT_EQ(model.itemIndex(), 1);
  EXPECT_EQ(clicks, 3);

  // Emptying the list also drops the selection, but code did it, so the count stays at 3.
  model.setItems({});
  EXPECT_EQ(::SendMessageW(list, LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(clicks, 3);
}

TEST_F(Binding, AMemoShowsEachKindOfEditOfItsTextByTheNextFrame) {
  Memo model("mmLog");
  HWND memo = make(WC_EDITW, ES_MULTILINE | ES_READONLY | WS_VSCROLL, 300, 120);
  binder.bind(memo, model);
  struct Case {
    const char* name;
    std::function<void()> edit;
    std::wstring shown;
  };
  // Each row edits the text the previous row left. A CR at the end already shows as a full line
  // break, so the LF that arrives later changes nothing on screen; a lone LF, as in "a\nb", shows
  // as a full break as well. Taking off two characters removes that CR and LF, and the next
  // removal takes the V.
  const Case cases[] = {
      {"a line added", [&] { model.addLine("Porta COM fechada!"); }, L"Porta COM fechada!\r\n"},
      {"a piece ending in CR", [&] { model.appendText("Linha 001 - V\r"); }, L"Porta COM fechada!\r\nLinha 001 - V\r\n"},
      {"the LF of that CR", [&] { model.appendText("\n"); }, L"Porta COM fechada!\r\nLinha 001 - V\r\n"},
      {"a line at the top", [&] { model.insertLineAtTop("Início"_cp); },
       L"Início\r\nPorta COM fechada!\r\nLinha 001 - V\r\n"},
      {"the LF and the CR taken off", [&] { model.removeLastCharacter(), model.removeLastCharacter(); },
       L"Início\r\nPorta COM fechada!\r\nLinha 001 - V"},
      {"a character taken off", [&] { model.removeLastCharacter(); }, L"Início\r\nPorta COM fechada!\r\nLinha 001 - "},
      {"a whole new text", [&] { model.setText("a\nb"); }, L"a\r\nb"},
      {"cleared", [&] { model.clear(); }, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.edit();
    // Edits reach the control with the next frame, so the loop runs one frame's time and 50 ms to
    // spare before the text is read.
    loop.runFor(ControlBinder::kFrameMs + 50);
    EXPECT_EQ(windowText(memo), c.shown);
  }
  // Many pieces in one frame reach the control together, at once on a flush.
  for (int i = 0; i < 100; ++i) model.appendText("x");
  // The loop has not run since the hundred pieces were added; flush() alone has to bring them to
  // the control.
  binder.flush();
  EXPECT_EQ(windowText(memo), std::wstring(100, L'x'));
}

TEST_F(Binding, TheGridShowsItsCellsAndEachSelectionOfARowRunsTheClickHandlerOnce) {
  // Row 0 of the model holds the headings. The list view keeps those in its header, so it has 11
  // items for 12 rows, and model row r is item r - 1.
  Grid model("sgMonitor", 3, 12);
  model.setCell(0, 0, "ID");
  model.setCell(1, 0, "Status");
  for (int row = 1; row < 12; ++row) model.setCell(0, row, zeroPadded(row - 1, 2));
  int clicks = 0;
  model.onClick = [&] { ++clicks; };
  HWND grid = make(WC_LISTVIEWW, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 300, 300);
  binder.bind(grid, model, {30, 50, 185});
  auto cell = [&](int column, int row) {
    wchar_t text[64] = {};
    ListView_GetItemText(grid, row - 1, column, text, 64);
    return std::wstring(text);
  };
  EXPECT_EQ(ListView_GetItemCount(grid), 11);
  EXPECT_EQ(cell(0, 11), L"10");
  // The heading is not an item and is read from the column itself, into a buffer the caller
  // provides; the mask says that only the text is wanted.
  LVCOLUMNW heading{};
  wchar_t headingText[32] = {};
  heading.mask = LVCF_TEXT;
  heading.pszText = headingText;
  heading.cchTextMax = 32;
  ListView_GetColumn(grid, 1, &heading);
  EXPECT_EQ(std::wstring(headingText), L"Status");

  model.setCell(1, 4, "ON");
  model.setCell(2, 4, "a [61]");
  binder.flush();
  EXPECT_EQ(cell(1, 4), L"ON");
  EXPECT_EQ(cell(2, 4), L"a [61]");
  EXPECT_EQ(clicks, 0);

  ::SetFocus(grid);
  key(grid, VK_DOWN);
  // Row 2 is item 1, one step below the first data row. The key press runs the handler once,
  // although a list view sends several notifications when its selection moves.
  EXPECT_EQ(model.row(), 2);
  EXPECT_EQ(clicks, 1);
  // This message takes its input in the rectangle it fills: top carries the column and left the
  // kind of bounds wanted. The 4 sent with it is the item, which is row 5 of the model.
  RECT item{};
  item.top = 2;  // the third column
  item.left = LVIR_BOUNDS;
  ::SendMessageW(grid, LVM_GETSUBITEMRECT, 4, reinterpret_cast<LPARAM>(&item));
  clickAt(grid, {(item.left + item.right) / 2, (item.top + item.bottom) / 2});
  runLoopBriefly();
  // The row comes from the item and the column from where in it the click landed. Selecting and
  // clicking happen together here and still add only one to the count.
  EXPECT_EQ(model.row(), 5);
  EXPECT_EQ(model.column(), 2);
  EXPECT_EQ(clicks, 2);
}

TEST_F(Binding, ThePagesShowTheActivePageAndOnlyTheUsersTurnRunsTheChangeHandler) {
  PageControl model("pcPaginas", {"Porta", "Configuração"_cp, "Modo Teste", "Comunicação"_cp});
  int changes = 0;
  model.onChange = [&] { ++changes; };
  HWND tabs = make(WC_TABCONTROLW, 0, 400, 200);
  // One panel for each tab, all at the same place, so that showing a page means hiding the others.
  std::vector<HWND> pages;
  for (int i = 0; i < 4; ++i) pages.push_back(win32_ui::createPanel(window.hwnd(), 20, 40, 300, 100));
  binder.bind(tabs, model, pages);
  EXPECT_EQ(TabCtrl_GetItemCount(tabs), 4);
  // Gives the index of the visible page, or -1 when none is, and fails the test if two are visible
  // at once.
  auto shownPage = [&] {
    int shown = -1;
    for (int i = 0; i < 4; ++i) {
      if (::IsWindowVisible(pages[static_cast<std::size_t>(i)])) {
        EXPECT_EQ(shown, -1) << "two pages shown";
        shown = i;
      }
    }
    return shown;
  };
  EXPECT_EQ(shownPage(), 0);

  model.setActivePage(2);
  EXPECT_EQ(TabCtrl_GetCurSel(tabs), 2);
  EXPECT_EQ(shownPage(), 2);
  EXPECT_EQ(changes, 0);

  ::SetFocus(tabs);
  key(tabs, VK_RIGHT);
  EXPECT_EQ(model.activePage(), 3);
  EXPECT_EQ(shownPage(), 3);
  EXPECT_EQ(changes, 1);
  // Three steps lead from page 3 back to page 0, and each is a turn of its own: 1 + 3 = 4 changes.
  for (int left = 0; left < 3; ++left) key(tabs, VK_LEFT);
  EXPECT_EQ(model.activePage(), 0);
  EXPECT_EQ(shownPage(), 0);
  EXPECT_EQ(changes, 4);
}

TEST_F(Binding, LabelsAndStatusPanelsShowTheirTexts) {
  Label label("lbTERM", "00");
  StatusBar status("stbStatus", {"STATUS", "Desconectado"});
  HWND labelControl = make(WC_STATICW, SS_LEFT);
  // No place or size is given because a status bar lays itself along the bottom edge of its
  // parent.
  HWND statusControl = createControl(window.hwnd(), STATUSCLASSNAMEW, L"", 0, 0, 0, 0, 0);
  binder.bind(labelControl, label);
  binder.bind(statusControl, status);
  auto panel = [&](int index) {
    // SB_GETTEXTW is not told the size of the buffer, so it must stay longer than any panel text
    // used in this test.
    wchar_t text[128] = {};
    ::SendMessageW(statusControl, SB_GETTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return std::wstring(text);
  };
  EXPECT_EQ(windowText(labelControl), L"00");
  EXPECT_EQ(panel(1), L"Desconectado");
  label.setCaption("07");
  status.setPanel(1, "Conectado [COM3 : 115.200]");
  binder.flush();
  EXPECT_EQ(windowText(labelControl), L"07");
  EXPECT_EQ(panel(1), L"Conectado [COM3 : 115.200]");
}

TEST_F(Binding, AToolButtonIsNamedByItsHintAndRunsItsHandlerOncePerClick) {
  // The caption is empty, so the text the bar holds for this button can only be the hint.
  Button model("tbAjuda", {}, "Ajuda");
  int clicks = 0;
  model.onClick = [&] { ++clicks; };
  HWND bar = createControl(window.hwnd(), TOOLBARCLASSNAMEW, L"", TBSTYLE_FLAT | CCS_TOP, 0, 0, 0, 0);
  ::SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  ::SendMessageW(bar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
  // The bar must have been told the size of TBBUTTON, as done above, before bind() adds a button
  // to it.
  win32_ui::loadToolImages(bar);
  binder.bind(bar, win32_ui::ToolImage::Help, model);
  ::SendMessageW(bar, TB_AUTOSIZE, 0, 0);
  // The test did not choose the button's command id, so it reads the id back from the bar and uses
  // it to ask for the text and the enabled state.
  TBBUTTON button{};
  ASSERT_TRUE(::SendMessageW(bar, TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&button)));
  wchar_t text[64] = {};
  ::SendMessageW(bar, TB_GETBUTTONTEXTW, static_cast<WPARAM>(button.idCommand), reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::wstring(text), L"Ajuda");

  RECT place;
  ::SendMessageW(bar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&place));
  // A tool button is not a window and cannot be sent BM_CLICK. The click goes to the bar at the
  // button's centre, measured after TB_AUTOSIZE has settled the layout.
  const POINT centre{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
  clickAt(bar, centre);
  EXPECT_EQ(clicks, 1);
  model.setEnabled(false);
  EXPECT_FALSE(::SendMessageW(bar, TB_ISBUTTONENABLED, static_cast<WPARAM>(button.idCommand), 0));
  clickAt(bar, centre);
  EXPECT_EQ(clicks, 1);
  model.click();
  EXPECT_EQ(clicks, 2);
}

TEST_F(Binding, WhatAHandlerThrowsOnAUsersClickIsTheErrorReport) {
  Button model("btnGravar", "Gravar");
  // The exception must be caught before it leaves the window procedure, as it may not unwind
  // through the system's code that called it. Its message is expected in the dialogs the
  // dispatcher was given.
  model.onClick = [] { throw std::runtime_error("Porta COM fechada!"); };
  HWND button = make(WC_BUTTONW, BS_PUSHBUTTON);
  binder.bind(button, model);
  ::SendMessageW(button, BM_CLICK, 0, 0);
  ASSERT_EQ(dialogs.errorReports.size(), 1u);
  EXPECT_EQ(dialogs.errorReports[0], "Porta COM fechada!");
}

// What a screen reader (MSAA, and UI Automation over it) says of each control: a button and a
// check box by their captions, a field by its spoken name, given through the system's annotation.
// Wine has no annotation (E_NOTIMPL): there the binder must say why the names are missing instead.
TEST_F(Binding, ScreenReadersCallEachControlByItsCaptionItsLabelOrItsSpokenName) {
  Edit field("edPorta");
  field.describeAs("Porta", "Nome da porta serial da Comutadora, por exemplo COM3");
  Button button("btnGravar", "Gravar", "Grava configuração"_cp);
  CheckBox box("cbAdd", "Add", true);
  const HWND fieldControl = make(WC_EDITW, ES_AUTOHSCROLL);
  const HWND buttonControl = make(WC_BUTTONW, BS_PUSHBUTTON);
  const HWND boxControl = make(WC_BUTTONW, BS_CHECKBOX);
  binder.bind(fieldControl, field);
  binder.bind(buttonControl, button);
  binder.bind(boxControl, box);
  // Reads one text property of a control the way a screen reader does. The property is passed as a
  // member pointer, so the same steps serve the name and the description.
  auto spoken = [](HWND control, HRESULT (STDMETHODCALLTYPE IAccessible::*property)(VARIANT, BSTR*)) {
    IAccessible* accessible = nullptr;
    if (FAILED(::AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                            reinterpret_cast<void**>(&accessible)))) {
      return std::wstring(L"(no accessible object)");
    }
    // CHILDID_SELF asks about the control itself and not about one of its parts.
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    // Starting from null, a property that is not supplied comes out as an empty string. The caller
    // owns the string and the object, so both are released; SysFreeString accepts null.
    BSTR text = nullptr;
    (accessible->*property)(self, &text);
    std::wstring said = text ? std::wstring(text) : L"";
    ::SysFreeString(text);
    accessible->Release();
    return said;
  };
  struct Case {
    const char* name;
    HWND control;
    std::wstring spokenName;
  };
  // These two names come from the captions and need no annotation, so they are checked whether or
  // not the binder reports trouble.
  const Case cases[] = {
      {"button", buttonControl, L"Gravar"},
      {"check box", boxControl, L"Add"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(spoken(c.control, &IAccessible::get_accName), c.spokenName);
  }
  if (binder.accessibilityTrouble().empty()) {
    EXPECT_EQ(spoken(fieldControl, &IAccessible::get_accName), L"Porta");
    EXPECT_EQ(spoken(fieldControl, &IAccessible::get_accDescription), L"Nome da porta serial da Comutadora, por exemplo COM3");
  } else {
    // 0x80004001 is E_NOTIMPL. Any other failure gives a different text and fails the test.
    EXPECT_EQ(binder.accessibilityTrouble(), "a control's accessible name cannot be given (0x80004001)");
  }
}

// The picture the program carries decodes to the switcher's photograph: its size, and colours
// (a failed decoding leaves it black).
TEST(SwitcherPicture, DecodesToTheWholeColouredPhotograph) {
  SIZE size{};
  HBITMAP picture = win32_ui::loadSwitcherPicture(size);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(size.cx, 1672);
  EXPECT_EQ(size.cy, 1440);
  DIBSECTION section{};
  // Only a bitmap made as a DIB section fills the whole structure; for another kind the returned
  // size is smaller. The check thus also makes sure that bmBits below points to the pixels.
  ASSERT_EQ(::GetObjectW(picture, sizeof section, &section), static_cast<int>(sizeof section));
  const auto* pixels = static_cast<const std::uint32_t*>(section.dsBm.bmBits);
  std::set<std::uint32_t> colours;
  // Looks at about 2,400 of the 2.4 million pixels. The step is no divisor of the width, so the
  // samples wander across the columns. The mask drops the top byte, which is no part of the
  // colour; an all-black picture would leave one entry in the set.
  for (int i = 0; i < size.cx * size.cy; i += 997) colours.insert(pixels[i] & 0xFFFFFF);
  EXPECT_GT(colours.size(), 100u);
  ::DeleteObject(picture);
}

}  // namespace
}  // namespace lumtor::win32_tests
