#pragma once
// A top-level window of the program: its messages go to handle(); the loop's messages for it and
// its controls pass preTranslate() first (the dialog keys: Tab, Alt and a letter, Esc, Enter).
#include <windows.h>

#include <string>

namespace lumtor::win32_ui {

class Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window();

  HWND hwnd() const { return hwnd_; }
  // What the loop asks before it dispatches a message meant for this window or a control of it;
  // true when the message was used up here.
  virtual bool preTranslate(MSG& message);
  // The program's window that `message` is for, or null.
  static Window* owning(const MSG& message);

 protected:
  // Makes the window: `clientWidth` by `clientHeight` inside its frame, centred on the desktop.
  void create(const std::wstring& title, DWORD style, DWORD exStyle, HWND owner, int outerWidth, int outerHeight);
  virtual LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  void destroy();

 private:
  static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  HWND hwnd_ = nullptr;
};

// A child window that holds controls (a page, a panel): what its controls tell it goes to its
// parent, so that the top-level window hears every control.
HWND createPanel(HWND parent, int x, int y, int width, int height);

// Makes a control of a standard class with the window font.
HWND createControl(HWND parent, const wchar_t* className, const std::wstring& text, DWORD style, int x, int y,
                   int width, int height, DWORD exStyle = 0);

// The fonts of the windows: the dialog font (8 point), and bold ones.
HFONT dialogFont();
HFONT boldFont(int points);

}  // namespace lumtor::win32_ui
