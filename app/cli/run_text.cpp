/*
 * Formats a run's outcome and the list of ports as plain text and returns it, leaving the printing
 * to the caller. runText adds a line for each stage the run reached and closes with the verdict,
 * every line headed by the port so that the output of several runs can be told apart. The banner,
 * the reasons and the typed keys pass through oneLine on the way. portListText works in two
 * passes, first the cells and then the padding, since a column's width is known only after the
 * last row.
 */
#include "app/cli/run_text.h"

#include <algorithm>

#include "core/text/hex.h"

namespace lumtor::cli {
namespace {

// The separator goes in only once there is text before it, so empty parts at the front leave no
// trace: "" and "a" give "a".
std::string joined(const std::vector<std::string>& parts, const char* separator) {
  std::string all;
  for (const std::string& part : parts) all += (all.empty() ? "" : separator) + part;
  return all;
}

// One line for the terminal: a reason's advice lines run together, and no control character
// of what the switcher said reaches the screen raw.
std::string oneLine(const std::string& text) {
  std::string line;
  bool blank = false;
  for (char c : text) {
    // Where char is signed, the bytes of a UTF-8 letter are negative and would pass for control
    // characters below; as unsigned they are 0x80 and up and are copied unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n' || c == '\r' || c == '\t') {
      // The break is only remembered, and written as one space when more text follows.
      // "\r\nA\r\n\tB\n" gives "A B", with nothing at either end.
      blank = !line.empty();
      continue;
    }
    if (blank) line += ' ';
    blank = false;
    // An escape character, 0x1B, becomes \x and its hex digits, so it cannot steer the terminal.
    if (byte < 0x20 || byte == 0x7F) {
      line += "\\x";
      appendHexByte(line, byte);
    } else {
      line += c;
    }
  }
  return line;
}

std::vector<std::string> oneLineEach(const std::vector<std::string>& texts) {
  std::vector<std::string> lines;
  for (const std::string& text : texts) lines.push_back(oneLine(text));
  return lines;
}

std::string testModeText(const CommissioningRun& run) {
  const BusStatistics& statistics = run.statistics();
  std::vector<std::string> onLine;
  std::vector<std::string> drops;
  for (int address = 0; address < kTerminalsPolled; ++address) {
    const TerminalFigures& figures = statistics.terminal(address);
    // One on answer during test mode is enough to be listed, so a terminal that dropped later
    // stands in both lists.
    if (figures.onAnswers > 0) onLine.push_back(zeroPadded(address, 2));
    if (figures.drops > 0) drops.push_back(zeroPadded(address, 2) + " x" + std::to_string(figures.drops));
  }
  std::vector<std::string> keys;
  for (const auto& [terminal, typed] : run.outcome().keysTyped) {
    keys.push_back(zeroPadded(terminal, 2) + " \"" + oneLine(cp1252ToUtf8(typed)) + "\"");
  }
  // Whole seconds, rounded down: 1999 ms reads "1 s". Terminals and drops say "none" when empty,
  // while the keys' part is left out.
  return "test mode " + std::to_string(run.outcome().testModeMs / 1000) + " s: on line " +
         (onLine.empty() ? std::string("none") : joined(onLine, ", ")) + "; drops " +
         (drops.empty() ? std::string("none") : joined(drops, ", ")) +
         (keys.empty() ? std::string() : "; keys " + joined(keys, ", ")) + "\n";
}


}  // namespace

std::string runText(const CommissioningRun& run) {
  const RunOutcome& outcome = run.outcome();
  const std::string port = run.plan().port + ": ";
  std::string text;
  if (outcome.speedFound) {
    text += port + "found at " + std::to_string(*outcome.speedFound) + " bit/s" +
            (outcome.banner.empty() ? std::string() : ": " + oneLine(outcome.banner)) + "\n";
  }
  if (outcome.written) text += port + "written " + writtenText(*outcome.written) + "\n";
  if (outcome.readBack) text += port + "read back " + cp1252ToUtf8(outcome.readBack->summary()) + "\n";
  if (run.plan().goal == RunGoal::Test || run.plan().goal == RunGoal::Commission) {
    // A run that ended before test mode has no time in it, and a line of "none" would read like a
    // test that found nothing.
    if (outcome.testModeMs > 0) text += port + testModeText(run);
  }
  if (outcome.exit == RunExit::Interrupted) text += port + "interrupted after: " + joined(outcome.steps, ", ") + "\n";
  // An interrupted run gets this line as well as the one above, since any exit but Passed is told
  // as failed.
  text += port + (outcome.exit == RunExit::Passed ? "passed" : "failed: " + joined(oneLineEach(outcome.reasons), "; ")) + "\n";
  return text;
}

// `problems` needs one entry per port in the same order, as it is read by the port's index.
// `offered` is an index too; one outside the list, such as -1, marks no port.
std::string portListText(const std::vector<SerialPortEntry>& ports, int offered, const std::vector<std::string>& problems) {
  if (ports.empty()) return "no serial port found\n";
  // The columns line up: each as wide as its widest entry, an empty detail left blank.
  std::vector<std::vector<std::string>> rows;
  for (std::size_t i = 0; i < ports.size(); ++i) {
    const SerialPortEntry& entry = ports[i];
    std::vector<std::string> columns = {entry.portName, entry.deviceName, entry.usbIds, entry.serialNumber, entry.byId};
    std::vector<std::string> marks;
    if (!problems[i].empty()) marks.push_back("(not openable: " + problems[i] + ")");
    if (!entry.hiddenDevice.empty()) marks.push_back("(hides " + entry.hiddenDevice + ")");
    if (static_cast<int>(i) == offered) marks.push_back("(offered)");
    columns.push_back(joined(marks, " "));
    rows.push_back(std::move(columns));
  }
  // rows.front() relies on the early return for an empty list.
  std::vector<std::size_t> widths(rows.front().size(), 0);
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  }
  std::string text;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      // A column that is empty in every row is dropped along with its gap.
      if (widths[c] == 0) continue;
      if (!line.empty()) line += "  ";
      // Padded to the column's width, with two spaces between columns: "COM3" in a column of 5
      // gets one space, then the gap. The last cell's padding is cut off below.
      line += row[c] + std::string(widths[c] - row[c].size(), ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  return text;
}

}  // namespace lumtor::cli
