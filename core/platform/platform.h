#pragma once
// Everything the program reaches of the world, bundled for the handlers.
#include <string>
#include <vector>

#include "core/platform/com_database.h"
#include "core/platform/dialogs.h"
#include "core/platform/event_loop.h"
#include "core/platform/file_system.h"
#include "core/platform/launcher.h"
#include "core/platform/port_source.h"
#include "core/platform/serial_device.h"
#include "core/platform/session_files.h"
#include "core/platform/windows.h"

namespace lumtor {
class ReportPrinter;
}

namespace lumtor {

struct Locations {
  std::string executableFolder;  // ends with '/'
  std::string installedNetworkFile;  // <prefix>/drive_c/Ostrane/CSerial.ini
  std::string manualAddress;     // scheme and host of the maker's server + "/MorvaneHTML/manuais/Lumtor.pdf"
  // Folders the device view may open, best first: the first one present at the click is opened
  // (/dev/serial/by-id exists only while a USB serial adapter is plugged in).
  std::vector<std::string> deviceViews;
  std::string textEditor;        // "" = the desktop's opener
  std::string settingsFile;      // "Lumtor.ini": beside the executable or in the user's folder
  std::string settingsProblem;   // why settings cannot be kept, shown once at start; "" when they can
  std::string userName;          // who runs the program, as the fixes for refused ports name them
  std::string computerName;      // the computer's name, for the installation report
};

struct Platform {
  EventLoop& loop;
  SerialDevice& serial;
  Dialogs& dialogs;
  Launcher& launcher;
  FileSystem& files;
  SerialPortSource& ports;
  ComDatabase& comDb;
  WindowFactory& windows;
  Locations locations;
  SessionFiles* sessionFiles = nullptr;  // where session records go; null: none are kept
  ReportPrinter* reportPrinter = nullptr;  // writes installation reports; null: none can be saved
};

}  // namespace lumtor
