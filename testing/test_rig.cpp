/*
 * Wires the program to the doubles and lets a test create, start or restart it on one temporary
 * folder. The platform is built from the rig's other members, which are therefore declared before
 * it.
 */
#include "testing/test_rig.h"

#include <filesystem>

namespace lumtor::doubles {

TestRig::TestRig()
    : platform{loop, serial, dialogs, launcher, files, ports, comDb, windows,
               Locations{folder / "exe/", folder / "prefix/drive_c/Ostrane/CSerial.ini",
                         "http://www.morvane.com.br/MorvaneHTML/manuais/Lumtor.pdf",
                         {folder / "dev/serial/by-id", folder / "dev"}, "", folder / "exe/Lumtor.ini", "", "tecnico", "bancada"}} {
  std::filesystem::create_directories(folder / "exe");
}

Lumtor& TestRig::create() {
  app = std::make_unique<Lumtor>(platform);
  return *app;
}

Lumtor& TestRig::start() {
  create();
  app->start();
  return *app;
}

Lumtor& TestRig::restartWithSettings(const std::string& lines) {
  // The old program goes first, so two never share the doubles and it can't touch the new settings
  // file.
  app.reset();
  folder.write("exe/Lumtor.ini", "[Configuracao]\r\n" + lines);
  return start();
}

void TestRig::inSettingsDialog(const std::function<void(SettingsForm&)>& action) {
  // Set before the click, which runs it, and cleared so later openings don't repeat it.
  windows.whileSettingsOpen = action;
  app->form().tbConfiguracaoPrograma.userClick();
  windows.whileSettingsOpen = nullptr;
}

}  // namespace lumtor::doubles
