#pragma once
// The switcher's four serial speeds, in the order the search tries them and the settings dialog
// lists them, with every text the program shows for each.
#include <array>
#include <cstddef>
#include <vector>

#include "core/serial/com_port.h"
#include "core/text/bytes.h"

namespace lumtor {

struct SwitcherSpeed {
  BaudRate rate;              // brCustom: the custom speed is set to bitsPerSecond
  int bitsPerSecond;
  const char* itemText;       // its item in the speed boxes
  const char* statusText;     // the end of the status bar's "Conectado [" text
  const char* searchLogText;  // the search's log line after the time stamp
  int switcherCode;           // the switcher's own number for it: the item of cbSTBAUD
};

inline constexpr std::array<SwitcherSpeed, 4> kSwitcherSpeeds{{
    {BaudRate::br115200, 115200, "115200", " : 115.200]", " - Localizando a 115200", 1},
    {BaudRate::br57600, 57600, "57600", " : 57.600]", " - Localizando a 57600", 0},
    {BaudRate::br38400, 38400, "38400", " : 38.400]", " - Localizando a 38400", 2},
    {BaudRate::brCustom, 230400, "230400", " : 230.400]", " - Localizando a 230400", 3},
}};

// The table's index of a port speed. A speed the table lacks (the start speed 9600, say) counts
// as the custom one, the last.
std::size_t speedIndexOf(BaudRate rate);
// The speed at `index`; any index outside the table (none chosen, a typed text) gives the custom one.
const SwitcherSpeed& speedAt(int index);
void setPortSpeed(ComPort& port, const SwitcherSpeed& speed);

std::vector<Bytes> speedItemsInTableOrder();
std::vector<Bytes> speedItemsBySwitcherCode();

}  // namespace lumtor
