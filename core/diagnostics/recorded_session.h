#pragma once
// A session record read again through the bus statistics, so that a report made from it shows
// what the "Diagnóstico" window showed live. Test mode reads what has arrived at its ticks; a
// record shows a tick by what it sent (the keys' echoes, then the next poll), so the bytes
// received before each sending are read there, by the same pass rules, at its time. What an
// echoing adapter sent back is taken out first, as the program took it out on arrival.
#include <string>
#include <vector>

#include "core/diagnostics/bus_statistics.h"
#include "core/diagnostics/figures_text.h"
#include "core/diagnostics/installation_report.h"
#include "core/record/record_format.h"
#include "core/serial/adapter_echo.h"
#include "core/text/text_lines.h"

namespace lumtor {

class RecordedSession {
 public:
  explicit RecordedSession(const std::vector<record::Event>& events);
  RecordedSession(const RecordedSession&) = delete;
  RecordedSession& operator=(const RecordedSession&) = delete;

  const BusStatistics& statistics() const { return statistics_; }
  // The port, the switcher's identification and settings, the date of the record's end.
  const SessionFacts& facts() const { return facts_; }
  std::vector<std::string> logLines() const;
  // The record's last moment: where the report's "now" stands.
  ClockReading end() const;

 private:
  void take(const record::Event& event);
  void readArrived();

  std::int64_t nowMs_ = 0;
  BusStatistics statistics_{[this] { return nowMs_; }};
  SessionFacts facts_;
  TextLines log_;  // the log memo as the record tells it
  AdapterEcho echo_;
  Bytes arrived_;  // received while test mode ran, not read yet
  bool testModeRuns_ = false;
};

}  // namespace lumtor
