#pragma once
// Windows shown on demand: created for one showing, shown modally, destroyed after.
namespace lumtor {

struct SettingsForm;

class WindowFactory {
 public:
  virtual ~WindowFactory() = default;
  // Shows the dialog's controls modally; returns when the user closed it.
  virtual void showSettingsModal(SettingsForm& form) = 0;
  // Shows a fresh picture window modally and destroys it when closed.
  virtual void showPictureModal() = 0;
};

}  // namespace lumtor
