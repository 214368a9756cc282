/*
 * Formats the statistics as Portuguese text without changing them. The small helpers turn
 * milliseconds and shares into words, and terminalRows, lineFigures and silenceSentence put them
 * together for display. Moments on the statistics' clock become times of day by counting back from
 * one ClockReading, so both of its values must be read together.
 */
#include "core/diagnostics/figures_text.h"

#include "core/text/bytes.h"

namespace lumtor {
namespace {

constexpr std::int64_t kSecondMs = 1000;
constexpr std::int64_t kMinuteMs = 60 * kSecondMs;
constexpr std::int64_t kHourMs = 60 * kMinuteMs;
constexpr std::int64_t kDayMs = 24 * kHourMs;

// Tenths with a decimal comma: "1,3".
std::string tenthsText(std::int64_t ms) {
  // Adding 50 before the division rounds to the nearest tenth: 1340 ms gives 13, shown as "1,3",
  // and 1350 ms gives "1,4".
  const std::int64_t tenths = (ms + 50) / 100;
  return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10);
}

std::string percentText(double share) {
  // Works in tenths of a percent, rounded: 0.9876 becomes 988 and reads "98,8 %". A whole
  // percentage drops its decimal, so 1.0 reads "100 %".
  const auto tenths = static_cast<std::int64_t>(share * 1000 + 0.5);
  if (tenths % 10 == 0) return std::to_string(tenths / 10) + " %";
  return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " %";
}

std::string durationsText(const Durations& durations, const char* none) {
  if (durations.count == 0) return none;
  return "última " + durationText(durations.lastMs) + ", mediana " + durationText(durations.medianMs) +
         ", maior " + durationText(durations.longestMs) + " (" + std::to_string(durations.count) + ")";
}

}  // namespace

std::string durationText(std::int64_t ms) {
  if (ms < kSecondMs) return std::to_string(ms) + " ms";
  if (ms < kMinuteMs) return tenthsText(ms) + " s";
  // From a minute up the smaller unit is cut off, not rounded: 125 999 ms reads "2 min 05 s".
  // Padding it to two digits keeps the texts even.
  if (ms < kHourMs) return std::to_string(ms / kMinuteMs) + " min " + zeroPadded(ms % kMinuteMs / kSecondMs, 2) + " s";
  return std::to_string(ms / kHourMs) + " h " + zeroPadded(ms % kHourMs / kMinuteMs, 2) + " min";
}

std::string dateTimeText(const CalendarTime& at) {
  return zeroPadded(at.day, 2) + "/" + zeroPadded(at.month, 2) + "/" + zeroPadded(at.year, 4) + " " +
         zeroPadded(at.hour, 2) + ":" + zeroPadded(at.minute, 2) + ":" + zeroPadded(at.second, 2);
}

std::string timeOfDayText(std::int64_t atMs, const ClockReading& now) {
  const TimeOfDay& t = now.timeOfDay;
  const std::int64_t nowOfDay = ((t.hour * 60LL + t.minute) * 60 + t.second) * 1000 + t.millisecond;
  // Takes the moment's age from the present time of day. At 00:05:00, a moment ten minutes old
  // gives -300 000 ms; the remainder keeps the minus sign, so a day is added below and it reads
  // 23:55:00. Whole days are lost, so an older moment shows only its time.
  std::int64_t ofDay = (nowOfDay - (now.nowMs - atMs)) % kDayMs;
  if (ofDay < 0) ofDay += kDayMs;
  return zeroPadded(ofDay / kHourMs, 2) + ":" + zeroPadded(ofDay % kHourMs / kMinuteMs, 2) + ":" +
         zeroPadded(ofDay % kMinuteMs / kSecondMs, 2);
}

const std::vector<std::string>& terminalColumns() {
  // Built on the first call and kept, so the returned reference stays valid. The order must match
  // the cells pushed in terminalRows.
  static const std::vector<std::string> columns{"Terminal", "Consultas", "ON",    "OFF", "Quedas",
                                                "Teclas",   "Visto por último", "Disponibilidade"};
  return columns;
}

std::vector<std::vector<std::string>> terminalRows(const BusStatistics& statistics, const ClockReading& now) {
  std::vector<std::vector<std::string>> rows;
  for (int address = 0; address < kTerminalsPolled; ++address) {
    const TerminalFigures& t = statistics.terminal(address);
    const std::optional<double> availability = t.availability();
    rows.push_back({zeroPadded(address, 2), std::to_string(t.polls), std::to_string(t.onAnswers),
                    std::to_string(t.offAnswers), std::to_string(t.drops), std::to_string(t.keys),
                    t.lastSeenMs ? timeOfDayText(*t.lastSeenMs, now) : "-",
                    availability ? percentText(*availability) : "-"});
  }
  return rows;
}

std::vector<Figure> lineFigures(const BusStatistics& statistics) {
  // The number of entries must stay equal to kLineFigureCount.
  return {
      {"Rodada de 11 consultas", durationsText(statistics.rounds(), "nenhuma rodada completa")},
      {"Resposta da Comutadora", durationsText(statistics.replies(), "nenhuma resposta")},
      {"Consultas sem resposta", std::to_string(statistics.unansweredPolls())},
      {"Maior silêncio da Comutadora", durationText(statistics.longestSilenceMs())},
      {"Bytes descartados (ruído ou outro aparelho na linha)", std::to_string(statistics.thrownAwayBytes())},
      {"Tempo em modo teste", durationText(statistics.testModeMs())},
  };
}

std::string silenceSentence(const BusStatistics& statistics) {
  const std::optional<std::int64_t> silence = statistics.silenceMs();
  // The empty text also matters to the window, where it wipes an earlier sentence from the label.
  if (!silence) return {};
  // An unanswered poll is given up after the reply time, so polling goes on around the bus.
  return "A Comutadora não responde há " + durationText(*silence) +
         "; os terminais continuam sendo consultados, um a cada " + std::to_string(TestMode::kReplyTimeMs) + " ms.";
}

}  // namespace lumtor
