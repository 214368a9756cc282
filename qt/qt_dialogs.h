#pragma once
// Message boxes and file dialogs with Qt. Texts arrive as Windows-1252 bytes; file names are
// the file system's own bytes.
#include <QPointer>
#include <QString>
#include <QWidget>

#include "core/platform/dialogs.h"

namespace lumtor::qt_ui {

class QtDialogs : public Dialogs {
 public:
  // The window the boxes are modal to; none until the main window exists.
  void setParentWindow(QWidget* parent) { parent_ = parent; }

  void messageBox(const Bytes& text, const Bytes& caption, MessageIcon icon) override;
  void errorReport(const std::string& text) override;
  void quietFailure(const std::string& text) override;
  std::optional<std::string> saveFile(const FileDialogOptions& options) override;
  std::optional<std::string> openFile(const FileDialogOptions& options) override;

  // Builds a warning box once and throws it away. Qt's first box of a run loads the style's
  // icons and builds its buttons, some 20 ms; done while the window is idle after start, a
  // warning that opens later while the line streams does not stall it for that long.
  void prepareBoxes();

  // From now on nothing opens: the text of a box or an error report goes to standard error, and
  // a file dialog is taken as cancelled. For a program ending with nobody at the window.
  void stopShowingBoxes() { boxesShown_ = false; }

  // The caption of the error report.
  static QString errorCaption();

 private:
  QPointer<QWidget> parent_;
  bool boxesShown_ = true;
};

// An error's text: UTF-8 when it is valid UTF-8 (paths, system messages), else Windows-1252.
QString errorText(const std::string& text);

}  // namespace lumtor::qt_ui
