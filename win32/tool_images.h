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
  SwitcherPicture = 15,  // the view images follow the 15 standard ones: "large icons"
  DeviceManager = 15 + 3,  // "details": the list of devices
};
}

// Gives `toolBar` the standard images, then the view images, in the order above.
void loadToolImages(HWND toolBar);

}  // namespace lumtor::win32_ui
