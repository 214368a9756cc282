/*
 * Ends the telling of one run: it prints the installation report when a path was given, then
 * writes the result to standard output and hands back the exit to count. A report that fails is
 * noted on the run before the result is built, so the order of the two halves matters.
 */
#include "app/cli/run_outcome.h"

#include <cstdio>
#include <exception>

#include "app/cli/run_json.h"
#include "app/cli/run_text.h"
#include "core/diagnostics/figures_text.h"
#include "portable/local_clock.h"

namespace lumtor::cli {

RunExit tellOutcome(const SubcommandLine& line, SubcommandHost& host, CommissioningRun& run,
                    const std::string& reportPath, const nlohmann::json& extra) {
  try {
    std::string reportWritten;
    // An interrupted run or one that never started has nothing to report.
    if (!reportPath.empty() && run.outcome().exit != RunExit::Interrupted && run.outcome().exit != RunExit::Usage) {
      SessionFacts facts;
      facts.computer = host.computerName();
      facts.user = host.userName();
      // Made now: a run that keeps no record has no other clock to stamp it.
      facts.madeAt = dateTimeText(portable::localCalendarNow());
      // A failed report must not cost the user the result, so it is caught here and the telling
      // goes on. A path needs a host whose reportPrinter() is not null.
      try {
        host.reportPrinter()->print(run.report(facts), reportPath);
        reportWritten = reportPath;
      } catch (const std::exception& error) {
        run.reportFailed(error.what());
      }
    }
    if (line.json) {
      nlohmann::json document = runJson(line.name, run);
      document["report"] = reportWritten.empty() ? nlohmann::json(nullptr) : nlohmann::json(reportWritten);
      // update() overwrites, so a key in `extra` wins over the run's key of the same name.
      document.update(extra);
      std::printf("%s\n", document.dump().c_str());
    } else {
      std::fputs(runText(run).c_str(), stdout);
      if (!reportWritten.empty()) std::printf("%s: report %s\n", run.plan().port.c_str(), reportWritten.c_str());
    }
    std::fflush(stdout);
    // Read again here, after reportFailed() has had its chance to change it.
    return run.outcome().exit;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "lumtor: %s: %s\n", run.plan().port.c_str(), error.what());
    // Whatever the run's own exit was, a result that could not be told weighs in as CheckFailed.
    return worstOf(run.outcome().exit, RunExit::CheckFailed);
  }
}

}  // namespace lumtor::cli
