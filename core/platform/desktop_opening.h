#pragma once
// Opening a folder, file or address with the desktop, told when it fails: one warning box says
// what could not be opened, its full path or address, and what to do instead. The desktop's
// opener fails on a bare desktop (no PDF viewer, no file manager) or when it is not installed.
#include <string>

#include "core/platform/platform.h"

namespace lumtor {

enum class Openable { Folder, File, Manual, ManualAddress };

// The box's text, in Windows-1252.
Bytes cannotOpenText(Openable what, const std::string& target);

// Shows that box ("Aviso") at once.
void tellCannotOpen(Dialogs& dialogs, Openable what, const std::string& target);

// Asks the desktop to open `target`; the box follows when no opener starts or the opener ends
// with an error.
void openOrTell(Platform& platform, Openable what, const std::string& target, const std::string& workingDir = "");

}  // namespace lumtor
