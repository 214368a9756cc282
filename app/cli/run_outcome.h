#pragma once
// How a run that has ended is told: its installation report written first, so that the verdict
// tells the report's failure, then its result as lines a person reads or one JSON document.
#include <nlohmann/json.hpp>
#include <string>

#include "app/cli/subcommand_host.h"
#include "core/commissioning/commissioning_run.h"

namespace lumtor::cli {

// `reportPath` empty: no report. `extra` holds keys the JSON document carries besides the run's.
// Returns the exit the run counts for.
RunExit tellOutcome(const SubcommandLine& line, SubcommandHost& host, CommissioningRun& run,
                    const std::string& reportPath, const nlohmann::json& extra = nlohmann::json::object());

}  // namespace lumtor::cli
