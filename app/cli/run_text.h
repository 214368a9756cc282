#pragma once
// A run's outcome, and the port list, as lines a person reads.
#include <string>
#include <vector>

#include "core/commissioning/commissioning_run.h"

namespace lumtor::cli {

std::string runText(const CommissioningRun& run);
std::string portListText(const std::vector<SerialPortEntry>& ports, int offered);

}  // namespace lumtor::cli
