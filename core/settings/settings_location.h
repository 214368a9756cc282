#pragma once
// Where "Lumtor.ini" lives. Beside the executable when that folder is writable, so a portable
// copy keeps its settings with it; otherwise in the user's configuration folder, as Windows
// redirects a program's writes to its own folder into the user's profile. A folder under /usr
// or /opt belongs to the system (root may write there, but no package owns a file it leaves):
// it keeps the settings only when a Lumtor.ini was put there on purpose.
#include <optional>
#include <string>

namespace lumtor {

enum class EntryKind { Missing, File, Folder, WritableFolder };

// The few questions about folders that the choice needs.
class FolderAccess {
 public:
  virtual ~FolderAccess() = default;
  virtual EntryKind kind(const std::string& path) = 0;
  // Creates the folder and any missing parents; false when that failed.
  virtual bool makeFolders(const std::string& path) = 0;
};

struct SettingsPlaceInputs {
  std::string executableFolder;  // ends with '/'
  std::optional<std::string> xdgConfigHome;
  std::optional<std::string> home;
};

struct SettingsPlace {
  // The file read and written. When `problem` is set it is still the file tried: reads give
  // what is there (the defaults, usually) and writes fail without touching anything.
  std::string file;
  std::string problem;  // one sentence for the user; empty when the file can be written
};

SettingsPlace locateSettingsFile(const SettingsPlaceInputs& inputs, FolderAccess& folders);

}  // namespace lumtor
