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

void ResetMonitorGrid(Grid& grid) {
  for (int column = 0; column < grid.columns(); ++column) grid.clearColumn(column);
  grid.setCell(0, 0, "ID");
  grid.setCell(1, 0, "Status");
  grid.setCell(2, 0, "Dados");
  for (int address = 0; address <= kMonitorLastTerminal; ++address) {
    grid.setCell(0, monitorRowOf(address), zeroPadded(address, 2));
  }
}

}  // namespace lumtor
