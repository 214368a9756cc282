/*
 * Ties a C++ object to a Win32 window and makes the panels, controls and fonts that go inside.
 * create() passes the object's address along with the creation call; procedure() stores it in the
 * window's user data and from then on hands messages to the virtual handle(). destroy() cuts that
 * link before the window goes. owning() follows the same link from a queued message back to the
 * object.
 */
#include "win32/window.h"

#include <commctrl.h>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace lumtor::win32_ui {

namespace {

constexpr wchar_t kWindowClass[] = L"LumtorWindow";
constexpr wchar_t kPanelClass[] = L"LumtorPanel";

// A control notifies its direct parent, which may be a panel; passing the message up, through
// nested panels too, brings it to the window's handle(). The answer is returned as well, since the
// colour messages expect a brush.
LRESULT CALLBACK panelProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CONTEXTMENU:
      return ::SendMessageW(::GetParent(hwnd), message, wParam, lParam);
    default:
      return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

void registerClasses(WNDPROC windowProcedure) {
  // A class name can be registered only once in a process, so later calls do nothing.
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = windowProcedure;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.hIcon = ::LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(1));
  windowClass.lpszClassName = kWindowClass;
  if (!::RegisterClassExW(&windowClass)) throw std::runtime_error("the window class cannot be registered");
  windowClass.lpfnWndProc = panelProcedure;
  windowClass.hIcon = nullptr;
  windowClass.lpszClassName = kPanelClass;
  if (!::RegisterClassExW(&windowClass)) throw std::runtime_error("the panel class cannot be registered");
  registered = true;
}

HFONT makeFont(int points, bool bold) {
  HDC screen = ::GetDC(nullptr);
  // A negative value asks for the height of the characters rather than of the line cell: 8 points
  // at 96 dots an inch give -11.
  const int height = -::MulDiv(points, ::GetDeviceCaps(screen, LOGPIXELSY), 72);
  ::ReleaseDC(nullptr, screen);
  return ::CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"MS Shell Dlg 2");
}

}  // namespace

Window::~Window() { destroy(); }

void Window::destroy() {
  if (!hwnd_) return;
  HWND hwnd = hwnd_;
  // Both links are cleared before DestroyWindow, so the messages it sends get the default
  // handling. When the destructor calls this, the derived part of the object is already gone.
  hwnd_ = nullptr;
  ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  ::DestroyWindow(hwnd);
}

void Window::create(const std::wstring& title, DWORD style, DWORD exStyle, HWND owner, int outerWidth,
                    int outerHeight) {
  registerClasses(procedure);
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // Centred, but never left of the work area: an area 800 wide and a window of 677 give an offset
  // of 61, while a window wider than the area starts at its edge.
  const int x = work.left + std::max(0L, (work.right - work.left - outerWidth) / 2);
  const int y = work.top + std::max(0L, (work.bottom - work.top - outerHeight) / 2);
  hwnd_ = ::CreateWindowExW(exStyle | WS_EX_CONTROLPARENT, kWindowClass, title.c_str(), style, x, y, outerWidth,
                            outerHeight, owner, nullptr, ::GetModuleHandleW(nullptr), this);
  if (!hwnd_) throw std::runtime_error("a window cannot be made");
}

bool Window::preTranslate(MSG& message) { return ::IsDialogMessageW(hwnd_, &message) != FALSE; }

Window* Window::owning(const MSG& message) {
  if (!message.hwnd) return nullptr;
  HWND root = ::GetAncestor(message.hwnd, GA_ROOT);
  wchar_t className[32] = {};
  // The user data is read as a Window pointer only for this class; a message box or other foreign
  // window yields null.
  if (!root || !::GetClassNameW(root, className, 32) || std::wstring(className) != kWindowClass) return nullptr;
  return reinterpret_cast<Window*>(::GetWindowLongPtrW(root, GWLP_USERDATA));
}

LRESULT Window::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcW(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK Window::procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // hwnd_ is set here because handle() already runs before CreateWindowExW has returned. Messages
  // that come even earlier find no pointer and get the default handling.
  if (message == WM_NCCREATE) {
    auto* window = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    window->hwnd_ = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
  }
  auto* window = reinterpret_cast<Window*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!window) return ::DefWindowProcW(hwnd, message, wParam, lParam);
  return window->handle(message, wParam, lParam);
}

HWND createPanel(HWND parent, int x, int y, int width, int height) {
  return ::CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, x, y, width,
                           height, parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

HWND createControl(HWND parent, const wchar_t* className, const std::wstring& text, DWORD style, int x, int y,
                   int width, int height, DWORD exStyle) {
  // The ids run on across all windows, and starting at 100 keeps them away from dialog ids such as
  // IDCANCEL.
  static int nextId = 100;
  HWND control = ::CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                                   parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextId++)),
                                   ::GetModuleHandleW(nullptr), nullptr);
  if (!control) throw std::runtime_error("a control cannot be made");
  ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(dialogFont()), FALSE);
  return control;
}

HFONT dialogFont() {
  // A control does not take over the font it is given, so this one is shared and never deleted
  // here.
  static HFONT font = makeFont(8, false);
  return font;
}

HFONT boldFont(int points) {
  static std::map<int, HFONT> fonts;
  HFONT& font = fonts[points];
  // A failed creation leaves null in the map, so the next call for that size tries again.
  if (!font) font = makeFont(points, true);
  return font;
}

}  // namespace lumtor::win32_ui
