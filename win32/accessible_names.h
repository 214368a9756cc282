#pragma once
// What screen readers say of a control that has no text of its own to go by (a field, a memo,
// the grid, the pages): its name and description, given through the system's annotation of the
// window (MSAA and UI Automation read it).
#include <windows.h>

#include <string>

#include "core/text/bytes.h"

namespace lumtor::win32_ui {

// Empty when the names were given, else why they could not be.
std::string annotate(HWND control, const Bytes& name, const Bytes& description);

}  // namespace lumtor::win32_ui
