/*
 * Fills a tool bar's image list: the common controls' own images first, then on request a small
 * cut-out of the switcher's picture. Images are appended, so the thumbnail must come after
 * loadToolImages() for the ToolImage indexes to hold.
 */
#include "win32/tool_images.h"

#include <commctrl.h>

#include <stdexcept>

#include "win32/picture_window.h"

namespace lumtor::win32_ui {

void loadToolImages(HWND toolBar) {
  ::SendMessageW(toolBar, TB_LOADIMAGES, IDB_STD_SMALL_COLOR, reinterpret_cast<LPARAM>(HINST_COMMCTRL));
  ::SendMessageW(toolBar, TB_LOADIMAGES, IDB_VIEW_SMALL_COLOR, reinterpret_cast<LPARAM>(HINST_COMMCTRL));
}

// Of a picture of 600 by 500 the part taken is 400 by 300, starting at (100, 100).
int addSwitcherThumbnail(HWND toolBar) {
  constexpr int kSide = 16;
  SIZE size{};
  HBITMAP picture = loadSwitcherPicture(size);
  HDC screen = ::GetDC(nullptr);
  HDC source = ::CreateCompatibleDC(screen);
  HDC target = ::CreateCompatibleDC(screen);
  // Made from the screen's context: a new memory context holds a monochrome bitmap and would give
  // a monochrome thumbnail.
  HBITMAP thumbnail = ::CreateCompatibleBitmap(screen, kSide, kSide);
  HGDIOBJ oldSource = ::SelectObject(source, picture);
  HGDIOBJ oldTarget = ::SelectObject(target, thumbnail);
  ::SetStretchBltMode(target, HALFTONE);
  ::SetBrushOrgEx(target, 0, 0, nullptr);
  // The box in the middle of the picture, where the switcher stands.
  ::StretchBlt(target, 0, 0, kSide, kSide, source, size.cx / 6, size.cy / 5, size.cx * 2 / 3, size.cy * 3 / 5, SRCCOPY);
  ::SelectObject(source, oldSource);
  ::SelectObject(target, oldTarget);
  ::DeleteDC(source);
  ::DeleteDC(target);
  ::ReleaseDC(nullptr, screen);
  ::DeleteObject(picture);
  // With a null instance the second field is read as a bitmap handle, not as a resource id.
  TBADDBITMAP added{nullptr, reinterpret_cast<UINT_PTR>(thumbnail)};
  const auto index = static_cast<int>(::SendMessageW(toolBar, TB_ADDBITMAP, 1, reinterpret_cast<LPARAM>(&added)));
  if (index < 0) throw std::runtime_error("the tool bar takes no picture of the switcher");
  return index;
}

}  // namespace lumtor::win32_ui
