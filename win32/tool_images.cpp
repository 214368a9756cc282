#include "win32/tool_images.h"

#include <commctrl.h>

namespace lumtor::win32_ui {

void loadToolImages(HWND toolBar) {
  ::SendMessageW(toolBar, TB_LOADIMAGES, IDB_STD_SMALL_COLOR, reinterpret_cast<LPARAM>(HINST_COMMCTRL));
  ::SendMessageW(toolBar, TB_LOADIMAGES, IDB_VIEW_SMALL_COLOR, reinterpret_cast<LPARAM>(HINST_COMMCTRL));
}

}  // namespace lumtor::win32_ui
