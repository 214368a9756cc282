#include "core/ui/monitor_grid.h"

#include "core/text/hex.h"

namespace lumtor {
namespace {

constexpr int kDataFieldWidth = 35;
constexpr int kLogLineLimit = 2000;

}  // namespace

Bytes FormatMonitorData(TextLines& log, const Bytes& data) {
  // The running key log would grow without end; this is where it is kept in bounds.
  if (log.rowCount() > kLogLineLimit) log.clear();

  Bytes hex;
  hex.reserve(data.size() * 4);
  Bytes text;
  text.reserve(data.size() * 2);
  for (char c : data) {
    auto byte = static_cast<unsigned char>(c);
    hex += '[';
    appendHexByte(hex, byte);
    hex += ']';
    if (byte == 0) {
      text += "#0";  // a NUL would cut the cell's text short
    } else {
      text += c;
    }
  }

  int padding = kDataFieldWidth - static_cast<int>(text.size()) - static_cast<int>(hex.size());
  Bytes result = text;
  if (padding > 0) result.append(static_cast<std::size_t>(padding), ' ');
  result += hex;
  return result;
}

// Each cell is set once to what the reset leaves in it, so that only the cells that change are
// told (and recorded): a reset of a grid that shows nothing new adds nothing to the session record.
void ResetMonitorGrid(Grid& grid) {
  const Bytes headings[] = {"ID", "Status", "Dados"};
  for (int row = 0; row < grid.rows(); ++row) {
    for (int column = 0; column < grid.columns(); ++column) {
      Bytes text;
      if (row == 0 && column < 3) {
        text = headings[column];
      } else if (column == 0 && row <= monitorRowOf(kMonitorLastTerminal)) {
        text = zeroPadded(row - 1, 2);
      }
      grid.setCell(column, row, std::move(text));
    }
  }
}

}  // namespace lumtor
