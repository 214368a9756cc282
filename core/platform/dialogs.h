#pragma once
// Modal message boxes and file dialogs. Texts are Windows-1252 byte strings.
#include <optional>
#include <string>

#include "core/text/bytes.h"

namespace lumtor {

enum class MessageIcon { Warning, Error };

struct FileDialogOptions {
  std::string initialDir;        // folder the dialog opens in ("" = its own choice)
  std::string fileName;          // proposed full path or name
  std::string defaultExtension;  // added to a name typed without one ("ini")
  std::string filter;            // "*.ini"
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A modal box with one "OK" button.
  virtual void messageBox(const Bytes& text, const Bytes& caption, MessageIcon icon) = 0;
  // The application's default error report: a modal error box with the error's text.
  virtual void errorReport(const std::string& text) = 0;
  // A failure the window does not show (the original kept it quiet): said on the program's error
  // output, never lost. `text` as for errorReport.
  virtual void quietFailure(const std::string& text) = 0;
  // Save dialog without overwrite confirmation; nullopt when cancelled.
  virtual std::optional<std::string> saveFile(const FileDialogOptions& options) = 0;
  // Open dialog that does not insist the typed name exists; nullopt when cancelled.
  virtual std::optional<std::string> openFile(const FileDialogOptions& options) = 0;
};

}  // namespace lumtor
