#pragma once
// The window program on Windows: builds the platform of windows/ and win32/, the program and its
// main window, and runs the loop until the window closes. Returns the exit status.
#include "core/app/command_line.h"

namespace lumtor::win32_ui {

int runWindowProgram(const CommandLine& options);

}  // namespace lumtor::win32_ui
