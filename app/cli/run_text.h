#pragma once
// A run's outcome, and the port list, as lines a person reads.
#include <string>
#include <vector>

#include "core/commissioning/commissioning_run.h"

namespace lumtor::cli {

std::string runText(const CommissioningRun& run);
// `problems`: why each port cannot be opened now, "" when it can.
std::string portListText(const std::vector<SerialPortEntry>& ports, int offered, const std::vector<std::string>& problems);

}  // namespace lumtor::cli
