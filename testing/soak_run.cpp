/*
 * Runs the whole program against the simulated switcher for many virtual hours, injects evenly
 * spaced faults and gathers figures on how it copes. The constructor wires the doubles and starts
 * the program; run() starts test mode, schedules the faults and advances the clock, emptying the
 * doubles as it goes. After each fault ends, a delayed check notes whether polling resumed.
 * runSoak() adds the descriptor counts and peak memory of the process.
 */
#include "testing/soak_run.h"

#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "linux/session_files_on_disk.h"
#include "testing/simulated_switcher.h"
#include "testing/test_rig.h"

namespace lumtor::doubles {
namespace {

const SerialPortEntry kAdapter{"/dev/ttyUSB0", "COM3", true};
constexpr std::int64_t kMinuteMs = 60 * 1000;
// A lost adapter is awaited for a minute; a round of the eleven terminals takes under a second.
constexpr std::int64_t kResumeWithinMs = 70 * 1000;
constexpr std::uint64_t kPollsOfARound = 11;
constexpr const char* kFaultTexts[] = {"Adaptador removido", "Versão ESC 2.0", "não responde", "devolve tudo",
                                       "Recepção interrompida"};

struct Fault {
  const char* what;
  std::int64_t lastsMs;
  std::function<void()> begin;
  std::function<void()> end;
};

class Soak {
 public:
  explicit Soak(const SoakPlan& plan) : plan_(plan) {
    switcher_.model.setAllOnline(true);
    rig_.platform.sessionFiles = files_.get();
    rig_.ports.entries = {kAdapter};
    rig_.serial.existingPorts = {"COM3"};
    app_ = &rig_.start();
    app_->form().mmLog.edited.subscribe([this](Memo::Edit edit, const Bytes& piece) {
      // A replacement is searched over the memo's whole new text, other edits only over the piece
      // they bring.
      countTold(edit == Memo::Edit::Replaced ? app_->form().mmLog.text() : piece);
    });
  }

  // Members are destroyed in reverse order, so files_ and switcher_ would go before rig_. Dropping
  // the program first keeps it from outliving them; after run() it is already gone and this does
  // nothing.
  ~Soak() { rig_.app.reset(); }
  Soak(const Soak&) = delete;
  Soak& operator=(const Soak&) = delete;

  // Good for one call per object, since it destroys the program at its end.
  SoakFigures run() {
    MainForm& f = app_->form();
    f.edPorta.setText("COM3");
    user([&] { f.pcPaginas.userSelect(MainForm::kPageModoTeste); });
    user([&] { f.btnIniciaModoTeste.userClick(); });
    schedule();
    const std::int64_t endMs = plan_.hours * 60 * kMinuteMs;
    while (rig_.loop.nowMs() < endMs) {
      // Advancing by a minute at a time bounds what the doubles pile up between two clean-ups.
      rig_.loop.advance(kMinuteMs);
      keepDoublesSmall();
    }
    figures_.virtualMs = rig_.loop.nowMs();
    figures_.errorReports = rig_.dialogs.errorReports;
    // Every box and error report counts as a fault told, whatever its text, on top of those found
    // in the log.
    figures_.faultsTold += static_cast<int>(rig_.dialogs.boxes.size() + rig_.dialogs.errorReports.size());
    // The program goes before the record files it was given a pointer to, and both go before the
    // folder is measured.
    rig_.app.reset();
    files_.reset();
    for (const auto& entry : std::filesystem::directory_iterator(recordFolder())) {
      figures_.recordBytes += entry.file_size();
      ++figures_.recordFiles;
    }
    return figures_;
  }

 private:
  void user(const std::function<void()>& action) { app_->dispatcher().run(action); }
  std::string recordFolder() const { return rig_.folder / "records"; }

  void countTold(const Bytes& text) {
    for (const char* told : kFaultTexts) {
      // The memo's text is in code page 1252, so the UTF-8 literals are converted before the
      // search. Each text counts at most once per piece.
      if (text.find(utf8ToCp1252(told)) != Bytes::npos) ++figures_.faultsTold;
    }
  }

  // What the doubles keep of every write and tick would otherwise be the largest memory of all.
  void keepDoublesSmall() {
    // Polls are added to the total before the commands are cleared; otherwise they would be lost
    // to polledSoFar().
    for (const sim::ReadCommand& command : switcher_.model.commands()) {
      if (!command.text.empty() && command.text[0] == 'T') ++figures_.polls;
    }
    switcher_.model.clearCommands();
    rig_.serial.clearWrites();
    rig_.loop.forgetTicks();
  }

