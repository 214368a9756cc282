#pragma once
// Progress goes to a terminal only, so that a script's standard error stays for what went wrong:
// one status line, redrawn in place, with what each port is doing now.
#include <string>
#include <utility>
#include <vector>

#include "core/commissioning/commissioning_run.h"

namespace lumtor::cli {

class TerminalProgress : public RunProgress {
 public:
  explicit TerminalProgress(bool shown) : shown_(shown) {}
  ~TerminalProgress() override { clear(); }
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  void progress(const std::string& port, const std::string& text) override;
  void failedQuietly(const std::string& port, const std::string& text) override;
  // `port` has ended: its result is printed on a line of its own, and it leaves the status line.
  void ended(const std::string& port);
  void resume() { redraw(); }

 private:
  void clear();
  void redraw();

  bool shown_;
  bool drawn_ = false;
  std::vector<std::pair<std::string, std::string>> now_;  // each running port and what it does
};

}  // namespace lumtor::cli
