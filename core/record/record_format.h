#pragma once
// The session record's text form: a version header line, then one event per line, each starting
// with its local time to the millisecond:
//
//   lumtor-record 2 Lumtor 3.1.0.0 COM7
//   2026-12-14T11:42:07.123 open COM7 115200
//   2026-12-14T11:42:07.275 tx COM7 115200 56 | V
//   2026-12-14T11:42:07.301 rx COM7 115200 4F 4B 0D 0A | OK..
//   2026-12-14T11:42:07.302 log add 11:42:07:275 - Localizando a 115200\r\n
//   2026-12-14T11:42:08.000 state found 115200
//   2026-12-14T11:42:09.000 grid 3 1 ON
//   2026-12-14T11:42:10.000 close COM7
//
// Bytes on the line are hexadecimal, then " | " and the same bytes with everything outside
// 0x20..0x7E as ".", one character per byte. Texts (log, grid) are UTF-8 with \r \n \t \\ and
// \xHH for control bytes. The log events say how the log memo changed: a piece added at its end,
// its last character taken off (with that character), the memo cleared, its whole text set, or a
// line inserted at its top. Each is as long as what changed, never the whole memo again, except
// where the program itself gave the memo a whole new text. Version 1 had no "cut" and "clear".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/session_files.h"
#include "core/text/bytes.h"

namespace lumtor::record {

inline constexpr int kVersion = 2;
inline constexpr std::string_view kHeaderWord = "lumtor-record";
// Records are written compressed (gzip); records of earlier versions are plain text.
inline constexpr std::string_view kFileExtension = ".log.gz";
inline constexpr std::string_view kPlainFileExtension = ".log";

enum class StateChange {
  SearchStarted, SpeedTried, Found, Written, ReadBack, TestModeStarted, TestModeStopped,
  QuietFailure,  // a failure the window did not show
  SpeedRefused,  // the line cannot run a speed; the search goes on without it
};
enum class LogChange { Added, Set, InsertedAtTop, LastCharacterRemoved, Cleared };
enum class EventKind { Open, Close, Speed, Sent, Received, Log, State, Grid };

std::string_view wordOf(StateChange change);
std::string_view wordOf(LogChange change);

// "2026-12-14T11:42:07.123"
std::string timeText(const CalendarTime& at);
// "2026-12-14_11-42-07.123_COM7.log.gz": sorts by date and time.
std::string fileName(const CalendarTime& at, std::string_view port);
// A record's name, compressed or plain.
bool isRecordFileName(std::string_view name);

std::string headerLine(std::string_view port);
std::string openLine(const CalendarTime& at, std::string_view port, int bitsPerSecond);
std::string closeLine(const CalendarTime& at, std::string_view port);
std::string speedLine(const CalendarTime& at, std::string_view port, int bitsPerSecond);
std::string bytesLine(const CalendarTime& at, EventKind direction, std::string_view port, int bitsPerSecond,
                      const Bytes& bytes);
std::string logLine(const CalendarTime& at, LogChange change, const Bytes& text);
std::string stateLine(const CalendarTime& at, StateChange change, std::string_view detail);
std::string gridLine(const CalendarTime& at, int row, int column, const Bytes& text);

// Windows-1252 bytes as the record's text, and back; false for a broken escape.
std::string escapedText(const Bytes& bytes);
bool unescapeText(std::string_view text, Bytes& bytes);

struct Event {
  int line = 0;
  std::int64_t timeMs = 0;  // on the record's own scale: only differences count
  EventKind kind = EventKind::Log;
  std::string port;
  int bitsPerSecond = 0;
  Bytes bytes;  // tx, rx; the text of log and grid
  std::string detail;  // the rest of a state line; "add", "set", "top", "cut" or "clear" of a log line
};

struct Reading {
  std::vector<Event> events;
  int failedLine = 0;   // 0 when every line was read
  std::string problem;  // why that line could not be read
};

// Reads a whole record, its lines ended by LF or CR LF. It stops at the first line it cannot read, a last line without its line
// end counting as cut short, and a header of a later version as unreadable.
Reading readRecord(std::string_view content);

// The sentence that refuses a record that does not read: "<path>, line 7: <problem>; <consequence>".
std::string refusalOf(const std::string& path, const Reading& reading, const std::string& consequence);

}  // namespace lumtor::record
