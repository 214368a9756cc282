#pragma once
// One switcher brought up without a window: the command line's find, read, write, test and
// commission, each a goal of the same bring-up the window runs, with a verdict and its figures.
#include <functional>
#include <memory>
#include <string>

#include "core/commissioning/run_plan.h"
#include "core/commissioning/switcher_session.h"
#include "core/diagnostics/installation_report.h"
#include "core/platform/dialogs.h"
#include "core/platform/serial_device.h"
#include "core/platform/session_files.h"
#include "core/text/text_lines.h"

namespace lumtor {

// Where a run says how far it is, for a person watching a terminal.
class RunProgress {
 public:
  virtual ~RunProgress() = default;
  virtual void progress(const std::string& port, const std::string& text) = 0;
  // A failure the run goes on after: said whether or not progress is shown.
  virtual void failedQuietly(const std::string& port, const std::string& text) = 0;
  // What the technician must know of the port to read the result (its speed fixed by a server):
  // said once, whether or not progress is shown.
  virtual void noted(const std::string& port, const std::string& text) { failedQuietly(port, text); }
};

// What a write sent, as the record's summary says it ("115200, 345 kbps, ESC - V3.0"), a setting
// left out of it said to be kept.
std::string writtenText(const SwitcherSettings& written);

class CommissioningRun : BringUpListener, Dialogs {
 public:
  // `records` null: no session record.
  CommissioningRun(RunPlan plan, SerialDevice& device, EventLoop& loop, SerialPortSource& ports, SessionFiles* records,
                   RunProgress* progress);
  CommissioningRun(const CommissioningRun&) = delete;
  CommissioningRun& operator=(const CommissioningRun&) = delete;

  void start();
  // A port the run cannot go to (a name that is none, a port not listed): the run ends from the
  // loop with `exit` and `reason`, nothing opened.
  void refuse(RunExit exit, std::string reason);
  // After the end: the installation report could not be written; the verdict says so.
  void reportFailed(const std::string& reason);
  // Ctrl-C or SIGTERM: ends at once, the port closed and the record ended.
  void interrupt();
  bool done() const { return done_; }
  // Called once, when the run has ended.
  std::function<void()> onDone;

  const RunPlan& plan() const { return plan_; }
  const RunOutcome& outcome() const { return outcome_; }
  const BusStatistics& statistics() const { return session_.statistics; }
  // The installation report of the run, as the window's "Diagnóstico" saves it; `facts` brings
  // the computer, the user and the time.
  InstallationReport report(SessionFacts facts) const;

 private:
  void fail(RunExit exit, std::string reason);
  void pass();
  // Ends the run from the loop, after the handler that decided it has returned.
  void endSoon(RunExit exit);
  void end();
  void step(std::string text);
  void say(const std::string& text);
  void noteDevice();
  void chooseValuesToWrite();
  // The open port's own note, for the record and, at a fixed speed, for the technician.
  void lineNoted(const Bytes& note);
  // A write that would move the switcher off a server's fixed speed, refused before anything is
  // sent; true when refused.
  bool refusedAtFixedSpeed();
  // At a server's fixed speed the speed asked for is not the line's: the switcher says its own.
  void learnLineSpeed(const SwitcherSettings& reported);
  std::string serverName() const;
  void settingsBack();
  void testModeOver();
  void judgeTestMode();
  bool writeGoal() const { return plan_.goal == RunGoal::Write || plan_.goal == RunGoal::Commission; }

  // BringUpListener
  void tryingSpeed(const SwitcherSpeed& speed) override;
  void passUnanswered() override { ++pass_; }
  void speedRefused(const SwitcherSpeed& speed, const std::string& failure) override;
  void found(bool afterWrite) override;
  void cancelled() override;
  void noAnswer() override;
  void searchFailed(const std::string& failure) override;
  void queryOnClosedPort() override;
  void written() override;
  void replyUnreadable(SwitcherSetting setting, const Bytes& reply) override;
  void writeRefused() override;
  void readBackComplete(bool testModeFollows) override;
  void shownRunning(bool running) override;
  void olderFormat() override;
  void switcherSilent() override;
  void keyRead(int terminal, char key, const Bytes& data) override;
  void finished() override;
  void echoFailed(const std::string& failure) override { quietFailure(failure); }
  void portStopped() override;
  void receiveFailed(const std::string& failure) override;
  void adapterRemoved(const Bytes& port, const std::string& devicePath) override;
  // Dialogs: what the window would show in a box is told in the run's outcome.
  void messageBox(const Bytes& text, const Bytes& caption, MessageIcon icon) override;
  void errorReport(const std::string& text) override;
  void quietFailure(const std::string& text) override;
  std::optional<std::string> saveFile(const FileDialogOptions&) override { return std::nullopt; }
  std::optional<std::string> openFile(const FileDialogOptions&) override { return std::nullopt; }

  RunPlan plan_;
  SerialDevice& device_;
  EventLoop& loop_;
  SerialPortSource& ports_;
  RunProgress* progress_;
  Dispatcher dispatcher_;
  ProgramSettings settings_;
  TextLines log_;  // what the window's log would add of the port, for the record
  SwitcherSession session_;
  SessionFiles* records_;
  Timer testTime_;
  Timer testCountdown_;
  Timer readBackLimit_;
  Timer ending_;
  RunOutcome outcome_;
  // The last reply of each setting that named no value; what the read-back's end tells.
  std::array<std::optional<Bytes>, 3> unreadable_{};
  RunExit endingWith_ = RunExit::Passed;
  int pass_ = 1;
  int secondsLeft_ = 0;
  std::optional<std::int64_t> testStartedMs_;
  bool done_ = false;
  bool askingLineSpeed_ = false;  // found at a fixed speed: the settings asked for that speed
};

}  // namespace lumtor
