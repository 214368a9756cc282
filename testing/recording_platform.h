#pragma once
// Platform doubles that record what the program asked of them.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/com_database.h"
#include "core/platform/dialogs.h"
#include "core/platform/launcher.h"
#include "core/platform/port_source.h"
#include "core/platform/windows.h"
#include "core/ui/diagnostics_form.h"

namespace lumtor::doubles {

class RecordingDialogs : public Dialogs {
 public:
  struct Box {
    Bytes text;
    Bytes caption;
    MessageIcon icon;
  };
  void messageBox(const Bytes& text, const Bytes& caption, MessageIcon icon) override;
  void errorReport(const std::string& text) override;
  void quietFailure(const std::string& text) override { quietFailures.push_back(text); }
  std::optional<std::string> saveFile(const FileDialogOptions& options) override;
  std::optional<std::string> openFile(const FileDialogOptions& options) override;

  std::vector<Box> boxes;
  std::vector<std::string> errorReports;
  std::vector<std::string> quietFailures;
  // Answers for the next file dialogs, in order; an empty queue answers "cancelled".
  std::deque<std::optional<std::string>> saveAnswers;
  std::deque<std::optional<std::string>> openAnswers;
  std::vector<FileDialogOptions> saveRuns;
  std::vector<FileDialogOptions> openRuns;
  // Runs while a dialog is "open", as the user's other windows and timers would.
  std::function<void()> whileModal;
};

class RecordingLauncher : public Launcher {
 public:
  struct Start {
    std::string program;
    std::vector<std::string> arguments;
    std::string workingDir;
  };
  struct Open {
    std::string target;
    std::string workingDir;
  };
  bool startDetached(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& workingDir) override;
  void openWithDesktop(const std::string& target, const std::string& workingDir,
                       std::function<void()> whenFailed) override;
  // The openers that end with an error end now, each telling its failure.
  void endOpeners();

  std::vector<Start> starts;
  std::vector<Open> opens;
  bool succeed = true;  // false: nothing starts, and an opener's failure is told at once
  bool endsWithError = false;  // an opener starts, and fails when endOpeners() is called

 private:
  std::vector<std::function<void()>> failing_;
};

class RecordingWindows : public WindowFactory {
 public:
  void showSettingsModal(SettingsForm& form) override;
  void showPictureModal() override;
  void showDiagnostics(DiagnosticsForm& form) override;

  int settingsShown = 0;
  int picturesShown = 0;
  // The diagnostics window on screen, until the user closes it (closeDiagnostics).
  DiagnosticsForm* diagnostics = nullptr;
  int diagnosticsShown = 0;
  void closeDiagnostics();
  // What the user does while the settings dialog is open.
  std::function<void(SettingsForm&)> whileSettingsOpen;
};

class FakePortSource : public SerialPortSource {
 public:
  std::vector<SerialPortEntry> listPorts() override;
  bool notifyChanges(std::function<void()> onChanged) override;
  std::vector<SerialPortEntry> entries;
  bool fail = false;
  int calls = 0;
  // A source that tells of its changes: announce() is the machine telling.
  bool announces = false;
  void announce() { onChanged_(); }

 private:
  std::function<void()> onChanged_;
};

class RecordingComDatabase : public ComDatabase {
 public:
  void write(const std::array<std::uint8_t, 32>& image) override;
  std::vector<std::array<std::uint8_t, 32>> writesMade;
  // A failing write is refused as a folder without write rights would refuse it.
  bool fail = false;
  std::string folder = "/home/tecnico/.wine";
};

}  // namespace lumtor::doubles
