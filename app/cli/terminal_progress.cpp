/*
 * Keeps one status line on standard error, rebuilt from a list holding the latest text of each
 * running port. Other output must wipe the line with clear() first, and redraw() brings it back
 * afterwards.
 */
#include "app/cli/terminal_progress.h"

#include <algorithm>
#include <cstdio>

namespace lumtor::cli {

void TerminalProgress::progress(const std::string& port, const std::string& text) {
  if (!shown_) return;
  auto found = std::find_if(now_.begin(), now_.end(), [&](const auto& p) { return p.first == port; });
  if (found == now_.end()) {
    now_.emplace_back(port, text);
  } else {
    found->second = text;
  }
  redraw();
}

void TerminalProgress::failedQuietly(const std::string& port, const std::string& text) {
  // The failure itself is printed even when no status line is shown.
  clear();
  std::fprintf(stderr, "%s: %s\n", port.c_str(), text.c_str());
  redraw();
}

void TerminalProgress::ended(const std::string& port) {
  clear();
  // No redraw here: the caller prints the outcome first, then calls resume() for the ports still
  // running.
  std::erase_if(now_, [&](const auto& p) { return p.first == port; });
}

void TerminalProgress::clear() {
  if (shown_ && drawn_) std::fputs("\r\033[K", stderr);
  drawn_ = false;
}

void TerminalProgress::redraw() {
  if (!shown_ || now_.empty()) return;
  std::string line;
  for (const auto& [port, text] : now_) line += (line.empty() ? "" : " | ") + port + ": " + text;
  // Never wider than a terminal's line, or the next redraw could not take it back.
  if (line.size() > 79) line = line.substr(0, 76) + "...";
  std::fprintf(stderr, "\r\033[K%s", line.c_str());
  std::fflush(stderr);
  drawn_ = true;
}

}  // namespace lumtor::cli
