#include "core/app/tool_actions.h"

#include "core/events/dispatcher.h"
#include "core/platform/desktop_opening.h"
#include "core/settings/settings_dialog.h"

namespace lumtor {

namespace {
const char* const kManualName = "Lumtor.pdf";

std::string withTrailingSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}
}  // namespace

void ToolActions::ToolButton1Click() {
  openOrTell(ctx_.platform, Openable::Folder, ctx_.platform.locations.executableFolder);
}

void ToolActions::ToolButton2Click() {
  const std::vector<std::string>& views = ctx_.platform.locations.deviceViews;
  for (const std::string& view : views) {
    if (ctx_.platform.files.entryExists(view) || &view == &views.back()) {
      openOrTell(ctx_.platform, Openable::Folder, view);
      return;
    }
  }
}

void ToolActions::ToolButton6Click() {
  // A fresh dialog for every click, so it shows the file's current values.
  auto dialog = std::make_unique<SettingsDialog>(ctx_);
  // As with any window's creation, an error there is reported and the dialog opens all the same.
  Dispatcher(ctx_.platform.dialogs).run([&] { dialog->FormCreate(); });
  ctx_.platform.windows.showSettingsModal(dialog->form);
  dialog->FormClose();
}

void ToolActions::ToolButton7Click() { ctx_.platform.windows.showPictureModal(); }

void ToolActions::ManualClick() {
  Platform& p = ctx_.platform;
  std::vector<std::string> folders{p.locations.executableFolder};
  for (auto& sub : p.files.visibleSubfolders(p.locations.executableFolder)) folders.push_back(std::move(sub));
  for (const auto& folder : folders) {
    std::string probe = withTrailingSlash(folder);
    if (p.files.entryExists(probe + kManualName)) {
      openOrTell(p, Openable::Manual, probe + kManualName, probe);
      return;
    }
  }
  openOrTell(p, Openable::ManualAddress, p.locations.manualAddress);
}

}  // namespace lumtor
