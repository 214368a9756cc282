/*
 * Replays a session record event by event into a BusStatistics whose clock is nowMs_, the time of
 * the event being taken. While test mode runs, take() collects received bytes in arrived_; the
 * next sending makes readArrived() turn them into status, key and noise counts before the poll
 * itself is counted. Log and state events rebuild the log and fill the facts on the way. The
 * events must come in the order they happened, since the clock and the log both depend on it.
 */
#include "core/diagnostics/recorded_session.h"

#include <chrono>

#include "core/device/commands.h"
#include "core/device/terminal_events.h"

namespace lumtor {
namespace {

constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;

// A record's time (local milliseconds since the epoch) as a calendar date and time.
CalendarTime calendarOf(std::int64_t localMs) {
  // Rounds down before the epoch too, where plain division would round towards zero: -1 gives day
  // -1 and ofDay 86399999, which is 23:59:59.999.
  const std::int64_t days = localMs >= 0 ? localMs / kDayMs : (localMs - kDayMs + 1) / kDayMs;
  const std::int64_t ofDay = localMs - days * kDayMs;
  const std::chrono::year_month_day date{std::chrono::sys_days(std::chrono::days(days))};
  CalendarTime at;
  at.year = static_cast<int>(date.year());
  at.month = static_cast<int>(static_cast<unsigned>(date.month()));
  at.day = static_cast<int>(static_cast<unsigned>(date.day()));
  at.hour = static_cast<int>(ofDay / 3600000);
  at.minute = static_cast<int>(ofDay / 60000 % 60);
  at.second = static_cast<int>(ofDay / 1000 % 60);
  at.millisecond = static_cast<int>(ofDay % 1000);
  return at;
}

std::optional<int> polledTerminal(const Bytes& sent) {
  if (sent.size() != 3 || sent[0] != 'T') return std::nullopt;
  return TerminalAddress(sent.substr(1));
}

}  // namespace

RecordedSession::RecordedSession(const std::vector<record::Event>& events) {
  for (const record::Event& event : events) take(event);
  if (!events.empty()) facts_.madeAt = dateTimeText(calendarOf(events.back().timeMs));
  // A record may end while test mode still runs; this stop closes the run at the last event's
  // time.
  statistics_.testModeStopped();
}

void RecordedSession::take(const record::Event& event) {
  using record::EventKind;
  // Set first, because the statistics ask this clock during the calls below.
  nowMs_ = event.timeMs;
  switch (event.kind) {
    case EventKind::Open:
      facts_.port = event.port;
      echo_.forget();
      break;
    case EventKind::Close:
      testModeRuns_ = false;
      statistics_.testModeStopped();
      break;
    case EventKind::Received: {
      Bytes chunk = event.bytes;
      // Runs outside test mode too, as echo_ is told of the sendings made then as well.
      echo_.strip(chunk, event.timeMs);
      if (testModeRuns_) arrived_ += chunk;
      break;
    }
    case EventKind::Sent:
      echo_.sent(event.bytes, event.timeMs, event.bitsPerSecond);
      if (!testModeRuns_) break;
      // The answer to the previous poll must be counted before the next poll, or that previous
      // poll would pass for unanswered. T03 sent at 1000, answered at 1040 and followed by T04 at
      // 1100 counts as a reply of 100 ms, because the bytes are read at 1100.
      readArrived();
      if (std::optional<int> terminal = polledTerminal(event.bytes)) statistics_.pollSent(*terminal);
      break;
    case EventKind::Log:
      if (event.detail == record::wordOf(record::LogChange::Added)) log_.appendText(event.bytes);
      if (event.detail == record::wordOf(record::LogChange::Set)) log_.setText(event.bytes);
      if (event.detail == record::wordOf(record::LogChange::InsertedAtTop)) log_.insertLineAtTop(event.bytes);
      if (event.detail == record::wordOf(record::LogChange::LastCharacterRemoved)) log_.removeLastCharacter();
      if (event.detail == record::wordOf(record::LogChange::Cleared)) log_.clear();
      break;
    case EventKind::State: {
      using record::StateChange;
      // Without a space find gives npos, so word is the whole detail and rest is empty.
      const std::string_view word = std::string_view(event.detail).substr(0, event.detail.find(' '));
      const std::string rest = event.detail.size() > word.size() ? event.detail.substr(word.size() + 1) : "";
      if (word == record::wordOf(StateChange::TestModeStarted)) {
        testModeRuns_ = true;
        arrived_.clear();  // test mode starts on an empty buffer
        statistics_.testModeStarted();
      } else if (word == record::wordOf(StateChange::TestModeStopped)) {
        testModeRuns_ = false;
        statistics_.testModeStopped();
      } else if (word == record::wordOf(StateChange::Found)) {
        // The search shows the banner it found in the log just before.
        facts_.switcher = identificationText(log_.text());
      } else if (word == record::wordOf(StateChange::ReadBack)) {
        facts_.settings = rest;
      }
      break;
    }
    case EventKind::Speed:
    case EventKind::Grid: break;
  }
}

void RecordedSession::readArrived() {
  // The passes of one tick, as test mode makes them.
  struct Counting : TerminalEventSink {
    explicit Counting(BusStatistics& statistics) : statistics(statistics) {}
    void statusEvent(std::optional<int> address, bool onLine) override {
      if (address) statistics.statusRead(*address, onLine);
    }
    void keyEvent(int address, char, std::size_t) override { statistics.keyRead(address); }
    void thrownAway(std::size_t count) override { statistics.bytesThrownAway(count); }
    BusStatistics& statistics;
  } counting(statistics_);
  // Only the bytes the pass used up are removed; the remainder stays in front of what arrives next
  // and is read again with it.
  arrived_.erase(0, readTerminalEvents(arrived_, counting));
}

std::vector<std::string> RecordedSession::logLines() const {
  std::vector<std::string> lines;
  for (const Bytes& line : log_.lines()) lines.push_back(cp1252ToUtf8(line));
  return lines;
}

ClockReading RecordedSession::end() const {
  const CalendarTime at = calendarOf(nowMs_);
  return {nowMs_, {at.hour, at.minute, at.second, at.millisecond}};
}

}  // namespace lumtor