  std::vector<Fault> faultsOfPlan() {
    sim::SwitcherModel& model = switcher_.model;
    MainForm& f = app_->form();
    // The captured references lead to the model and the form themselves, not to locals of this
    // call, so the actions still work when the loop runs them hours later.
    const Fault noise{"noise burst", 5000, [&model] { model.noise = true; }, [&model] { model.noise = false; }};
    const Fault terminal{"terminal 03 off line", 30000, [&model] { model.setOnline(3, false); },
                         [&model] { model.setOnline(3, true); }};
    const Fault echo{"echoing adapter", 10 * kMinuteMs, [&model] { model.echo = true; }, [&model] { model.echo = false; }};
    const Fault pull{"adapter pulled and plugged in again", 5000,
                     [this] {
                       // The adapter disappears from the line and from the port list alike, and
                       // returns to both at the end.
                       rig_.serial.unplug();
                       rig_.ports.entries.clear();
                     },
                     [this] {
                       rig_.serial.plugIn();
                       rig_.ports.entries = {kAdapter};
                     }};
    // The technician sets the switcher back to ESC 3.0 and starts test mode again.
    const Fault esc20{"switcher restarted in ESC 2.0", 10000, [&model] { model.setEscIndex(1); },
                      [this, &model, &f] {
                        model.setEscIndex(0);
                        user([&] { f.btnIniciaModoTeste.userClick(); });
                      }};
    const std::pair<int, Fault> counts[] = {{plan_.noiseBursts, noise},     {plan_.terminalLosses, terminal},
                                            {plan_.echoSpells, echo},       {plan_.pulls, pull},
                                            {plan_.esc20Restarts, esc20}};
    // Taken in turns, so that every kind is spread over the whole run.
    std::vector<Fault> faults;
    // Each round takes one fault of every kind that still has some left: 2 noise bursts and 1 pull
    // give noise, pull, noise.
    for (bool more = true; more;) {
      more = false;
      for (const auto& [count, fault] : counts) {
        int taken = 0;
        // Compares addresses, which works because copies of a fault share the pointer to its one
        // literal.
        for (const Fault& f2 : faults) taken += f2.what == fault.what;
        if (taken < count) {
          faults.push_back(fault);
          more = true;
        }
      }
    }
    return faults;
  }

  void schedule() {
    faults_ = faultsOfPlan();
    figures_.faults.resize(faults_.size());
    // The extra part leaves quiet time after the last fault and avoids dividing by zero when there
    // is none. 24 hours with 11 faults gives 2 hours: the first at 2 h, the last at 22 h.
    const std::int64_t spacing = plan_.hours * 60 * kMinuteMs / static_cast<std::int64_t>(faults_.size() + 1);
    for (std::size_t i = 0; i < faults_.size(); ++i) {
      const std::int64_t at = spacing * static_cast<std::int64_t>(i + 1);
      const Fault& fault = faults_[i];
      // Stays false unless the check below runs and passes.
      figures_.faults[i] = {fault.what, at, false};
      rig_.loop.post(at, fault.begin);
      rig_.loop.post(at + fault.lastsMs, [this, i] {
        faults_[i].end();
        // One value serves all faults, so a fault's check has to run before the next fault ends.
        pollsAtEnd_ = polledSoFar();
        rig_.loop.post(kResumeWithinMs, [this, i] { figures_.faults[i].pollingResumed = resumed(); });
      });
    }
  }

  std::uint64_t polledSoFar() const {
    std::uint64_t polls = figures_.polls;
    // Adds the polls still held by the model to those already counted at the last clean-up.
    for (const sim::ReadCommand& command : switcher_.model.commands()) polls += !command.text.empty() && command.text[0] == 'T';
    return polls;
  }

  // Polling again: test mode runs, a round of polls went out and every terminal shows on line.
  bool resumed() {
    const Grid& grid = app_->form().sgMonitor;
    bool allOn = true;
    for (int row = 1; row < grid.rows(); ++row) allOn = allOn && grid.cell(1, row) == "ON";
    // If 5000 polls had gone out when the fault ended, at least 5011 are needed here.
    return rig_.ticking("tmPrograma") && polledSoFar() >= pollsAtEnd_ + kPollsOfARound && allOn;
  }

  SoakPlan plan_;
  TestRig rig_;
  // Declared after rig_, whose folder it needs, as switcher_ needs the rig's line and loop.
  std::unique_ptr<linux_platform::SessionFilesOnDisk> files_ =
      std::make_unique<linux_platform::SessionFilesOnDisk>(rig_.folder / "records");
  SimulatedSwitcher switcher_{rig_.serial, rig_.loop};
  Lumtor* app_ = nullptr;
  std::vector<Fault> faults_;
  std::uint64_t pollsAtEnd_ = 0;
  SoakFigures figures_;
};

}  // namespace

int openDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  // Listing the folder opens a descriptor that shows up in it: 8 entries mean 7 were open.
  return count - 1;  // the listing's own
}

SoakFigures runSoak(const SoakPlan& plan) {
  const int atStart = openDescriptors();
  // The temporary Soak is destroyed at the end of this statement, so the closing count is taken
  // after it has released its descriptors.
  SoakFigures figures = Soak(plan).run();
  figures.descriptorsAtStart = atStart;
  figures.descriptorsAtEnd = openDescriptors();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // The peak covers the process since its start, including whatever ran before this soak.
  figures.peakResidentKb = usage.ru_maxrss;
  return figures;
}

}  // namespace lumtor::doubles
