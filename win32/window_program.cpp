/*
 * Puts the window program together as local objects of one function and runs the message loop over
 * them. The loop comes first, then the services that take it, then the Platform that gathers them,
 * the Lumtor built from that Platform and the MainWindow over both. Locals are destroyed in
 * reverse order, so a new object belongs below what it refers to. The network port book is shared
 * by the port list and the serial device, so both go by the same declarations.
 */
#include "win32/window_program.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <memory>

#include "core/app/lumtor.h"
#include "core/settings/network_ports_setting.h"
#include "portable/network_port_source.h"
#include "portable/pdf_report_printer.h"
#include "portable/session_files_on_disk.h"
#include "win32/main_window.h"
#include "win32/win32_dialogs.h"
#include "win32/win32_windows.h"
#include "windows/any_port_device.h"
#include "windows/console_end_watch.h"
#include "windows/places.h"
#include "windows/registry_com_database.h"
#include "windows/registry_port_source.h"
#include "windows/settings_place.h"
#include "windows/win32_file_system.h"
#include "windows/win32_launcher.h"
#include "windows/wide_text.h"

namespace lumtor::win32_ui {

namespace {

std::string environment(const wchar_t* name, const std::string& fallback) {
  wchar_t value[1024];
  DWORD length = ::GetEnvironmentVariableW(name, value, 1024);
  // On success the length leaves out the NUL; for a buffer too small it is the size needed, NUL
  // included. A value of 1023 characters gives 1023 and is used, one of 1024 gives 1025 and falls
  // back. An unset or empty variable gives 0 and falls back too.
  return length > 0 && length < 1024 ? windows_platform::narrowed(std::wstring(value, length)) : fallback;
}

std::string manualAddress() {
  std::string server = environment(L"LUMTOR_MANUAL_SERVER", "http://www.morvane.com.br");
  while (!server.empty() && server.back() == '/') server.pop_back();
  return server + "/MorvaneHTML/manuais/Lumtor.pdf";
}

// Started from Explorer, the program has a console of its own that nobody reads: it goes. From a
// command prompt the console is the prompt's, and stays.
void letGoOfOwnConsole() {
  // The call returns the full count even when the list is too small, so two slots are enough to
  // tell 1 from more. Without a console it returns 0 and nothing is freed.
  DWORD processes[2];
  if (::GetConsoleProcessList(processes, 2) == 1) ::FreeConsole();
}

}  // namespace

int runWindowProgram(const CommandLine& options) {
  using namespace windows_platform;
  letGoOfOwnConsole();
  // The control classes have to be registered before a window makes a control of them.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES |
                                                     ICC_LISTVIEW_CLASSES | ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);

  Win32EventLoop loop;
  Win32FileSystem files;
  Win32Dialogs dialogs(loop);
  Win32Launcher launcher(loop);
  RegistryPortSource localPorts(&loop);
  RegistryComDatabase comDb;
  Win32Windows windows(dialogs, loop);

  const SettingsPlace settings = settingsPlace(programFolder(), roamingSettingsFolder());
  // The problem is told here and also kept in the locations below, since a program started from
  // Explorer has just given up its console.
  if (!settings.problem.empty()) std::fprintf(stderr, "lumtor: %s\n", settings.problem.c_str());
  Locations locations;
  locations.executableFolder = programFolder();
  locations.installedNetworkFile = kInstalledNetworkFile;
  locations.manualAddress = manualAddress();
  locations.deviceViews = {"devmgmt.msc"};
  locations.textEditor = "notepad.exe";
  locations.settingsFile = settings.file;
  locations.settingsProblem = settings.problem;
  locations.userName = userName();
  locations.computerName = computerName();

  portable::NetworkPortBook networkPorts(loadNetworkPorts(files, settings.file));
  for (const std::string& line : networkPorts.rejected()) {
    std::fprintf(stderr, "lumtor: %s, [PortasRede]: linha ignorada, não declara COMn=rfc2217://servidor:porta: %s\n",
                 settings.file.c_str(), line.c_str());
  }
  AnyPortDevice serial(loop, networkPorts);
  portable::NetworkPortSource ports(localPorts, networkPorts);

  Platform platform{loop, serial.either, dialogs, launcher, files, ports, comDb, windows, locations};
  // Stays null when Windows names no local data folder; sessionFiles then keeps its default. The
  // platform gets a plain pointer, so ownership remains here and the object has to outlive app.
  std::unique_ptr<portable::SessionFilesOnDisk> records;
  if (std::string folder = sessionRecordFolder(); !folder.empty()) {
    records = std::make_unique<portable::SessionFilesOnDisk>(folder);
    platform.sessionFiles = records.get();
  }
  portable::PdfReportPrinter reports;
  platform.reportPrinter = &reports;
  // The optional parts of the platform are filled in above, before the program is built from it.
  Lumtor app(platform);
  MainWindow window(app, loop);
  // Both were made before the main window existed, so they learn their owner only now.
  dialogs.setOwner(window.hwnd());
  windows.setOwner(window.hwnd());
  loop.setMessageFilter([](void* message) {
    MSG& msg = *static_cast<MSG*>(message);
    Window* owner = Window::owning(msg);
    // False for a message of no window of the program, which then takes the loop's usual way.
    return owner && owner->preTranslate(msg);
  });
  // The record is finished before the loop is told to quit. The references stay good because loop
  // and records outlive the window.
  window.onClosed = [&loop, &records] {
    if (records) records->finish();
    loop.quit(0);
  };

  if (!window.accessibilityTrouble().empty()) {
    dialogs.quietFailure("screen readers read the fields without their names: " + window.accessibilityTrouble());
  }
  app.start(options);
  ::ShowWindow(window.hwnd(), SW_SHOW);
  // The keyboard starts at the window's first control.
  ::SetFocus(::GetNextDlgTabItem(window.hwnd(), nullptr, FALSE));
  ::UpdateWindow(window.hwnd());
  // Over the window, once it is there.
  loop.post(0, [&app] { app.warnIfSettingsCannotBeKept(); });
  // Ctrl-C in the console it was started from ends the program as closing its window does.
  ConsoleEndWatch ending(loop, [&window] { ::PostMessageW(window.hwnd(), WM_CLOSE, 0, 0); });
  // The end watch was declared last, so it is destroyed first: the console handler is removed
  // while the window and the loop it posts to still exist.
  return loop.run();
}

}  // namespace lumtor::win32_ui
