/*
 * Builds the main window, with a tool bar, four tabbed pages, a log, a grid and a status bar, and
 * binds the controls to the models of the application's form. The constructor makes the parts and
 * then calls layOut, which runs again at each WM_SIZE. Messages go to the binder first; `handle`
 * deals with what is left, namely Esc, colours, sizing and closing. Keys typed in the
 * communication memo take their own path, through a subclass procedure that hands them to the form
 * as bytes. User actions run through the dispatcher.
 */
#include "win32/main_window.h"

#include <commctrl.h>

#include <algorithm>

#include "core/app/lumtor.h"
#include "win32/shown_text.h"
#include "win32/tool_images.h"

namespace lumtor::win32_ui {

namespace {

// Distance from the tool bar to the log and grid. It must exceed the 166 pixels that the tab
// control takes in layOut (4 of gap and 162 of height).
constexpr int kUpperPanelHeight = 195;
constexpr int kLogPanelWidth = 378;
constexpr DWORD kButton = WS_TABSTOP | BS_PUSHBUTTON;
// BS_CHECKBOX does not flip its mark on a click as BS_AUTOCHECKBOX does, so the mark follows the
// model.
constexpr DWORD kCheckBox = WS_TABSTOP | BS_CHECKBOX;
constexpr DWORD kLabel = SS_LEFT | SS_NOPREFIX;
// A read-only edit asks for its colours with WM_CTLCOLORSTATIC, not WM_CTLCOLOREDIT; `handle`
// relies on this for both memos.
constexpr DWORD kMemo = WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;

// A key that types a character into the communication memo: every one but Tab, which moves the
// focus as anywhere else.
LRESULT keysOfTheTerminal(const MSG* message) {
  // The pointer is null when the question is not about a particular key; the answer then claims
  // all keys. DLGC_WANTALLKEYS also brings Enter and Esc here, which dialog key handling would
  // otherwise take.
  if (message && message->message == WM_KEYDOWN && message->wParam == VK_TAB) return DLGC_WANTCHARS | DLGC_WANTARROWS;
  return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS;
}

// Sits in front of the edit's own procedure. WM_CHAR ends here, so the edit does not see the
// character; the form's model receives it as a key press instead. `data` is the address of the
// application, which must outlive the memo.
LRESULT CALLBACK terminalKeys(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* app = reinterpret_cast<Lumtor*>(data);
  switch (message) {
    case WM_GETDLGCODE: return keysOfTheTerminal(reinterpret_cast<const MSG*>(lParam));
    case WM_CHAR: {
      const auto key = static_cast<wchar_t>(wParam);
      // A tab character can still arrive, for example from Ctrl+I; it is swallowed.
      if (key == L'\t') return 0;
      // Control characters (Enter, Esc, Backspace) are keys of the terminal too; any other
      // character is its one Windows-1252 byte.
      const Bytes bytes = key < 0x20 || key == 0x7f ? Bytes(1, static_cast<char>(key)) : typed(std::wstring(1, key));
      // Enter goes out as the byte 0x0d without conversion, and é as the byte 0xe9. Each byte is a
      // dispatcher action of its own.
      for (char byte : bytes) app->dispatcher().run([app, byte] { app->form().mmComunicacao.userKeyPress(byte); });
      return 0;
    }
    // The subclass must be taken off before the window is gone; the break then lets the message go
    // on down the chain.
    case WM_NCDESTROY: ::RemoveWindowSubclass(hwnd, terminalKeys, 1); break;
    default: break;
  }
  return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace

// layOut comes last because it measures the tool bar and status bar and moves the controls made by
// the three build methods.
MainWindow::MainWindow(Lumtor& app, windows_platform::Win32EventLoop& loop)
    : app_(app), binder_(app.dispatcher(), loop) {
  create(shown(app.form().caption), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, nullptr, kOuterWidth, kOuterHeight);
  nameWindow(hwnd(), "fmLumtor");
  buildToolBar();
  buildUpperPanel();
  buildLowerArea();
  statusBar_ = createControl(hwnd(), STATUSCLASSNAMEW, L"", 0, 0, 0, 0, 0);
  binder_.bind(statusBar_, app_.form().stbStatus);
  layOut();
}

// Buttons stand in the order of the calls. The bar must learn the size of TBBUTTON before the
// first button is added, and the images are loaded before the buttons that refer to them by index.
void MainWindow::buildToolBar() {
  MainForm& f = app_.form();
  toolBar_ = createControl(hwnd(), TOOLBARCLASSNAMEW, L"", TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_TOP | CCS_NODIVIDER, 0,
                           0, 0, 0);
  nameWindow(toolBar_, "ToolBar1");
  ::SendMessageW(toolBar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  // The hints are the buttons' names and their tips, not text under the pictures.
  ::SendMessageW(toolBar_, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
  loadToolImages(toolBar_);
  binder_.bind(toolBar_, ToolImage::Explore, f.tbExplorar);
  binder_.bind(toolBar_, ToolImage::DeviceManager, f.tbGerenciador);
  binder_.bind(toolBar_, ToolImage::NetworkFile, f.tbArquivoConfiguracao);
  binder_.bind(toolBar_, ToolImage::GenerateFile, f.tbGerarArquivo);
  // The gap has no model, so it is added directly, between the bindings of its two neighbours.
  TBBUTTON gap{};
  gap.iBitmap = 85;  // a separator's width
  gap.fsStyle = BTNS_SEP;
  ::SendMessageW(toolBar_, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&gap));
  binder_.bind(toolBar_, ToolImage::Settings, f.tbConfiguracaoPrograma);
  binder_.bind(toolBar_, ToolImage::Help, f.tbAjuda);
  binder_.bind(toolBar_, addSwitcherThumbnail(toolBar_), f.tbImagemComutadora);
  ::SendMessageW(toolBar_, TB_AUTOSIZE, 0, 0);
}

void MainWindow::buildUpperPanel() {
  MainForm& f = app_.form();
  tabs_ = createControl(hwnd(), WC_TABCONTROLW, L"", WS_TABSTOP | WS_CLIPSIBLINGS, 0, 0, 545, 162);
  ::SendMessageW(tabs_, WM_SETFONT, reinterpret_cast<WPARAM>(boldFont(10)), FALSE);
  // The pages are siblings of the tab control, not its children, and their index matches the
  // tab's. The list must be complete before the bind below, which takes the vector by value.
  for (int i = 0; i < 4; ++i) pages_.push_back(createPanel(hwnd(), 0, 0, 10, 10));
  binder_.bind(tabs_, f.pcPaginas, pages_);
  buildPortPage(pages_[0]);
  buildConfigurationPage(pages_[1]);
  buildTestPage(pages_[2]);
  buildCommunicationPage(pages_[3]);
  termTitle_ = createControl(hwnd(), WC_STATICW, L"", kLabel, 0, 0, 50, 18);
  term_ = createControl(hwnd(), WC_STATICW, L"", kLabel, 0, 0, 40, 18);
  for (HWND label : {termTitle_, term_}) {
    ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(boldFont(10)), FALSE);
    // Labels in red_ get their text colour when they ask for it in `handle`, not here.
    red_.push_back(label);
  }
  binder_.bind(termTitle_, f.lbTermTitulo);
  binder_.bind(term_, f.lbTERM);
  logEntrada_ = createControl(hwnd(), WC_BUTTONW, L"", kCheckBox, 0, 0, 110, 20);
  ::SendMessageW(logEntrada_, WM_SETFONT, reinterpret_cast<WPARAM>(boldFont(8)), FALSE);
  binder_.bind(logEntrada_, f.cbLogEntrada);
}

// Positions are relative to the page. The three buttons end at 176 + 100 = 276, level with the
// right edge of the edit above (8 + 268). The hand cursor is set on the window class, so it
// applies to other list boxes of that class in this process too.
void MainWindow::buildPortPage(HWND page) {
  MainForm& f = app_.form();
  HWND edPorta = createControl(page, WC_EDITW, L"", WS_TABSTOP | ES_AUTOHSCROLL, 8, 8, 268, 22, WS_EX_CLIENTEDGE);
  HWND btnIniciar = createControl(page, WC_BUTTONW, L"", kButton, 8, 38, 80, 26);
  HWND btnParar = createControl(page, WC_BUTTONW, L"", kButton, 92, 38, 80, 26);
  HWND btnCancelar = createControl(page, WC_BUTTONW, L"", kButton, 176, 38, 100, 26);
  HWND list = createControl(page, WC_LISTBOXW, L"", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 284, 4,
                            244, 118, WS_EX_CLIENTEDGE);
  ::SetClassLongPtrW(list, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(::LoadCursorW(nullptr, IDC_HAND)));
  binder_.bind(edPorta, f.edPorta);
  binder_.bind(btnIniciar, f.btnIniciar);
  binder_.bind(btnParar, f.btnParar);
  binder_.bind(btnCancelar, f.btnCancelar);
  binder_.bind(list, f.lbListaCOM);
  // The binder keeps pointers to menu items, so the form must outlive the binder's use of them.
  binder_.bindMenu(list, {&f.miAtualiza});
}

// Makes one line of label, box and button per setting row, 34 pixels apart: y is 8, then 42, then
// 76. The two buttons on the right sit at 7 and 41, level with the buttons of the first two rows,
// so a new row height means moving them too.
void MainWindow::buildConfigurationPage(HWND page) {
  MainForm& f = app_.form();
  int y = 8;
  for (const SettingRow& row : f.settingRows()) {
    // The label comes just before its box: screen readers name the box by it.
    HWND label = createControl(page, WC_STATICW, L"", kLabel, 8, y + 4, 80, 18);
    // The height of 160 includes the opened list; the closed box takes its height from the font.
    HWND box = createControl(page, WC_COMBOBOXW, L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 92, y, 130,
                             160);
    HWND button = createControl(page, WC_BUTTONW, L"", kButton, 230, y - 1, 120, 26);
    binder_.bind(label, row.label);
    binder_.bind(box, row.box);
    binder_.bind(button, row.button);
    y += 34;
  }
  HWND btnGravar = createControl(page, WC_BUTTONW, L"", kButton, 420, 7, 90, 26);
  HWND btnRestStatus = createControl(page, WC_BUTTONW, L"", kButton, 420, 41, 90, 26);
  binder_.bind(btnGravar, f.btnGravar);
  binder_.bind(btnRestStatus, f.btnRestStatus);
}

// The positions are fixed, as layOut does not touch this page. Neighbours depend on each other's
// widths: the message box ends at 8 + 300 = 308, its button starts at 316 and ends at 406, and the
// next starts at 410.
void MainWindow::buildTestPage(HWND page) {
  MainForm& f = app_.form();
  HWND start = createControl(page, WC_BUTTONW, L"", kButton, 8, 8, 80, 26);
  HWND stop = createControl(page, WC_BUTTONW, L"", kButton, 92, 8, 80, 26);
  HWND tmLabel = createControl(page, WC_STATICW, L"", kLabel, 192, 13, 24, 18);
  HWND edTM = createControl(page, WC_EDITW, L"", WS_TABSTOP | ES_AUTOHSCROLL, 218, 10, 50, 22, WS_EX_CLIENTEDGE);
  HWND diagnostics = createControl(page, WC_BUTTONW, L"", kButton, 410, 8, 110, 26);
  HWND msgLabel = createControl(page, WC_STATICW, L"", kLabel, 8, 44, 40, 18);
  HWND bytes = createControl(page, WC_STATICW, L"", kLabel, 50, 44, 300, 18);
  HWND edMsg = createControl(page, WC_COMBOBOXW, L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 8, 68, 300,
                             160);
  HWND btnMsg = createControl(page, WC_BUTTONW, L"", kButton, 316, 66, 90, 26);
  HWND btnLimpa = createControl(page, WC_BUTTONW, L"", kButton, 410, 66, 90, 26);
  binder_.bind(start, f.btnIniciaModoTeste);
  binder_.bind(stop, f.btnPararModoTeste);
  binder_.bind(tmLabel, f.lbTM);
  binder_.bind(edTM, f.edTM);
  binder_.bind(diagnostics, f.btnDiagnostico);
  binder_.bind(msgLabel, f.lbMSG);
  binder_.bind(bytes, f.lbBytes);
  binder_.bind(edMsg, f.edMsg);
  binder_.bind(btnMsg, f.btnMsg);
  binder_.bind(btnLimpa, f.btnLimpa);
}

void MainWindow::buildCommunicationPage(HWND page) {
  MainForm& f = app_.form();
  int x = 8;
  for (CheckBox* model : {&f.cbAdd, &f.cbHexa, &f.cbNLinhas}) {
    // The third box is wider, so the boxes start at 8, 74 and 140, with 6 pixels between them.
    const int width = model == &f.cbNLinhas ? 130 : 60;
    HWND box = createControl(page, WC_BUTTONW, L"", kCheckBox, x, 4, width, 20);
    binder_.bind(box, *model);
    x += width + 6;
  }
  // A tool bar normally stretches along its parent's edge; CCS_NOPARENTALIGN and CCS_NORESIZE keep
  // this one at the given place and size. It is a separate bar, so it needs its own button size
  // message and images.
  HWND clearBar = createControl(page, TOOLBARCLASSNAMEW, L"",
                                TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER, 490, 0,
                                40, 26);
  nameWindow(clearBar, "sbClear");
  ::SendMessageW(clearBar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  ::SendMessageW(clearBar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
  loadToolImages(clearBar);
  binder_.bind(clearBar, ToolImage::Clear, f.sbClear);
  communication_ = createControl(page, WC_EDITW, L"", kMemo, 4, 28, 524, 96, WS_EX_CLIENTEDGE);
  ::SetWindowSubclass(communication_, terminalKeys, 1, reinterpret_cast<DWORD_PTR>(&app_));
  binder_.bind(communication_, f.mmComunicacao);
}

// The sizes are placeholders for layOut. The log is listed in red_ like the two labels, and
// `handle` also gives it a white background.
void MainWindow::buildLowerArea() {
  MainForm& f = app_.form();
  log_ = createControl(hwnd(), WC_EDITW, L"", kMemo, 0, 0, 10, 10, WS_EX_CLIENTEDGE);
  ::SendMessageW(log_, WM_SETFONT, reinterpret_cast<WPARAM>(boldFont(10)), FALSE);
  red_.push_back(log_);
  binder_.bind(log_, f.mmLog);
  binder_.bindMenu(log_, {&f.miAbrirRegistros, &f.miSalvarComo});
  grid_ = createControl(hwnd(), WC_LISTVIEWW, L"",
                        WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER, 0, 0, 10, 10,
                        WS_EX_CLIENTEDGE);
  ::SendMessageW(grid_, WM_SETFONT, reinterpret_cast<WPARAM>(boldFont(8)), FALSE);
  binder_.bind(grid_, f.sgMonitor, {30, 50, 185});
}

// The two bars resize themselves first, because their heights bound everything else. The tab
// control goes below the tool bar, and the log and grid share what remains above the status bar.
void MainWindow::layOut() {
  RECT client;
  ::GetClientRect(hwnd(), &client);
  ::SendMessageW(toolBar_, TB_AUTOSIZE, 0, 0);
  ::SendMessageW(statusBar_, WM_SIZE, 0, 0);
  RECT bar, status;
  ::GetWindowRect(toolBar_, &bar);
  ::GetWindowRect(statusBar_, &status);
  // GetWindowRect answers in screen coordinates, so just the differences are used.
  const int top = bar.bottom - bar.top;
  const int bottom = client.bottom - (status.bottom - status.top);
  ::MoveWindow(tabs_, 4, top + 4, 545, 162, TRUE);
  // Must repeat the rectangle given to the tab control above. TabCtrl_AdjustRect with FALSE
  // shrinks it to the area inside the tabs, and as the pages share the tab control's parent, the
  // result serves them unchanged.
  RECT pageArea{4, top + 4, 4 + 545, top + 4 + 162};
  TabCtrl_AdjustRect(tabs_, FALSE, &pageArea);
  // HWND_TOP keeps the pages above the tab control, which would otherwise cover them.
  for (HWND page : pages_) {
    ::SetWindowPos(page, HWND_TOP, pageArea.left, pageArea.top, pageArea.right - pageArea.left,
                   pageArea.bottom - pageArea.top, SWP_NOACTIVATE);
  }
  ::MoveWindow(communication_, 4, 28, pageArea.right - pageArea.left - 8, pageArea.bottom - pageArea.top - 32, TRUE);
  ::MoveWindow(termTitle_, 556, top + 8, 48, 20, TRUE);
  ::MoveWindow(term_, 606, top + 8, 40, 20, TRUE);
  ::MoveWindow(logEntrada_, 556, top + 32, 110, 20, TRUE);
  const int lowerTop = top + kUpperPanelHeight;
  // With the tool bar 30 high the lower part starts at 225; a bottom at 600 leaves 375. A bottom
  // at 200 would give -25, which becomes 0.
  const int lowerHeight = std::max(0, bottom - lowerTop);
  ::MoveWindow(log_, 0, lowerTop, kLogPanelWidth, lowerHeight, TRUE);
  ::MoveWindow(grid_, kLogPanelWidth, lowerTop, std::max(0, static_cast<int>(client.right) - kLogPanelWidth),
               lowerHeight, TRUE);
}

// F1 is caught before the message reaches the focused control, so it works from the memos and
// edits too. It clicks the help button's model, the same path as the user's own click.
bool MainWindow::preTranslate(MSG& message) {
  if (message.message == WM_KEYDOWN && message.wParam == VK_F1) {
    binder_.userAction([this] { app_.form().tbAjuda.userClick(); });
    return true;
  }
  return Window::preTranslate(message);
}

LRESULT MainWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  if (binder_.handles(message, wParam, lParam)) return 0;
  switch (message) {
    // A zero lParam means that no control sent the command, which tells the Esc key from a control
    // that has the same id. Esc typed in the communication memo does not come here, since that
    // memo claims the key for the terminal.
    case WM_COMMAND:
      // Esc is the cancel key of the window: it clicks "Cancela Busca" while that can be used.
      if (LOWORD(wParam) == IDCANCEL && lParam == 0) {
        binder_.userAction([this] { app_.form().btnCancelar.userClick(); });
        return 0;
      }
      break;
    // Labels and read-only memos arrive with the first message, writable edits with the second.
    // The base class sets its colours first, so the changes below it win; the log gets both the
    // white background and the red text.
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT: {
      auto control = reinterpret_cast<HWND>(lParam);
      auto dc = reinterpret_cast<HDC>(wParam);
      LRESULT brush = Window::handle(message, wParam, lParam);
      // The memos keep a window's white even though the user cannot write in them.
      if (control == log_ || control == communication_) {
        ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
        brush = reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
      }
      if (std::find(red_.begin(), red_.end(), control) != red_.end()) ::SetTextColor(dc, RGB(255, 0, 0));
      return brush;
    }
    case WM_SIZE:
      layOut();
      return 0;
    // Returning 0 in both cases keeps DefWindowProcW from destroying the window. A refused close
    // changes nothing here; an accepted one hides the window and then calls onClosed if it is set.
    case WM_CLOSE:
      // The program decides: an error while closing keeps the window (and the port) open.
      if (app_.requestClose()) {
        ::ShowWindow(hwnd(), SW_HIDE);
        if (onClosed) onClosed();
      }
      return 0;
    default:
      break;
  }
  return Window::handle(message, wParam, lParam);
}

}  // namespace lumtor::win32_ui
