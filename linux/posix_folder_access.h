#pragma once
// Folder questions answered by the file system itself, for the choice of the settings file.
#include "core/settings/settings_location.h"

namespace lumtor::linux_platform {

class PosixFolderAccess : public FolderAccess {
 public:
  EntryKind kind(const std::string& path) override;
  bool makeFolders(const std::string& path) override;
};

}  // namespace lumtor::linux_platform
