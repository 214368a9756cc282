#pragma once
// Session records on the disk (portable/session_files_on_disk.h, shared with Windows) and where
// they go on Linux.
#include <string>

#include "portable/session_files_on_disk.h"

namespace lumtor::linux_platform {

using portable::SessionFilesOnDisk;

// $XDG_STATE_HOME/Lumtor, else $HOME/.local/state/Lumtor; "" when neither is set.
std::string sessionRecordFolder();

}  // namespace lumtor::linux_platform
