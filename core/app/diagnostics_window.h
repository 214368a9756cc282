#pragma once
// The "Diagnóstico" window's behaviour: while it is open, its refresh timer shows the bus
// statistics a few times a second; closed, nothing of it runs.
#include <functional>

#include "core/diagnostics/bus_statistics.h"
#include "core/diagnostics/figures_text.h"
#include "core/events/dispatcher.h"
#include "core/events/timer.h"
#include "core/platform/windows.h"
#include "core/ui/diagnostics_form.h"

namespace lumtor {

class DiagnosticsWindow {
 public:
  static constexpr int kRefreshMs = 250;

  DiagnosticsWindow(BusStatistics& statistics, EventLoop& loop, Dispatcher& dispatcher, WindowFactory& windows);

  DiagnosticsForm form;

  // Shows the window with the figures of now, or brings it to the front when it is open.
  void open();
  bool isOpen() const { return open_; }
  // "Salvar relatório...": the program makes the report of what the window shows.
  std::function<void()> onSaveReport;

 private:
  void refresh();
  void closed();

  BusStatistics& statistics_;
  EventLoop& loop_;
  WindowFactory& windows_;
  Timer timer_;
  bool open_ = false;
};


}  // namespace lumtor
