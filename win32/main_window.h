#pragma once
// The main window fmLumtor as Win32 controls: the tool bar, the four pages, the log, the monitor
// grid and the status bar. It shows the program's controls and hands every user action to the
// program through its dispatcher; it decides nothing itself.
#include <vector>

#include "win32/control_binder.h"
#include "win32/window.h"

namespace lumtor {
class Lumtor;
}

namespace lumtor::win32_ui {

class MainWindow : public Window {
 public:
  static constexpr int kOuterWidth = 677;
  static constexpr int kOuterHeight = 533;

  MainWindow(Lumtor& app, windows_platform::Win32EventLoop& loop);
  // Called once the window has closed: the program may end.
  std::function<void()> onClosed;
  bool preTranslate(MSG& message) override;
  void showPendingChanges() { binder_.flush(); }
  const std::string& accessibilityTrouble() const { return binder_.accessibilityTrouble(); }

 protected:
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void buildToolBar();
  void buildUpperPanel();
  void buildPortPage(HWND page);
  void buildConfigurationPage(HWND page);
  void buildTestPage(HWND page);
  void buildCommunicationPage(HWND page);
  void buildLowerArea();
  void layOut();

  Lumtor& app_;
  ControlBinder binder_;
  HWND toolBar_ = nullptr;
  HWND tabs_ = nullptr;
  std::vector<HWND> pages_;
  HWND termTitle_ = nullptr, term_ = nullptr, logEntrada_ = nullptr;
  HWND log_ = nullptr, grid_ = nullptr, statusBar_ = nullptr;
  HWND communication_ = nullptr;
  std::vector<HWND> red_;  // controls whose text is red
};

}  // namespace lumtor::win32_ui
