#pragma once
// A run's outcome as one JSON document: every figure the run has, for scripts and test stations.
#include <nlohmann/json.hpp>
#include <string>

#include "core/commissioning/commissioning_run.h"

namespace lumtor::cli {

nlohmann::json runJson(const std::string& subcommand, const CommissioningRun& run);
// One port of the list.
// `problem`: why the port cannot be opened now, "" when it can.
nlohmann::json portJson(const SerialPortEntry& entry, bool offered, const std::string& problem);
// A setting's value as a script wants it: a number of bit/s or kbit/s, the version text.
nlohmann::json settingJson(SwitcherSetting setting, const SettingValue& value);

}  // namespace lumtor::cli
