/*
 * Commissions switchers one after another or side by side as their adapters are plugged in. A
 * timer calls look(), which compares the port list with the one before and hands each port that
 * has settled to start(); the run made there reports back through onDone to ended(), which tells
 * the result and updates the tally. An end request goes to stop(), which interrupts what still
 * runs, and the last run to end lets finish() print the summary and quit the loop. The counters
 * and lists are shared by these callbacks without a lock, so they must all come on the loop's
 * thread.
 */
#include "app/cli/station_run.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

#include "app/cli/run_outcome.h"
#include "app/cli/terminal_progress.h"
#include "core/events/timer.h"
#include "portable/local_clock.h"

namespace lumtor::cli {
namespace {

constexpr int kLookMs = 250;  // how often the port list is looked at
// A port is taken once it has been listed this long: udev gives a new adapter its rights and its
// names a moment after its node appears, and a unit failed for that would be no unit's fault.
constexpr std::int64_t kSettleMs = 500;

// What tells one plugging of a port from another: a port pulled and plugged again is a new unit.
std::string identityOf(const SerialPortEntry& entry) {
  // The line breaks keep the fields apart: "a" with "bc" must not give the same key as "ab" with
  // "c".
  return entry.portName + '\n' + entry.deviceName + '\n' + entry.serialNumber;
}

// "20270103-213005": when a unit came, for its report's name.
std::string stampNow() {
  const CalendarTime now = portable::localCalendarNow();
  char text[32];
  // Fixed widths with the year first make the reports' names sort by time.
  std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day, now.hour, now.minute,
                now.second);
  return text;
}

// An adapter's serial number as part of a file name on either system.
std::string fileNamePart(const std::string& text) {
  std::string part;
  for (char c : text) {
    // The ranges do not depend on the locale as std::isalnum does, and each byte outside them
    // becomes '_': "A5/0 1" gives "A5_0_1".
    const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_';
    part += plain ? c : '_';
  }
  return part;
}

// One commissioned port with its run. It is held by pointer in units_, so its address stays the
// same while the vector grows; onDone keeps a reference to it.
struct Unit {
  int number = 0;
  SerialPortEntry entry;
  std::string reportPath;
  std::unique_ptr<CommissioningRun> run;
  bool told = false;
};

// A copy of what the summary needs, because the Unit itself is gone by the look after it was told.
struct Failure {
  int unit;
  std::string port;
  std::string serialNumber;
  RunExit exit;
  std::vector<std::string> reasons;
};

class Station {
 public:
  Station(const SubcommandLine& line, SubcommandHost& host)
      : line_(line), host_(host), progress_(host.errorsOnTerminal()), look_("station", host.loop(), kLookMs) {}

  int run() {
    // The ports present now are marked before the timer starts, or the first looks would take them
    // for new ones. Unlike in look(), a failure to list is not caught: without this list old and
    // new cannot be told apart.
    for (const SerialPortEntry& entry : host_.ports().listPorts()) seen_[identityOf(entry)] = kLeftAlone;
    if (!host_.reportPrinter()) {
      std::fputs("lumtor: this build of the program writes no PDF reports: the units are commissioned without them\n",
                 stderr);
    }
    look_.onTimer = [this] { look(); };
    look_.setEnabled(true);
    host_.watchEndRequests([this] { stop(); });
    showWaiting();
    // Blocks until finish() calls quit().
    host_.run();
    return static_cast<int>(worst_);
  }

 private:
  static constexpr std::int64_t kLeftAlone = -1;  // listed at the start, or already taken

