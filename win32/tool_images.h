#pragma once
// The pictures of the tool buttons: the system's own standard tool-bar images.
#include <windows.h>

namespace lumtor::win32_ui {

// Indexes into the images loadToolImages() gives a tool bar.
namespace ToolImage {
enum : int {
  Clear = 5,            // the standard "delete"
  NetworkFile = 6,      // "new file": the configuration file
  Explore = 7,          // "open": a folder
  GenerateFile = 8,     // "save"
  Settings = 10,        // "properties"
  Help = 11,
  DeviceManager = 15 + 3,  // the view images follow the 15 standard ones: "details", a device list
};
}

// Gives `toolBar` the standard images, then the view images, in the order above.
void loadToolImages(HWND toolBar);
// Adds the switcher's picture, made small, to the tool bar's images; its index.
int addSwitcherThumbnail(HWND toolBar);

}  // namespace lumtor::win32_ui
