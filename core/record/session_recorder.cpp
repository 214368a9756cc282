/*
 * Turns what the port, the log and the monitor grid report into text lines, gathers them in
 * waiting_ and hands them to the SessionFiles writer in batches. Opening a port prunes old records
 * and begins a file; from then on events pass through add(), which arms the timer, and flush()
 * appends the batch, asks for failures and applies the size limits. Events that come while
 * recording_ is off leave no line. endRecord() is the shared way out for closing, switching off,
 * failure and destruction.
 */
#include "core/record/session_recorder.h"

namespace lumtor {

using record::EventKind;

SessionRecorder::SessionRecorder(EventLoop& loop, Dialogs& dialogs, SessionFiles* files,
                                 record::RetentionLimits limits)
    : flushTimer("tmRegistro", loop, kFlushIntervalMs), dialogs_(dialogs), files_(files), limits_(limits) {
  flushTimer.onTimer = [this] { flush(); };
}

// A record ended here or by setEnabled() gets no close line: portClosed() alone writes one.
SessionRecorder::~SessionRecorder() {
  if (recording_) endRecord();
}

void SessionRecorder::watch(TextLines& log) {
  log_ = &log;
  log.edited.subscribe([this](TextLines::Edit edit, const Bytes& piece) { logChanged(edit, piece); });
}

void SessionRecorder::setEnabled(bool on) {
  on = on && !forbidden_;
  enabled_ = on;
  if (on) failed_ = false;
  if (!on && recording_) endRecord();
}

void SessionRecorder::forbid() {
  forbidden_ = true;
  setEnabled(false);
}

std::string SessionRecorder::folder() const { return files_ ? files_->folder() : std::string(); }

void SessionRecorder::portOpened(const std::string& port, int bitsPerSecond) {
  if (!enabled_ || !files_ || recording_) return;
  port_ = port;
  bitsPerSecond_ = bitsPerSecond;
  CalendarTime now = files_->now();
  // The folder is listed before the new file is begun, so the plan deals with finished records
  // only; the 0 is the new record's size so far.
  std::vector<StoredRecord> stored;
  for (StoredRecord& r : files_->list()) {
    if (record::isRecordFileName(r.name)) stored.push_back(std::move(r));
  }
  record::RetentionPlan plan = record::planRetention(std::move(stored), now.epochMs, 0, limits_);
  for (const StoredRecord& r : plan.remove) files_->remove(r.name);
  olderRecords_ = std::move(plan.keep);
  olderBytes_ = 0;
  for (const StoredRecord& r : olderRecords_) olderBytes_ += r.bytes;

  partName_ = record::fileName(now, port);
  files_->begin(partName_);
  recording_ = true;
  add(record::headerLine(port));
  add(record::openLine(now, port, bitsPerSecond));
}

void SessionRecorder::startNextPart() {
  CalendarTime now = files_->now();
  std::string name = record::fileName(now, port_);
  if (!waiting_.empty()) files_->append(std::move(waiting_));
  // A moved-from string has no promised content, so it is cleared before add() builds on it again.
  waiting_.clear();
  // The finished part joins the older records: the allowance may now drop it.
  olderRecords_.push_back({partName_, files_->currentBytes(), now.epochMs});
  olderBytes_ += olderRecords_.back().bytes;
  files_->end();
  files_->begin(name);
  partName_ = name;
  // A part reads on its own: the header, then the speed the line runs at.
  add(record::headerLine(port_));
  add(record::speedLine(now, port_, bitsPerSecond_));
}

void SessionRecorder::portClosed() {
  if (!recording_) return;
  add(record::closeLine(files_->now(), port_));
  endRecord();
}

void SessionRecorder::speedSet(int bitsPerSecond) {
  if (bitsPerSecond == bitsPerSecond_) return;  // the settings applied again at the same speed
  bitsPerSecond_ = bitsPerSecond;
  if (recording_) add(record::speedLine(files_->now(), port_, bitsPerSecond));
}

void SessionRecorder::bytesSent(const Bytes& bytes) {
  if (recording_ && !bytes.empty()) add(record::bytesLine(files_->now(), EventKind::Sent, port_, bitsPerSecond_, bytes));
}

void SessionRecorder::bytesReceived(const Bytes& bytes) {
  if (recording_ && !bytes.empty()) {
    add(record::bytesLine(files_->now(), EventKind::Received, port_, bitsPerSecond_, bytes));
  }
}

void SessionRecorder::note(record::StateChange change, std::string_view detail) {
  if (recording_) add(record::stateLine(files_->now(), change, detail));
}

void SessionRecorder::logChanged(TextLines::Edit edit, const Bytes& piece) {
  if (!recording_) return;
  switch (edit) {
    case TextLines::Edit::Appended:
      add(record::logLine(files_->now(), record::LogChange::Added, piece));
      break;
    case TextLines::Edit::InsertedAtTop:
      add(record::logLine(files_->now(), record::LogChange::InsertedAtTop, piece));
      break;
    case TextLines::Edit::LastCharacterRemoved:
      add(record::logLine(files_->now(), record::LogChange::LastCharacterRemoved, piece));
      break;
    case TextLines::Edit::Cleared:
      add(record::logLine(files_->now(), record::LogChange::Cleared, {}));
      break;
    case TextLines::Edit::Replaced:
      add(record::logLine(files_->now(), record::LogChange::Set, log_->text()));
      break;
  }
}

// The grid reports the column first while gridLine() takes the row first: column 1, row 3 gives
// "grid 3 1 ON".
void SessionRecorder::monitorCellChanged(int column, int row, const Bytes& text) {
  if (recording_) add(record::gridLine(files_->now(), row, column, text));
}

void SessionRecorder::add(std::string line) {
  waiting_ += line;
  // The first waiting line arms the timer and later ones leave it alone, so steady traffic cannot
  // keep putting the batch off.
  if (!flushTimer.enabled()) flushTimer.setEnabled(true);
}

void SessionRecorder::endRecord() {
  recording_ = false;
  if (!waiting_.empty()) files_->append(std::move(waiting_));
  waiting_.clear();
  files_->end();
  olderRecords_.clear();
  // One more tick looks for a failure of the last batch.
  flushTimer.setEnabled(true);
}

void SessionRecorder::flush() {
  // Switched off first, because startNextPart() and endRecord() switch it on again further down;
  // done last, this would leave a new part's header waiting for another event.
  flushTimer.setEnabled(false);
  if (!files_) return;
  if (!waiting_.empty()) {
    files_->append(std::move(waiting_));
    waiting_.clear();
  }
  // takeFailure() is asked even after a failure was reported; a further one is then dropped until
  // setEnabled(true) clears failed_.
  if (std::string failure = files_->takeFailure(); !failure.empty() && !failed_) fail(failure);
  if (recording_) keepWithinLimits();
  if (!message_.empty()) {
    // Emptied before the box opens, so a tick arriving while it is shown finds nothing to repeat.
    Bytes message = std::move(message_);
    message_.clear();
    dialogs_.messageBox(message, "Aviso", MessageIcon::Warning);
  }
}

// With the default limits, 98,000,000 older bytes and 5,000,000 in the current file pass
// 100,000,000; removing an oldest record of 4,000,000 leaves 99,000,000 and the loop ends. It also
// ends when no older record is left, whatever the current size.
void SessionRecorder::keepWithinLimits() {
  if (files_->currentBytes() > limits_.partBytes) startNextPart();
  while (olderBytes_ + files_->currentBytes() > limits_.maxBytes && !olderRecords_.empty()) {
    files_->remove(olderRecords_.front().name);
    olderBytes_ -= olderRecords_.front().bytes;
    olderRecords_.erase(olderRecords_.begin());
  }
}

void SessionRecorder::fail(const std::string& reason) {
  // Off for the rest of the run, with one message however many writes were lost.
  enabled_ = false;
  failed_ = true;
  if (recording_) endRecord();
  message_ = utf8ToCp1252("Falha ao gravar o registro da sessão (" + reason + "). Gravação do registro desligada.");
}

}  // namespace lumtor