  void look() {
    // Units are destroyed here and not in ended(), which is called from inside the run's own
    // onDone: the run would be deleted while its code is still on the stack.
    std::erase_if(units_, [](const std::unique_ptr<Unit>& unit) { return unit->told; });
    std::vector<SerialPortEntry> ports;
    try {
      ports = host_.ports().listPorts();
      listFailure_.clear();
    } catch (const std::exception& error) {
      // Said once for as long as it lasts; the station goes on looking.
      if (listFailure_ != error.what()) std::fprintf(stderr, "lumtor: the serial ports cannot be listed: %s\n", error.what());
      listFailure_ = error.what();
      // seen_ stays as it was. Emptied, it would make the ports left alone look newly plugged at
      // the next good listing.
      return;
    }
    const std::int64_t now = host_.loop().nowMs();
    std::map<std::string, std::int64_t> stillListed;
    for (const SerialPortEntry& entry : ports) {
      const std::string identity = identityOf(entry);
      const auto known = seen_.find(identity);
      // With a look every 250 ms, a port first listed at 1000 has waited 250 ms at 1250 and is
      // started at 1500, when it reaches kSettleMs.
      std::int64_t since = known == seen_.end() ? now : known->second;
      if (since != kLeftAlone && now - since >= kSettleMs) {
        start(entry);
        since = kLeftAlone;
      }
      stillListed[identity] = since;
    }
    // What was not listed this time is forgotten, so a port counts as plugged again once it has
    // been missing from one look.
    seen_ = std::move(stillListed);
  }

  void start(const SerialPortEntry& entry) {
    auto unit = std::make_unique<Unit>();
    unit->number = ++unitsStarted_;
    unit->entry = entry;
    if (host_.reportPrinter()) {
      const std::string folder = line_.reportFolder.value_or(".");
      // An adapter without a serial number is named by its port, so the file name always says
      // which one it was.
      const std::string who = entry.serialNumber.empty() ? entry.portName : entry.serialNumber;
      // "out" gets a slash, "out/" and an empty folder do not; an empty one thus leaves a bare
      // file name and not a path from the root.
      unit->reportPath = folder + (folder.empty() || folder.back() == '/' ? "" : "/") +
                         reportFileName(stampNow() + "-" + fileNamePart(who));
    }
    // A copy, since units run at the same time and each needs its own port in the plan.
    RunPlan plan = line_.plan;
    plan.port = entry.portName;
    SerialDevice& device = host_.newDevice();
    SessionFiles* record = line_.noRecord ? nullptr : host_.newRecord();
    unit->run = std::make_unique<CommissioningRun>(plan, device, host_.loop(), host_.ports(), record, &progress_);
    // Taken before the pointer is moved into units_; it stays valid because the Unit itself does
    // not move.
    Unit& started = *unit;
    unit->run->onDone = [this, &started] { ended(started); };
    units_.push_back(std::move(unit));
    ++running_;
    showWaiting();
    // Last of all: a run that ends inside start() calls ended() at once, which needs the unit
    // stored and running_ already counted up.
    started.run->start();
  }

  void ended(Unit& unit) {
    CommissioningRun& run = *unit.run;
    progress_.ended(run.plan().port);
    if (!line_.json) {
      const std::string adapter = unit.entry.serialNumber.empty() ? "" : ", adapter " + unit.entry.serialNumber;
      std::printf("%s: unit %d%s\n", run.plan().port.c_str(), unit.number, adapter.c_str());
    }
    const RunExit exit = tellOutcome(line_, host_, run, unit.reportPath, {{"unit", unit.number}});
    // The exit that tellOutcome returns is counted, not the run's own, as the telling can fail
    // too.
    worst_ = worstOf(worst_, exit);
    if (exit == RunExit::Passed) {
      ++passed_;
    } else {
      // Interrupted units are kept here as well; finish() counts them apart.
      failures_.push_back({unit.number, run.plan().port, unit.entry.serialNumber, exit, run.outcome().reasons});
    }
    unit.told = true;
    --running_;
    showWaiting();
    if (stopping_ && running_ == 0) finish();
  }

  void stop() {
    // Set before any run is interrupted, because a run may end inside interrupt() and ended()
    // looks at this flag to close the station.
    stopping_ = true;
    look_.setEnabled(false);
    // Collected first, so that no callback from interrupt() runs while units_ is being walked.
    std::vector<CommissioningRun*> runs;
    for (auto& unit : units_) {
      if (!unit->told) runs.push_back(unit->run.get());
    }
    for (CommissioningRun* run : runs) run->interrupt();
    if (running_ == 0) finish();
  }

