// Drives lumtor.exe's window from outside, as a person or a screen reader would reach it: it
// finds the controls of the program's windows by their text or their name, sends them the
// messages a click or a key makes, and reads back what they show. One command a line on its
// input, one answer a line (JSON) on its output:
//   click TEXT | tool HINT | tab CAPTION | page | type NAME TEXT | keys NAME TEXT | text NAME |
//   cell NAME COLUMN ROW | status INDEX | checked TEXT | box | box-ok | save PATH | close CAPTION |
//   press alt+LETTER|esc|tab | focus | windows
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "windows/wide_text.h"

namespace {

using lumtor::windows_platform::narrowed;
using lumtor::windows_platform::widened;

std::string json(const std::wstring& text) {
  std::string out = "\"";
  for (char c : narrowed(text)) {
    if (c == '"' || c == '\\') {
      // The cast matters where char is signed: a byte above 0x7F would be negative there and be
      // taken for a control character.
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// WM_GETTEXT is sent directly because GetWindowText does not fetch the text of a control in
// another process. The system copies this message's buffer between processes, so no Remote is
// needed.
std::wstring textOf(HWND window) {
  const auto length = ::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  // WM_GETTEXT counts the terminator in the size it is given but not in the length it returns:
  // hence the one extra character, trimmed off again by the resize.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

// Drops the marker and keeps the character after it: "&Open" gives "Open", "A && B" gives "A & B",
// and an ampersand at the very end stays.
std::wstring withoutAccessKey(std::wstring text) {
  std::wstring plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    plain += text[i];
  }
  return plain;
}

std::wstring classOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

std::string nameOf(HWND window) {
  // The property holds a global atom, not a pointer: the atom's text can be read from this
  // process, while an address in the program could not. A window without the property gives an
  // empty name.
  auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(::GetPropW(window, L"Lumtor.Name")));
  if (!atom) return {};
  wchar_t name[256] = {};
  return narrowed(std::wstring(name, ::GlobalGetAtomNameW(atom, name, 256)));
}

// A control's name, else its text: what the focus is on.
std::wstring knownAs(HWND window) {
  const std::string name = nameOf(window);
  return name.empty() ? textOf(window) : widened(name);
}

// Memory in the program's process, for the controls whose messages carry pointers.
class Remote {
 public:
  // The system does not carry the structures of common control messages across processes, so they
  // must lie in the program's own memory. Callers write the request there, send the message with
  // its address, and read the result back. The structures have this driver's layout, so both
  // programs must have the same pointer width.
  Remote(HWND window, std::size_t size) : size_(size) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    process_ = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process);
    // Fresh pages start zeroed, so text that a control never wrote reads back as empty.
    memory_ = ::VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
  }
  ~Remote() {
    ::VirtualFreeEx(process_, memory_, 0, MEM_RELEASE);
    ::CloseHandle(process_);
  }
  // The result means something only inside the program's process: it is for message parameters and
  // must not be dereferenced here.
  LPARAM address(std::size_t offset = 0) const { return reinterpret_cast<LPARAM>(static_cast<char*>(memory_) + offset); }
  void write(const void* data, std::size_t length, std::size_t offset = 0) {
    ::WriteProcessMemory(process_, static_cast<char*>(memory_) + offset, data, length, nullptr);
  }
  void read(void* data, std::size_t length, std::size_t offset = 0) const {
    ::ReadProcessMemory(process_, static_cast<char*>(memory_) + offset, data, length, nullptr);
  }
  // Reads from the offset to the end of the block, then cuts at the first terminator. With 4096
  // bytes and offset 1024 that is 3072 bytes, or 1536 characters, the last forced to zero so that
  // the text always ends.
  std::wstring readText(std::size_t offset) const {
    std::vector<wchar_t> text((size_ - offset) / sizeof(wchar_t), L'\0');
    read(text.data(), text.size() * sizeof(wchar_t), offset);
    text.back() = L'\0';
    return text.data();
  }

 private:
  std::size_t size_;
  HANDLE process_ = nullptr;
  void* memory_ = nullptr;
};

// Zero until main finds the program's window. programWindows compares every window's process with
// it, so it must be set before commands are answered.
DWORD programProcess = 0;

std::vector<HWND> programWindows() {
  std::vector<HWND> windows;
  ::EnumWindows(
      [](HWND window, LPARAM found) {
        DWORD process = 0;
        ::GetWindowThreadProcessId(window, &process);
        if (process == programProcess && ::IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// Every control of the program's windows that `wanted` picks, in the windows' order: only those
// in sight, unless `hiddenToo` (a control on a page not shown still shows its text to a reader).
std::vector<HWND> controls(const std::function<bool(HWND)>& wanted, bool hiddenToo = false) {
  std::vector<HWND> found;
  // The callback must be a lambda without captures, so its state travels through the LPARAM. The
  // references stay valid because EnumChildWindows returns only after the last call.
  struct Search {
    const std::function<bool(HWND)>& wanted;
    std::vector<HWND>& found;
    bool hiddenToo;
  } search{wanted, found, hiddenToo};
  for (HWND window : programWindows()) {
    // The window itself is tested too, and it is in sight already: hiddenToo widens the search
    // only among its descendants, which EnumChildWindows visits at every depth.
    if (wanted(window)) found.push_back(window);
    ::EnumChildWindows(
        window,
        [](HWND child, LPARAM state) {
          auto& s = *reinterpret_cast<Search*>(state);
          // IsWindowVisible is also false when a parent is hidden, which leaves out the controls
          // of a page not shown.
          if ((s.hiddenToo || ::IsWindowVisible(child)) && s.wanted(child)) s.found.push_back(child);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
  }
  return found;
}

HWND named(const std::string& name, bool hiddenToo = false) {
  auto found = controls([&](HWND window) { return nameOf(window) == name; }, hiddenToo);
  return found.empty() ? nullptr : found.front();
}

// Posted, not sent: a click that opens a modal box would hold a sent message until the box closed,
// and the driver could not answer it. The point is in the window's client coordinates.
void postClick(HWND window, POINT at) {
  const LPARAM where = MAKELPARAM(at.x, at.y);
  ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
  ::PostMessageW(window, WM_LBUTTONUP, 0, where);
}

// "ok" means that the click was queued, not that the program has handled it. Check boxes and radio
// buttons have the class Button too, so they are found here as well.
std::string clickButton(const std::wstring& text) {
  auto found = controls([&](HWND window) {
    // A person clicks only what takes input: the button and its window (not under a modal one).
    return classOf(window) == L"Button" && ::IsWindowEnabled(window) && ::IsWindowEnabled(::GetAncestor(window, GA_ROOT)) &&
           withoutAccessKey(textOf(window)) == text;
  });
  if (found.empty()) return "\"missing\"";
  ::PostMessageW(found.front(), BM_CLICK, 0, 0);
  return "\"ok\"";
}

std::string clickTool(const std::wstring& hint) {
  for (HWND bar : controls([](HWND window) { return classOf(window) == TOOLBARCLASSNAMEW; })) {
    // The block is shared by all the messages below: structures at offset 0, text at 1024. Each
    // result is copied out before the next message overwrites it.
    Remote remote(bar, 4096);
    const auto count = static_cast<int>(::SendMessageW(bar, TB_BUTTONCOUNT, 0, 0));
    for (int index = 0; index < count; ++index) {
      TBBUTTON button{};
      ::SendMessageW(bar, TB_GETBUTTON, static_cast<WPARAM>(index), remote.address());
      remote.read(&button, sizeof button);
      // TB_GETBUTTON and TB_GETITEMRECT take the position in the bar, but TB_GETBUTTONTEXTW takes
      // the command id.
      if (button.fsStyle & BTNS_SEP) continue;
      ::SendMessageW(bar, TB_GETBUTTONTEXTW, static_cast<WPARAM>(button.idCommand), remote.address(1024));
      if (remote.readText(1024) != hint) continue;
      if (!(button.fsState & TBSTATE_ENABLED)) return "\"disabled\"";
      RECT place{};
      ::SendMessageW(bar, TB_GETITEMRECT, static_cast<WPARAM>(index), remote.address());
      remote.read(&place, sizeof place);
      postClick(bar, {(place.left + place.right) / 2, (place.top + place.bottom) / 2});
      return "\"ok\"";
    }
  }
  return "\"missing\"";
}

std::wstring tabCaption(HWND tabs, Remote& remote, int index) {
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  // The pointer inside the structure must be a remote address as well. 512 characters take 1024
  // bytes, so the text ends at offset 2048, well inside the 4096-byte block.
  item.pszText = reinterpret_cast<wchar_t*>(remote.address(1024));
  item.cchTextMax = 512;
  remote.write(&item, sizeof item);
  ::SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(index), remote.address());
  return remote.readText(1024);
}

std::string pageShown() {
  for (HWND tabs : controls([](HWND window) { return classOf(window) == WC_TABCONTROLW; })) {
    Remote remote(tabs, 4096);
    return json(tabCaption(tabs, remote, static_cast<int>(::SendMessageW(tabs, TCM_GETCURSEL, 0, 0))));
  }
  return "null";
}

// TCM_SETCURFOCUS makes the tab control notify its parent of the change, which TCM_SETCURSEL does
// not do; without that notice the program would not know to turn its page.
std::string turnToPage(const std::wstring& caption) {
  for (HWND tabs : controls([](HWND window) { return classOf(window) == WC_TABCONTROLW; })) {
    Remote remote(tabs, 4096);
    const auto count = static_cast<int>(::SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int index = 0; index < count; ++index) {
      if (tabCaption(tabs, remote, index) != caption) continue;
      // As the keyboard turns to a tab: it takes the focus and is selected.
      ::PostMessageW(tabs, TCM_SETCURFOCUS, static_cast<WPARAM>(index), 0);
      return "\"ok\"";
    }
  }
  return "\"missing\"";
}

std::string typeInto(HWND control, const std::wstring& text, bool replacing) {
  if (!control) return "\"missing\"";
  // The characters must go to the edit field inside the combo box, not to the box around it.
  if (classOf(control) == L"ComboBox") {
    COMBOBOXINFO parts{};
    parts.cbSize = sizeof parts;
    ::GetComboBoxInfo(control, &parts);
    control = parts.hwndItem;
  }
  // Selects the whole text, so that the first character typed replaces it. The call returns once
  // the selection is made, ahead of the characters posted next.
  if (replacing) ::SendMessageW(control, EM_SETSEL, 0, -1);
  for (wchar_t c : text) ::PostMessageW(control, WM_CHAR, c, 1);
  return "\"ok\"";
}

// Rows count from 1 for the caller and from 0 in the list view, while columns are passed on as
// they are: column 2, row 1 reads subitem 2 of item 0.
std::string cellOf(HWND grid, int column, int row) {
  if (!grid) return "null";
  Remote remote(grid, 4096);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = reinterpret_cast<wchar_t*>(remote.address(1024));
  item.cchTextMax = 512;
  remote.write(&item, sizeof item);
  ::SendMessageW(grid, LVM_GETITEMTEXTW, static_cast<WPARAM>(row - 1), remote.address());
  return json(remote.readText(1024));
}

std::string statusPanel(int index) {
  auto bars = controls([](HWND window) { return classOf(window) == STATUSCLASSNAMEW; });
  if (bars.empty()) return "null";
  // SB_GETTEXTW takes no buffer length, so the whole block is left for the text.
  Remote remote(bars.front(), 4096);
  ::SendMessageW(bars.front(), SB_GETTEXTW, static_cast<WPARAM>(index), remote.address());
  return json(remote.readText(0));
}

// The message box or file dialog the program shows, if any.
HWND systemBox() {
  for (HWND window : programWindows()) {
    // Windows gives this class to its standard dialogs, message boxes included; the first one
    // found counts.
    if (classOf(window) == L"#32770") return window;
  }
  return nullptr;
}

std::string boxShown() {
  HWND box = systemBox();
  if (!box) return "null";
  std::wstring text;
  ::EnumChildWindows(
      box,
      [](HWND child, LPARAM found) {
        // Only statics with this id count; the texts of several are joined with nothing between
        // them.
        if (classOf(child) == L"Static" && ::GetDlgCtrlID(child) == 0xFFFF) *reinterpret_cast<std::wstring*>(found) += textOf(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&text));
  return "{\"caption\":" + json(textOf(box)) + ",\"text\":" + json(text) + "}";
}

std::string saveAs(const std::wstring& path) {
  HWND box = systemBox();
  if (!box) return "\"missing\"";
  // The file name field: cmb13 in the Explorer dialogs, edt1 in the older ones.
  HWND field = ::GetDlgItem(box, 0x47c);
  if (!field) field = ::GetDlgItem(box, 0x480);
  if (!field) return "\"no file name field\"";
  ::SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
  ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(box, IDOK)));
  return "\"ok\"";
}

// The control of the program's window that has the keyboard.
HWND focused() {
  auto windows = programWindows();
  if (windows.empty()) return nullptr;
  // GetFocus sees only the calling thread's focus, so the thread of the first window is asked
  // instead. The zeroed structure gives null if the call fails.
  GUITHREADINFO thread{};
  thread.cbSize = sizeof thread;
  ::GetGUIThreadInfo(::GetWindowThreadProcessId(windows.front(), nullptr), &thread);
  return thread.hwndFocus;
}

// A key pressed where the keyboard is: a letter with Alt (as the menu key's character), or a key
// by its name.
std::string press(const std::string& key) {
  HWND target = focused();
  if (!target) return "\"no focus\"";
  // Exactly one character may follow the prefix: in "alt+a" it is key[4]. Bit 29 of the message's
  // LPARAM says that Alt is held down.
  if (key.size() == 5 && key.rfind("alt+", 0) == 0) {
    ::PostMessageW(target, WM_SYSCHAR, static_cast<WPARAM>(key[4]), 1 | (1u << 29));
    return "\"ok\"";
  }
  // Both messages are posted so that they pass through the program's message loop, where keyboard
  // handling for dialogs takes place; a sent message would bypass it.
  const WPARAM virtualKey = key == "esc" ? VK_ESCAPE : key == "tab" ? VK_TAB : 0;
  if (!virtualKey) return "\"unknown key\"";
  ::PostMessageW(target, WM_KEYDOWN, virtualKey, 1);
  ::PostMessageW(target, WM_KEYUP, virtualKey, 1 | (3u << 30));
  return "\"ok\"";
}

// Cuts the line at its first two blanks: "type Port COM 7" gives the command "type", first "Port"
// and after "COM 7". So a name followed by more arguments cannot hold a blank, while commands that
// use rest take everything after the command.
std::string answer(const std::string& line) {
  const std::size_t blank = line.find(' ');
  const std::string command = line.substr(0, blank);
  const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
  const std::size_t second = rest.find(' ');
  const std::string first = rest.substr(0, second);
  const std::wstring after = second == std::string::npos ? L"" : widened(rest.substr(second + 1));
  if (command == "click") return clickButton(widened(rest));
  if (command == "tool") return clickTool(widened(rest));
  if (command == "tab") return turnToPage(widened(rest));
  if (command == "page") return pageShown();
  if (command == "press") return press(rest);
  if (command == "focus") {
    HWND target = focused();
    return target ? json(knownAs(target)) : "null";
  }
  if (command == "type") return typeInto(named(first), after, true);
  if (command == "keys") return typeInto(named(first), after, false);
  if (command == "text") {
    HWND control = named(rest, true);
    return control ? json(textOf(control)) : "null";
  }
  if (command == "cell") {
    int column = 0, row = 0;
    std::sscanf(narrowed(after).c_str(), "%d %d", &column, &row);
    return cellOf(named(first, true), column, row);
  }
  if (command == "status") return statusPanel(std::stoi(rest));
  if (command == "checked") {
    // Disabled buttons are included, unlike in clickButton, since reading a state needs no input.
    auto found = controls([&](HWND w) { return classOf(w) == L"Button" && withoutAccessKey(textOf(w)) == widened(rest); });
    if (found.empty()) return "null";
    // A check box in its third, indeterminate state answers false.
    return ::SendMessageW(found.front(), BM_GETCHECK, 0, 0) == BST_CHECKED ? "true" : "false";
  }
  if (command == "box") return boxShown();
  if (command == "box-ok") {
    HWND box = systemBox();
    if (!box) return "\"missing\"";
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return "\"ok\"";
  }
  if (command == "save") return saveAs(widened(rest));
  if (command == "close") {
    for (HWND window : programWindows()) {
      // The whole caption must match. WM_CLOSE is posted because the program may ask a question
      // before it closes.
      if (textOf(window) == widened(rest)) {
        ::PostMessageW(window, WM_CLOSE, 0, 0);
        return "\"ok\"";
      }
    }
    return "\"missing\"";
  }
  if (command == "windows") {
    std::string list = "[";
    for (HWND window : programWindows()) {
      // Only the opening bracket has length 1, so the comma goes before every entry but the first;
      // no windows gives "[]".
      if (list.size() > 1) list += ',';
      list += json(textOf(window));
    }
    return list + "]";
  }
  return "\"unknown command\"";
}

}  // namespace

int main() {
  // The program is the one whose main window has the program's class, once it is shown.
  for (int tries = 0; tries < 600 && !programProcess; ++tries) {
    // Up to 600 tries with 50 ms between them wait about 30 seconds for the window.
    HWND main = ::FindWindowW(L"LumtorWindow", nullptr);
    if (main && ::IsWindowVisible(main)) ::GetWindowThreadProcessId(main, &programProcess);
    if (!programProcess) ::Sleep(50);
  }
  // This line comes before any answer, so a caller must read it first. endl flushes it, and each
  // answer too: left in the buffer of a pipe, they would keep the caller waiting.
  std::cout << (programProcess ? "\"ready\"" : "\"no window\"") << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
    // A carriage return left from a CRLF line end would become part of the last argument and match
    // no caption.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::cout << answer(line) << std::endl;
  }
  return 0;
}
