#pragma once
// Ties Win32 controls to the control models: a control shows its model and follows each change;
// what the user does goes back to the model through the dispatcher, once. The binder's own
// updates of a control are made with its notifications ignored, so a change made by the program
// never reaches a change handler.
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/events/dispatcher.h"
#include "core/ui/controls.h"
#include "windows/win32_event_loop.h"

namespace lumtor::win32_ui {

class ControlBinder {
 public:
  ControlBinder(Dispatcher& dispatcher, windows_platform::Win32EventLoop& loop);
  ControlBinder(const ControlBinder&) = delete;
  ControlBinder& operator=(const ControlBinder&) = delete;
  ~ControlBinder();

  void bind(HWND button, Button& model);  // a push button
  // A button of a tool bar, made here with the tool bar's image `image`; its hint is its text.
  void bind(HWND toolBar, int image, Button& model);
  void bind(HWND checkBox, CheckBox& model);
  void bind(HWND label, Label& model);
  void bind(HWND edit, Edit& model);
  void bind(HWND comboBox, ComboBox& model);
  void bind(HWND listBox, ListBox& model);
  void bind(HWND memo, Memo& model);
  // A list view in report mode: row 0 the headings, the other rows its items; `widths` are the
  // columns' widths in pixels.
  void bind(HWND listView, Grid& model, const std::vector<int>& widths);
  // A tab control and a page window for each of its tabs, shown while its tab is the active one.
  void bind(HWND tabs, PageControl& model, std::vector<HWND> pages);
  void bind(HWND statusBar, StatusBar& model);
  // The pop-up menu that a right click (or the menu key) on `owner` opens.
  void bindMenu(HWND owner, std::vector<MenuItem*> items);

  // What the controls told their window (WM_COMMAND, WM_NOTIFY, WM_CONTEXTMENU): true when it
  // was one of the bound controls' and is handled.
  bool handles(UINT message, WPARAM wParam, LPARAM lParam);

  // Runs a user action through the dispatcher, which reports what it throws.
  void userAction(const std::function<void()>& action) { dispatcher_.run(action); }
  // Memo texts, grid cells and status panels follow their models once a frame; this shows what
  // is pending at once.
  void flush();

  // Five pictures a second: text that streams in faster cannot be read anyway. A change after a
  // quiet spell shows at once.
  static constexpr int kFrameMs = 200;
  // Why screen readers could not be given the controls' names; empty when they were.
  const std::string& accessibilityTrouble() const { return accessibilityTrouble_; }

 private:
  struct Pending {
    std::function<void()> apply;
    bool queued = false;
  };
  // Subscribes `refresh` to the model's changes and runs it once.
  std::function<void()> follow(Control& model, HWND control, std::function<void()> refresh);
  void applyCommon(HWND control, const Control& model, int& focusSeen);
  void describe(HWND control, const Control& model);
  bool command(WPARAM wParam, LPARAM lParam);
  bool notify(const NMHDR& header);
  bool contextMenu(HWND control, LPARAM at);
  void request(const std::shared_ptr<Pending>& pending);
  void frame();
  // Runs `update` with the control's notifications taken as the program's own.
  void quietly(const std::function<void()>& update);

  Dispatcher& dispatcher_;
  windows_platform::Win32EventLoop& loop_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  int quiet_ = 0;
  std::map<HWND, std::function<void(int)>> commands_;
  std::map<std::pair<HWND, int>, std::function<void()>> toolCommands_;
  std::map<HWND, std::function<void(const NMHDR&)>> notifications_;
  std::map<HWND, std::vector<MenuItem*>> menus_;
  std::vector<std::shared_ptr<Pending>> queued_;
  bool frameDue_ = false;
  std::int64_t lastFrameMs_ = -kFrameMs;
  HWND tooltips_ = nullptr;
  std::string accessibilityTrouble_;
};

// The name a control is known by to automation and tests: the model's name, kept as a property
// of the window.
void nameWindow(HWND control, const std::string& name);
std::string nameOf(HWND control);

}  // namespace lumtor::win32_ui
