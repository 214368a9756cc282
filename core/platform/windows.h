#pragma once
// Windows shown on demand: the dialogs are modal, made for one showing and destroyed after; the
// diagnostics window stays open beside the main window until the user closes it.
namespace lumtor {

struct SettingsForm;
struct DiagnosticsForm;

class WindowFactory {
 public:
  virtual ~WindowFactory() = default;
  // Shows the dialog's controls modally; returns when the user closed it.
  virtual void showSettingsModal(SettingsForm& form) = 0;
  // Shows a fresh picture window modally and destroys it when closed.
  virtual void showPictureModal() = 0;
  // Shows the "Diagnóstico" window beside the main window and returns at once; when it is
  // shown already, brings it to the front. Its closing reaches the form's userClose().
  virtual void showDiagnostics(DiagnosticsForm& form) = 0;
};

}  // namespace lumtor