  void finish() {
    // Both ended() and stop() can get here: if the last run ends inside interrupt(), ended()
    // finishes first and stop() then finds running_ at 0 and calls again.
    if (finished_) return;
    finished_ = true;
    progress_.ended("station");
    const int interrupted = static_cast<int>(std::count_if(
        failures_.begin(), failures_.end(), [](const Failure& f) { return f.exit == RunExit::Interrupted; }));
    // Two entries in failures_, one of them interrupted, are told as 1 failed and 1 interrupted.
    const int failed = static_cast<int>(failures_.size()) - interrupted;
    if (line_.json) {
      nlohmann::json failures = nlohmann::json::array();
      for (const Failure& f : failures_) {
        failures.push_back({{"unit", f.unit},
                            {"port", f.port},
                            {"serialNumber", f.serialNumber.empty() ? nlohmann::json(nullptr) : nlohmann::json(f.serialNumber)},
                            {"exitCode", static_cast<int>(f.exit)},
                            {"reasons", f.reasons}});
      }
      const nlohmann::json summary = {{"command", line_.name},
                                      {"summary",
                                       {{"units", unitsStarted_},
                                        {"passed", passed_},
                                        {"failed", failed},
                                        {"interrupted", interrupted},
                                        {"failures", failures}}},
                                      {"exitCode", static_cast<int>(worst_)}};
      // dump() without an indent keeps the summary on one line, like the units' documents before
      // it, so a script can read line by line.
      std::printf("%s\n", summary.dump().c_str());
    } else {
      std::printf("station: %d unit%s: %d passed, %d failed, %d interrupted\n", unitsStarted_,
                  unitsStarted_ == 1 ? "" : "s", passed_, failed, interrupted);
      for (const Failure& f : failures_) {
        std::string why;
        for (const std::string& reason : f.reasons) why += (why.empty() ? "" : "; ") + reason;
        const std::string adapter = f.serialNumber.empty() ? "" : " (" + f.serialNumber + ")";
        std::printf("  unit %d, %s%s: exit %d: %s\n", f.unit, f.port.c_str(), adapter.c_str(), static_cast<int>(f.exit),
                    why.c_str());
      }
    }
    std::fflush(stdout);
    host_.quit();
  }

  void showWaiting() {
    if (stopping_) return;
    // Short while units run: their own progress shares the line.
    const std::string tally = std::to_string(passed_) + " passed, " + std::to_string(failures_.size()) + " failed";
    progress_.progress("station", running_ == 0 ? tally + "; plug in the next adapter (Ctrl-C ends)" : tally);
  }

  const SubcommandLine& line_;
  SubcommandHost& host_;
  TerminalProgress progress_;
  Timer look_;
  // Each port listed at the last look, with when it was first listed (kLeftAlone once taken or
  // when it was there at the start).
  std::map<std::string, std::int64_t> seen_;
  // Units still running, and told ones waiting for the next look to remove them.
  std::vector<std::unique_ptr<Unit>> units_;
  // The last listing error, empty after a listing that worked, so the same message is not repeated
  // four times a second.
  std::string listFailure_;
  int unitsStarted_ = 0;
  // Units started and not yet told. Outside start() and ended(), passed_, the size of failures_
  // and this add up to unitsStarted_.
  int running_ = 0;
  int passed_ = 0;
  std::vector<Failure> failures_;
  RunExit worst_ = RunExit::Passed;
  bool stopping_ = false;
  bool finished_ = false;
};

}  // namespace

int runStationOn(const SubcommandLine& line, SubcommandHost& host) {
  // Lives on this stack frame for as long as the loop runs, which the callbacks holding `this`
  // depend on.
  Station station(line, host);
  return station.run();
}

}  // namespace lumtor::cli
