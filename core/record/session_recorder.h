#pragma once
// The session record: while a port is open, every byte on the line, the log's changes, the
// monitor grid's changes and the program's state changes go, one line each, into a file of the
// record folder, one file per opening of a port (a long session goes on in further parts, files of
// their own). Lines are kept in memory and handed to the
// writer in batches on a timer, so nothing on the line waits for the disk. A failure of the
// writer turns recording off with one message.
#include <cstdint>
#include <string>
#include <vector>

#include "core/events/timer.h"
#include "core/platform/dialogs.h"
#include "core/platform/session_files.h"
#include "core/record/retention.h"
#include "core/record/session_notes.h"
#include "core/serial/line_events.h"
#include "core/text/text_lines.h"

namespace lumtor {

class SessionRecorder : public LineEvents, public SessionNotes {
 public:
  static constexpr int kFlushIntervalMs = 250;

  // Without `files` nothing is ever recorded.
  SessionRecorder(EventLoop& loop, Dialogs& dialogs, SessionFiles* files, record::RetentionLimits limits = {});
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;
  ~SessionRecorder() override;

  // Follows the changes of the log.
  void watch(TextLines& log);
  // A cell of the monitor grid now shows `text`.
  void monitorCellChanged(int column, int row, const Bytes& text);

  // Whether the next opening of a port is recorded. Switching off ends the record being written;
  // switching on again after a failure tries anew at the next opening.
  void setEnabled(bool on);
  bool enabled() const { return enabled_; }
  // Off for the whole run (the command line's --no-record): the settings cannot switch it back on.
  void forbid();
  bool forbidden() const { return forbidden_; }
  bool recording() const { return recording_; }
  // The record folder, "" when there is nowhere to record.
  std::string folder() const;

  void portOpened(const std::string& port, int bitsPerSecond) override;
  void portClosed() override;
  void speedSet(int bitsPerSecond) override;
  void bytesSent(const Bytes& bytes) override;
  void bytesReceived(const Bytes& bytes) override;
  void note(record::StateChange change, std::string_view detail) override;

  // The timer's tick: hands the waiting lines to the writer and looks for its failures.
  void flush();
  Timer flushTimer;

 private:
  void logChanged(TextLines::Edit edit, const Bytes& piece);
  void add(std::string line);
  void endRecord();
  void keepWithinLimits();
  void startNextPart();
  void fail(const std::string& reason);

  Dialogs& dialogs_;
  SessionFiles* files_;
  record::RetentionLimits limits_;
  TextLines* log_ = nullptr;
  bool enabled_ = true;
  bool forbidden_ = false;
  bool recording_ = false;
  bool failed_ = false;  // off after a failure: later failures of the same writing say nothing new
  std::string port_;
  int bitsPerSecond_ = 0;
  std::string waiting_;
  std::string partName_;  // the file being written
  std::vector<StoredRecord> olderRecords_;  // oldest first, this session's finished parts last
  std::uint64_t olderBytes_ = 0;
  Bytes message_;  // shown at the next tick, outside whatever handler ran into it
};

}  // namespace lumtor
