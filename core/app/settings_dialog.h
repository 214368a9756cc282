#pragma once
// The settings dialog's behaviour: one instance per creation, each with its own settings-file object.
#include <memory>

#include "core/platform/com_database.h"
#include "core/record/session_recorder.h"
#include "core/serial/com_port.h"
#include "core/settings/ini_file.h"
#include "core/settings/program_settings.h"
#include "core/settings/settings_file_trouble.h"
#include "core/ui/settings_form.h"

namespace lumtor {

// What the dialog reads and changes.
struct SettingsDialogScope {
  FileSystem& files;
  std::string settingsFile;
  ProgramSettings& settings;
  ComPort& port;
  ComDatabase& comDb;
  SettingsFileTrouble& trouble;
  SessionRecorder* record = nullptr;  // null: nothing is recorded
};

class SettingsDialog {
 public:
  explicit SettingsDialog(SettingsDialogScope scope);
  SettingsDialog(const SettingsDialog&) = delete;
  SettingsDialog& operator=(const SettingsDialog&) = delete;
  ~SettingsDialog();

  SettingsForm form;

  // Opens this dialog's settings file and sets the boxes from it, then "Velocidade COM" from the
  // speed fixed by hand. A box set to true runs its click, which writes the value back; an error
  // of that write leaves the later boxes clear and goes up to the dialog's creator.
  void open();
  // Releases this dialog's settings file.
  void close();

 private:
  // Stores a stored setting's box: the file first, then the flag, so a failed write keeps the flag.
  void storeSetting(const CheckBox& box, const char* key, bool& flag);
  void fixSpeed();
  void storeRecording();
  IniFile& settingsFile();

  SettingsDialogScope scope_;
  std::unique_ptr<IniFile> file_;
};

}  // namespace lumtor
