#pragma once
// The station, `commission --each-plugged`: the switcher behind each serial port that appears
// after the start (a USB adapter plugged in) is commissioned as it arrives, several at once,
// each told and reported the moment it ends, until Ctrl-C, which ends what runs and sums up.
// The ports listed at the start (the machine's own UARTs, a fixture's adapter) are left alone.
#include "app/cli/subcommand_host.h"

namespace lumtor::cli {

// Returns the worst exit of the units commissioned; 0 when there were none.
int runStationOn(const SubcommandLine& line, SubcommandHost& host);

}  // namespace lumtor::cli
