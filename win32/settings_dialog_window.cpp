/*
 * Builds the settings dialog from top to bottom and ties its controls to their models in the form
 * through the binder. Messages go to the binder first, and reach the modal handling only when the
 * binder does not take them.
 */
#include "win32/settings_dialog_window.h"

#include <commctrl.h>

#include "win32/shown_text.h"
#include "win32/tool_images.h"

namespace lumtor::win32_ui {

SettingsDialogWindow::SettingsDialogWindow(SettingsForm& form, Dispatcher& dispatcher,
                                           windows_platform::Win32EventLoop& loop, HWND owner)
    : binder_(dispatcher, loop) {
  create(shown(form.caption), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, WS_EX_DLGMODALFRAME, owner,
         kOuterWidth, kOuterHeight);
  nameWindow(hwnd(), "fmConfiguracao");
  HWND bar = createControl(hwnd(), TOOLBARCLASSNAMEW, L"", TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_TOP, 0, 0, 0, 0);
  nameWindow(bar, "ToolBar1");
  ::SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  ::SendMessageW(bar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
  loadToolImages(bar);
  binder_.bind(bar, ToolImage::Clear, form.sbLimpaLista);
  ::SendMessageW(bar, TB_AUTOSIZE, 0, 0);
  RECT barArea;
  ::GetWindowRect(bar, &barArea);
  // The bar was made without a size and sized by TB_AUTOSIZE, so the rows start from its measured
  // height. With a bar of 28 pixels the four boxes stand at 36, 60, 84 and 108, the list at 132
  // and the last box at 162.
  int y = barArea.bottom - barArea.top + 8;
  for (CheckBox* model : {&form.cbAutoGrava, &form.cbLimpaLista, &form.cbIniciarModoTeste, &form.cbBaudRate}) {
    // BS_CHECKBOX does not tick itself on a click; its mark changes only when the program sets it.
    HWND box = createControl(hwnd(), WC_BUTTONW, L"", WS_TABSTOP | BS_CHECKBOX, 16, y, 420, 20);
    binder_.bind(box, *model);
    y += 24;
  }
  // The speed list sits just below "Velocidade COM", indented like a detail of it.
  HWND speeds = createControl(hwnd(), WC_COMBOBOXW, L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, 36, y, 120, 160);
  binder_.bind(speeds, form.cmbBaud);
  y += 30;
  HWND record = createControl(hwnd(), WC_BUTTONW, L"", WS_TABSTOP | BS_CHECKBOX, 16, y, 420, 20);
  binder_.bind(record, form.cbGravaRegistro);
}

LRESULT SettingsDialogWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  if (binder_.handles(message, wParam, lParam)) return 0;
  return ModalWindow::handle(message, wParam, lParam);
}

}  // namespace lumtor::win32_ui
