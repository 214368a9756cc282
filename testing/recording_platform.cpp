/*
 * Records requests to dialogs, launcher, windows and COM database in public members, while fields
 * set beforehand decide the results. Dialog calls record first, then run whileModal, so that hook
 * already sees the call it interrupts. A failure callback given to openWithDesktop() runs at once,
 * waits for endOpeners(), or is dropped, depending on succeed and endsWithError.
 */
#include "testing/recording_platform.h"

#include <cerrno>
#include <stdexcept>
#include <utility>

namespace lumtor::doubles {

void RecordingDialogs::messageBox(const Bytes& text, const Bytes& caption, MessageIcon icon) {
  boxes.push_back({text, caption, icon});
  if (whileModal) whileModal();
}

void RecordingDialogs::errorReport(const std::string& text) {
  errorReports.push_back(text);
  if (whileModal) whileModal();
}

namespace {
// A queued nullopt cancels too but uses up its place: with {nullopt, "a"} the first dialog is
// cancelled and the second gets "a".
std::optional<std::string> nextAnswer(std::deque<std::optional<std::string>>& answers) {
  if (answers.empty()) return std::nullopt;
  auto answer = answers.front();
  answers.pop_front();
  return answer;
}
}  // namespace

std::optional<std::string> RecordingDialogs::saveFile(const FileDialogOptions& options) {
  saveRuns.push_back(options);
  if (whileModal) whileModal();
  // Taken after whileModal, so an answer queued by the hook still counts, and a dialog of the same
  // kind opened inside it takes its answer first.
  return nextAnswer(saveAnswers);
}

std::optional<std::string> RecordingDialogs::openFile(const FileDialogOptions& options) {
  openRuns.push_back(options);
  if (whileModal) whileModal();
  return nextAnswer(openAnswers);
}

bool RecordingLauncher::startDetached(const std::string& program, const std::vector<std::string>& arguments,
                                      const std::string& workingDir) {
  starts.push_back({program, arguments, workingDir});
  return succeed;
}

void RecordingLauncher::openWithDesktop(const std::string& target, const std::string& workingDir,
                                        std::function<void()> whenFailed) {
  opens.push_back({target, workingDir});
  if (!succeed) {
    whenFailed();
  } else if (endsWithError) {
    failing_.push_back(std::move(whenFailed));
  }
}

void RecordingLauncher::endOpeners() {
  // Moved out before running: a callback may open something again, and that push would invalidate
  // the loop. The new failure waits for the next endOpeners().
  std::vector<std::function<void()>> ending = std::move(failing_);
  failing_.clear();
  for (auto& fail : ending) fail();
}

void RecordingWindows::showSettingsModal(SettingsForm& form) {
  ++settingsShown;
  if (whileSettingsOpen) whileSettingsOpen(form);
}

void RecordingWindows::showPictureModal() { ++picturesShown; }

void RecordingWindows::showDiagnostics(DiagnosticsForm& form) {
  diagnostics = &form;
  ++diagnosticsShown;
}

void RecordingWindows::closeDiagnostics() {
  // Cleared before the form is told, so a window shown from its close handler stays recorded.
  DiagnosticsForm* form = std::exchange(diagnostics, nullptr);
  if (form) form->userClose();
}

std::vector<SerialPortEntry> FakePortSource::listPorts() {
  ++calls;
  if (fail) throw std::runtime_error("Invalid data type for 'port'");
  return entries;
}

bool FakePortSource::notifyChanges(std::function<void()> onChanged) {
  onChanged_ = std::move(onChanged);
  return announces;
}

void RecordingComDatabase::write(const std::array<std::uint8_t, 32>& image) {
  // Thrown before recording, so writesMade holds successful writes only.
  if (fail) throw ComDbWriteError(folder, EACCES);
  writesMade.push_back(image);
}

}  // namespace lumtor::doubles
