/*
 * Starts the application on a rig of doubles and checks the state that start-up leaves behind,
 * then what closing the window does. Each test prepares the rig's folder, port list or failure
 * flags before the start, because start-up acts on them, and then reads the form, the timers and
 * the recorded dialogs. The port field has three sources in falling order: the port asked for at
 * the start, the installed network file, and the preferred entry of the port list. On close, the
 * database is reset only if the setting asks for it and no installed file exists.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/case_names.h"
#include "testing/test_rig.h"

namespace lumtor::doubles {
namespace {

class StartupTest : public ::testing::Test {
 protected:
  TestRig rig;
  // Writes the file below the rig's C: drive. Call it before the start, since start-up takes the
  // port name from it.
  void installNetworkFile(const std::string& content) {
    rig.folder.write("prefix/drive_c/Ostrane/CSerial.ini", content);
  }
};

TEST_F(StartupTest, AFreshStartShowsTheIdleWindowAndInitialState) {
  Lumtor& app = rig.start();

  const MainForm& f = app.form();
  EXPECT_EQ(f.pcPaginas.activePage(), 0);
  EXPECT_TRUE(f.btnIniciar.enabled());
  EXPECT_FALSE(f.btnParar.enabled());
  EXPECT_TRUE(f.btnIniciaModoTeste.enabled());
  EXPECT_FALSE(f.btnPararModoTeste.enabled());
  EXPECT_FALSE(f.cbLogEntrada.visible());
  EXPECT_EQ(f.stbStatus.panel(0), "STATUS");
  EXPECT_EQ(f.stbStatus.panel(1), "Desconectado");
  EXPECT_EQ(f.mmLog.text(), "");
  EXPECT_EQ(f.lbTERM.caption(), "00");
  EXPECT_EQ(f.edTM.text(), "10");
  EXPECT_EQ(f.sgMonitor.cell(0, 0), "ID");
  EXPECT_EQ(f.sgMonitor.cell(1, 0), "Status");
  EXPECT_EQ(f.sgMonitor.cell(2, 0), "Dados");
  EXPECT_EQ(f.sgMonitor.cell(0, 1), "00");
  // Row 0 holds the headings, so address n sits in row n + 1: 00 in row 1 and 10 in row 11.
  EXPECT_EQ(f.sgMonitor.cell(0, 11), "10");
  EXPECT_TRUE(rig.ticking("tmLocalizaCOM"));
  EXPECT_FALSE(rig.ticking("tmLocaliza") || rig.ticking("tmPrograma") || rig.ticking("tmConfig"));
  EXPECT_FALSE(rig.serial.isOpen());
  EXPECT_TRUE(rig.dialogs.boxes.empty() && rig.dialogs.errorReports.empty());
}

TEST_F(StartupTest, WithoutPortsOrNetworkFileThePortFieldStaysEmpty) {
  Lumtor& app = rig.start();
  EXPECT_EQ(app.form().edPorta.text(), "");
  EXPECT_TRUE(app.form().lbListaCOM.items().empty());
}

TEST_F(StartupTest, ThePreferredUsbPortFillsThePortField) {
  // The third field marks the preferred kind of port. The marked entry is the second one, so index
  // 1 shows that the mark beats the position in the list.
  rig.ports.entries = {{"/dev/ttyS0", "COM1", false}, {"/dev/ttyUSB0", "COM33", true}};
  Lumtor& app = rig.start();
  EXPECT_EQ(app.form().lbListaCOM.itemIndex(), 1);
  EXPECT_EQ(app.form().edPorta.text(), "COM33");
}

TEST_F(StartupTest, TheInstalledNetworkFileGivesThePortNameAndTheListIsNotConsulted) {
  rig.ports.entries = {{"/dev/ttyUSB0", "COM33", true}};
  // A bare 3 is completed to COM3, and COM33 from the list must not replace it.
  installNetworkFile("[Configuracao]\r\nPorta=3\r\n");
  Lumtor& app = rig.start();
  EXPECT_EQ(app.form().edPorta.text(), "COM3");
}

struct StartPortCase {
  const char* what;
  bool installedFile;
  std::string asked;
  std::string shown;
};

// StartupTest is already a ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class StartPortTest : public StartupTest, public ::testing::WithParamInterface<StartPortCase> {};

TEST_P(StartPortTest, ThePortAskedForAtStartWinsOverTheFileAndTheList) {
  const StartPortCase& c = GetParam();
  rig.ports.entries = {{"/dev/ttyUSB0", "COM33", true}};
  if (c.installedFile) installNetworkFile("[Configuracao]\r\nPorta=COM3\r\n");
  CommandLine line;
  line.port = c.asked;
  // create() and start() are called apart because the command line has to be handed to start().
  rig.create().start(line);
  EXPECT_EQ(rig.app->form().edPorta.text(), c.shown);
  // The list still selects its preferred entry; only the port field follows the start.
  EXPECT_EQ(rig.app->form().lbListaCOM.itemIndex(), 0);
}

// The name asked for is put into upper case, and a number alone gets the COM prefix: com12 becomes
// COM12 and 4 becomes COM4. A name such as usbcom2 is raised to USBCOM2 and gets no prefix.
INSTANTIATE_TEST_SUITE_P(Cases, StartPortTest,
                         ::testing::Values(StartPortCase{"over_the_list", false, "COM7", "COM7"},
                                           StartPortCase{"over_the_installed_file", true, "com12", "COM12"},
                                           StartPortCase{"a_bare_number", false, "4", "COM4"},
                                           StartPortCase{"an_adapter_name", true, "usbcom2", "USBCOM2"}),
                         NameFromWhat{});

TEST_F(StartupTest, SettingsThatCannotBeKeptAreReportedOnceAndTheDefaultsApply) {
  rig.platform.locations.settingsFile = rig.folder / "exe/Lumtor.ini";
  rig.platform.locations.settingsProblem = "As configurações não serão gravadas: " + rig.folder.path() + " é uma pasta.";
  // With a folder in its place, the settings file can be neither read nor written.
  std::filesystem::create_directories(rig.folder / "exe/Lumtor.ini");
  Lumtor& app = rig.start();
  EXPECT_TRUE(rig.dialogs.boxes.empty()) << "the warning waits for the window";

  app.warnIfSettingsCannotBeKept();

  ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
  // The problem text is UTF-8, while the box holds code page 1252.
  EXPECT_EQ(rig.dialogs.boxes[0].text, utf8ToCp1252(rig.platform.locations.settingsProblem));
  EXPECT_EQ(rig.dialogs.boxes[0].caption, "Aviso");
  EXPECT_EQ(rig.dialogs.boxes[0].icon, MessageIcon::Warning);
  const SettingsForm& settings = app.hiddenSettingsDialog()->form;
  EXPECT_FALSE(settings.cbAutoGrava.checked() || settings.cbLimpaLista.checked() ||
               settings.cbIniciarModoTeste.checked());
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
  // The folder must still be there: the application may not remove or replace it to make room for
  // its settings.
  EXPECT_TRUE(std::filesystem::is_directory(rig.folder / "exe/Lumtor.ini"));
}

TEST_F(StartupTest, KeptSettingsGiveNoWarning) {
  Lumtor& app = rig.start();
  app.warnIfSettingsCannotBeKept();
  EXPECT_TRUE(rig.dialogs.boxes.empty());
}

TEST_F(StartupTest, AnErrorEndsTheStartUpSilentlyWithWhatWasDone) {
  rig.ports.fail = true;
  // start() has to return normally with the failure of the port list swallowed inside it, or the
  // checks below would not be reached.
  Lumtor& app = rig.start();
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
  EXPECT_TRUE(rig.dialogs.boxes.empty());
  // The steps after the port list did not run.
  EXPECT_EQ(app.form().sgMonitor.cell(0, 0), "");
  EXPECT_FALSE(rig.ticking("tmLocalizaCOM"));
}

// expectReset is true where a database write must be recorded, so it is false both when no reset
// is due and when the reset is tried and fails.
struct CloseCase {
  const char* what;
  bool clearComDb;
  bool installedFile;
  bool installedIsFolder;
  bool databaseFails;
  bool expectReset;
  bool expectClosed;
};

class CloseTest : public StartupTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, TheExitRuleResetsTheDatabaseOnlyWhenAskedAndNoInstalledFile) {
  const CloseCase& c = GetParam();
  if (c.clearComDb) rig.folder.write("exe/Lumtor.ini", "[Configuracao]\r\nLimpaLista=1\r\n");
  if (c.installedFile) installNetworkFile("[Configuracao]\r\nPorta=COM1\r\n");
  // A folder with the name of the network file does not count as installed, so it must not hold
  // the reset back.
  if (c.installedIsFolder) std::filesystem::create_directories(rig.prefix() + "/drive_c/Ostrane/CSerial.ini");
  rig.comDb.fail = c.databaseFails;
  Lumtor& app = rig.start();
  // Opened so that closing has a port to release; the serial double must no longer be open once
  // the window has closed.
  app.port().OpenPort();

  bool closed = app.requestClose();

  EXPECT_EQ(closed, c.expectClosed) << c.what;
  EXPECT_EQ(rig.comDb.writesMade.size(), c.expectReset ? 1u : 0u) << c.what;
  EXPECT_EQ(rig.serial.isOpen(), !c.expectClosed) << c.what;
  // A reset that fails ends in one report and does not keep the window open.
  if (c.databaseFails && c.clearComDb && !c.installedFile) {
    ASSERT_EQ(rig.dialogs.errorReports.size(), 1u) << c.what;
    EXPECT_EQ(rig.dialogs.errorReports[0].rfind("Failed to set data for 'ComDB'\n\nPasta: ", 0), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CloseTest,
    ::testing::Values(CloseCase{"setting off", false, false, false, false, false, true},
                      CloseCase{"setting on, no installed file", true, false, false, false, true, true},
                      CloseCase{"setting on, installed file", true, true, false, false, false, true},
                      CloseCase{"a folder is no installed file", true, false, true, false, true, true},
                      CloseCase{"reset fails: reported, and the window closes", true, false, false, true, false, true},
                      CloseCase{"failing database untouched when off", false, false, false, true, false, true}));

}  // namespace
}  // namespace lumtor::doubles
