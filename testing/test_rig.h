#pragma once
// The whole program on virtual time with recording platform doubles, in a temporary folder
// that holds the executable's folder ("exe/") and the Windows side ("prefix/").
#include <functional>
#include <memory>
#include <string>

#include "core/app/lumtor.h"
#include "testing/fake_serial_device.h"
#include "testing/host_file_system.h"
#include "testing/recording_platform.h"
#include "testing/temp_folder.h"
#include "testing/virtual_event_loop.h"

namespace lumtor::doubles {

class TestRig {
 public:
  TestRig();
  // Creates the program; start() also runs the start-up sequence.
  Lumtor& create();
  Lumtor& start();
  // Starts the program again on a Lumtor.ini that already holds these [Configuracao] lines
  // ("AutoGravar=1\r\n"), as a technician who ticked them in an earlier run finds it.
  Lumtor& restartWithSettings(const std::string& lines);
  // The user opens the settings dialog ("Configuração do programa."), does `action` in it and closes it.
  void inSettingsDialog(const std::function<void(SettingsForm&)>& action);
  // Whether a timer of this name is running, so that it will tick again.
  bool ticking(const std::string& timerName) const { return loop.nextTickOf(timerName) >= 0; }

  TempFolder folder;
  VirtualEventLoop loop;
  FakeSerialDevice serial{loop};
  RecordingDialogs dialogs;
  RecordingLauncher launcher;
  HostFileSystem files;
  FakePortSource ports;
  RecordingComDatabase comDb;
  RecordingWindows windows;
  Platform platform;
  std::unique_ptr<Lumtor> app;

  std::string exeFolder() const { return folder / "exe/"; }
  std::string prefix() const { return folder / "prefix"; }
};

}  // namespace lumtor::doubles
