/*
 * Carries out the tool buttons: targets outside the program go to openOrTell, the picture to the
 * window layer. Where there are several candidates, the first one that exists is taken, with a
 * fallback at the end.
 */
#include "core/app/tool_actions.h"

#include "core/platform/desktop_opening.h"

namespace lumtor {

namespace {
const char* const kManualName = "Lumtor.pdf";

std::string withTrailingSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}
}  // namespace

void ToolActions::openProgramFolder() {
  openOrTell(platform_, Openable::Folder, platform_.locations.executableFolder);
}

void ToolActions::openDeviceView() {
  const std::vector<std::string>& views = platform_.locations.deviceViews;
  for (const std::string& view : views) {
    // The last view is opened without checking that it exists, as the fallback. An empty list
    // opens nothing.
    if (platform_.files.entryExists(view) || &view == &views.back()) {
      openOrTell(platform_, Openable::Folder, view);
      return;
    }
  }
}

void ToolActions::showSwitcherPicture() { platform_.windows.showPictureModal(); }

void ToolActions::openManual() {
  Platform& p = platform_;
  // The program's own folder comes first, so its copy wins over one in a subfolder.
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
