#pragma once
// The "Diagnóstico" window as Win32 controls: the terminals' and the line's figures, the
// timeline of the terminals' states, the technician's notes and the report button. Made at its
// first showing and kept, hidden while closed.
#include "core/ui/diagnostics_form.h"
#include "win32/control_binder.h"
#include "win32/window.h"

namespace lumtor::win32_ui {

class DiagnosticsWindow : public Window {
 public:
  static constexpr int kOuterWidth = 760;
  static constexpr int kOuterHeight = 720;
  DiagnosticsWindow(DiagnosticsForm& form, Dispatcher& dispatcher, windows_platform::Win32EventLoop& loop, HWND owner);
  void show();

 protected:
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void layOut();
  DiagnosticsForm& form_;
  ControlBinder binder_;
  HWND terminals_, silence_, line_, timelineTitle_, timeline_, notesTitle_, notes_, clear_, save_;
};

// Draws `timeline` into `area`: a row of coloured spans a terminal, green on line, red off line,
// grey unknown, each row named by its terminal's address.
void paintTimeline(HDC dc, RECT area, const Timeline& timeline);

}  // namespace lumtor::win32_ui
