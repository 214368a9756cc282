/*
 * Drives the whole program through a test rig to pin how it reads, writes and opens the network
 * file CSerial.ini. The tests prepare the rig's folder and queue dialog answers, start the program
 * or click a button on its form, then compare file bytes, message boxes, dialog runs and launcher
 * calls. Order matters: an installed file has to exist before start(), because the port name is
 * taken from it then, and a dialog answer has to be queued before the click that uses it. The
 * generating tests share a fixture that starts the program with both fields filled; the others
 * build their own rig.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/test_rig.h"

namespace lumtor {
namespace {

using doubles::TestRig;

// Relative to the rig's folder. PortNameAtStartTest asserts that the rig's platform points to this
// same place, so a file written here is the one the program looks for.
const char* const kInstalled = "prefix/drive_c/Ostrane/CSerial.ini";

// Exact bytes of a file generated from nothing at 115200 baud: 13 lines, CRLF throughout and no
// Porta key. The empty line comes from the TimeOut_System value, which brings a CRLF of its own
// ahead of the normal line end; the rewriting cases below depend on that.
const std::string kGenerated =
    "[Configuracao]\r\n"
    "Baud=115200\r\n"
    "TMChar=15\r\n"
    "TmClear=15\r\n"
    "TimeOut_System=500\r\n"
    "\r\n"
    "[ListaTerminal]\r\n"
    "NTerminais=5\r\n"
    "0=00\r\n"
    "1=01\r\n"
    "2=02\r\n"
    "3=03\r\n"
    "4=04\r\n";

// ---- the port name at start-up ------------------------------------------------------------

enum class Installed { None, File, Folder };

// content goes to disk as raw bytes, so a letter outside ASCII is a single byte here; port is the
// exact text expected in the edit box.
struct StartupCase {
  const char* what;
  Installed installed;
  std::string content;
  const char* port;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the short name instead of
// the struct's bytes.
void PrintTo(const StartupCase& c, std::ostream* out) { *out << c.what; }

class PortNameAtStartTest : public ::testing::TestWithParam<StartupCase> {};

// An installed file wins over the port list even when it names no port: COM5 is on offer in the
// list, yet the MissingKey case expects plain COM.
TEST_P(PortNameAtStartTest, TakenFromTheInstalledFile) {
  const StartupCase& c = GetParam();
  TestRig rig;
  ASSERT_EQ(rig.platform.locations.installedNetworkFile, rig.folder / kInstalled);
  if (c.installed == Installed::File) rig.folder.write(kInstalled, c.content);
  // Writing a file below the path makes the path itself a folder, which has to be treated like a
  // missing file.
  if (c.installed == Installed::Folder) rig.folder.write(std::string(kInstalled) + "/inside", c.content);
  // A port in the list, which must not be consulted while the installed file names the port.
  if (c.installed == Installed::File) rig.ports.entries = {{"/dev/ttyUSB0", "COM5", true}};
  Lumtor& app = rig.start();
  EXPECT_EQ(app.form().edPorta.text(), c.port);
  if (c.installed == Installed::File) {
    EXPECT_EQ(rig.folder.read(kInstalled), c.content) << "read only";
  }
}

// Section and key names match in any letter case. The value is upper-cased, kept if it then
// contains COM anywhere, and otherwise prefixed with COM: com4 gives COM4, USBCOM2 stays, 3 gives
// COM3 and tty1 gives COMTTY1. A missing or empty value leaves the prefix alone. Byte E7 must come
// through unchanged, so a locale-aware upper-casing would break that case.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortNameAtStartTest,
    ::testing::Values(
        StartupCase{"BareNumber", Installed::File, "[Configuracao]\r\nPorta=3\r\n", "COM3"},
        StartupCase{"LowerCase", Installed::File, "[Configuracao]\r\nPorta=com4\r\n", "COM4"},
        StartupCase{"ComInsideStays", Installed::File, "[Configuracao]\r\nPorta=USBCOM2\r\n", "USBCOM2"},
        StartupCase{"OtherNameGetsThePrefix", Installed::File, "[Configuracao]\r\nPorta=tty1\r\n", "COMTTY1"},
        StartupCase{"OnlyAsciiLettersUpperCased", Installed::File, "[configuracao]\nporta=com\xE7\n", "COM\xE7"},
        StartupCase{"MissingKey", Installed::File, "[Configuracao]\r\nBaud=115200\r\n", "COM"},
        StartupCase{"EmptyValue", Installed::File, "[Configuracao]\r\nPorta=\r\n", "COM"},
        StartupCase{"PortaOfAnotherSection", Installed::File, "[Outro]\r\nPorta=COM8\r\n", "COM"},
        StartupCase{"GeneratedFileHasNoPort", Installed::File, kGenerated, "COM"},
        // No file: the (empty) port list leaves the box as it was.
        StartupCase{"FolderCountsAsNoFile", Installed::Folder, "", ""},
        StartupCase{"NoFile", Installed::None, "", ""}),
    [](const auto& info) { return std::string(info.param.what); });

// ---- generating the file ------------------------------------------------------------------

class NetworkFileTest : public ::testing::Test {
 protected:
  // Fills both fields, since generating stops with a warning when either is empty. The assertion
  // ties list index 1 to 115200, the speed that the expected file contents rely on.
  void SetUp() override {
    app = &rig.start();
    app->form().edPorta.setText("COM3");
    app->form().cbSTBAUD.setItemIndex(1);
    ASSERT_EQ(app->form().cbSTBAUD.text(), "115200");
  }
  MainForm& form() { return app->form(); }
  TestRig rig;
  Lumtor* app = nullptr;
};

// before and after are complete file contents, compared byte for byte, line ends included.
struct GenerateCase {
  const char* what;
  std::optional<std::string> before;  // nullopt: a new file
  std::string after;
};

void PrintTo(const GenerateCase& c, std::ostream* out) { *out << c.what; }

class GenerateTest : public NetworkFileTest, public ::testing::WithParamInterface<GenerateCase> {};

// The save answer names the same file that was written beforehand, so the click updates it in
// place. A run that succeeds shows no message box.
TEST_P(GenerateTest, WritesTheTenKeysAndKeepsEveryOtherByte) {
  const GenerateCase& c = GetParam();
  if (c.before) rig.folder.write("CSerial.ini", *c.before);
  rig.dialogs.saveAnswers.push_back(rig.folder / "CSerial.ini");
  form().tbGerarArquivo.click();
  EXPECT_EQ(rig.folder.read("CSerial.ini"), c.after);
  EXPECT_TRUE(rig.dialogs.boxes.empty());
}

// Written lines take the line end of the file's first line, even where the old line had another:
// "0=00" goes from CRLF to LF in the edited file. An existing key keeps its spelling (baud), and
// missing keys go in ahead of the blank line that closes the section. TimeOut_System adds its own
// CRLF each time, so one blank line becomes two on a rewrite. A missing section is appended at the
// end, after first ending an unterminated last line; otherwise an unterminated last line stays as
// it is.
INSTANTIATE_TEST_SUITE_P(
    Files, GenerateTest,
    ::testing::Values(
        GenerateCase{"NewFileHoldsExactlyThe13Lines", std::nullopt, kGenerated},
        GenerateCase{"RewritingAddsOneMoreEmptyLineAfterTheTimeOut", kGenerated,
                     "[Configuracao]\r\nBaud=115200\r\nTMChar=15\r\nTmClear=15\r\nTimeOut_System=500\r\n\r\n\r\n"
                     "[ListaTerminal]\r\nNTerminais=5\r\n0=00\r\n1=01\r\n2=02\r\n3=03\r\n4=04\r\n"},
        GenerateCase{"EditedFileKeepsItsOwnLines",
                     "; rede de terminais\n"
                     "[Configuracao]\n"
                     "Porta=COM7\n"
                     "baud=9600\n"
                     "\n"
                     "; terminais\r\n"
                     "[listaterminal]\r\n"
                     "NTerminais=2\r\n"
                     "0=00\r\n"
                     "1=7\n"
                     "\r\n"
                     "[Outro]\n"
                     "chave=valor",
                     "; rede de terminais\n"
                     "[Configuracao]\n"
                     "Porta=COM7\n"
                     "baud=115200\n"
                     "TMChar=15\n"
                     "TmClear=15\n"
                     "TimeOut_System=500\r\n"
                     "\n"
                     "\n"
                     "; terminais\r\n"
                     "[listaterminal]\r\n"
                     "NTerminais=5\n"
                     "0=00\n"
                     "1=01\n"
                     "2=02\n"
                     "3=03\n"
                     "4=04\n"
                     "\r\n"
                     "[Outro]\n"
                     "chave=valor"},
        GenerateCase{"MissingSectionsAfterAnUnterminatedLastLine", "[Outro]\nchave=valor",
                     "[Outro]\nchave=valor\n[Configuracao]\nBaud=115200\nTMChar=15\nTmClear=15\n"
                     "TimeOut_System=500\r\n\n[ListaTerminal]\nNTerminais=5\n0=00\n1=01\n2=02\n3=03\n4=04\n"}),
    [](const auto& info) { return std::string(info.param.what); });

// warns tells which way the check goes: a warning box and no save dialog, or a save dialog and no
// box.
struct EmptyFieldCase {
  const char* what;
  const char* port;
  const char* baud;
  bool warns;
};

void PrintTo(const EmptyFieldCase& c, std::ostream* out) { *out << c.what; }

class GenerateFieldsTest : public NetworkFileTest, public ::testing::WithParamInterface<EmptyFieldCase> {};

// The check comes before the dialog, so a warning case must record no save run at all. No answer
// is queued, which the rig treats as a cancelled dialog.
TEST_P(GenerateFieldsTest, BothFieldsMustHoldText) {
  const EmptyFieldCase& c = GetParam();
  form().edPorta.setText(c.port);
  form().cbSTBAUD.setText(c.baud);
  form().tbGerarArquivo.click();  // the save dialog is cancelled
  if (c.warns) {
    ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
    EXPECT_EQ(rig.dialogs.boxes[0].text, "Os campos porta e baud devem estar preenchidos.");
    EXPECT_EQ(rig.dialogs.boxes[0].caption, "Aviso");
    EXPECT_EQ(rig.dialogs.boxes[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(rig.dialogs.saveRuns.empty());
  } else {
    EXPECT_TRUE(rig.dialogs.boxes.empty());
    EXPECT_EQ(rig.dialogs.saveRuns.size(), 1u);
  }
  // The proposed file must not appear after a warning or a cancelled dialog. The name is appended
  // directly, so exeFolder() has to end in a separator.
  EXPECT_FALSE(std::filesystem::exists(rig.exeFolder() + "CSerial.ini"));
}

// Only an empty string counts as unfilled. The text is not trimmed, so a single blank in each
// field passes and reaches the save dialog.
INSTANTIATE_TEST_SUITE_P(Fields, GenerateFieldsTest,
                         ::testing::Values(EmptyFieldCase{"NoPort", "", "115200", true},
                                           EmptyFieldCase{"NoBaud", "COM3", "", true},
                                           EmptyFieldCase{"Neither", "", "", true},
                                           EmptyFieldCase{"BlanksPass", " ", " ", false}),
                         [](const auto& info) { return std::string(info.param.what); });

// The first click picks another file and the second is cancelled, yet both runs propose the same
// path. Unlike the open dialog, this one does not carry the last pick over.
TEST_F(NetworkFileTest, SaveDialogProposesCSerialIniInTheExecutablesFolderEveryTime) {
  rig.dialogs.saveAnswers.push_back(rig.folder / "elsewhere.ini");
  form().tbGerarArquivo.click();
  form().tbGerarArquivo.click();
  ASSERT_EQ(rig.dialogs.saveRuns.size(), 2u);
  for (const FileDialogOptions& run : rig.dialogs.saveRuns) {
    EXPECT_EQ(run.fileName, rig.exeFolder() + "CSerial.ini");
    EXPECT_EQ(run.defaultExtension, "ini");
    EXPECT_EQ(run.filter, "*.ini");
  }
}

// The hook changes the box from 115200 to 9600 while the dialog is up. Reading the speed before
// showing the dialog would write the old value and fail here.
TEST_F(NetworkFileTest, BaudIsTheBoxsTextAfterTheDialogClosed) {
  rig.dialogs.whileModal = [this] { form().cbSTBAUD.setText("9600"); };
  rig.dialogs.saveAnswers.push_back(rig.folder / "CSerial.ini");
  form().tbGerarArquivo.click();
  const std::string start = "[Configuracao]\r\nBaud=9600\r\nTMChar=15\r\n";
  EXPECT_EQ(rig.folder.read("CSerial.ini").substr(0, start.size()), start);
}

// The parent folder does not exist and must not be created. The exception has to leave click()
// unchanged, because the full path in its message is what tells the user which place failed.
TEST_F(NetworkFileTest, UnwritablePlaceReachesTheErrorReportWithThePath) {
  std::string path = rig.folder / "missing/CSerial.ini";
  rig.dialogs.saveAnswers.push_back(path);
  try {
    form().tbGerarArquivo.click();
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "Unable to write to " + path);
  }
  EXPECT_FALSE(std::filesystem::exists(rig.folder / "missing"));
}

// ---- opening the file in a text editor ----------------------------------------------------

struct OpenCase {
  const char* what;
  Installed installed;
  // An empty string selects the desktop opener, recorded in launcher.opens; a program path is
  // started with the file and recorded in launcher.starts.
  const char* editor;
  std::optional<std::string> picked;  // the open dialog's answer
  bool dialogRuns;
  bool opens;  // something is started; with the installed file or the picked one
};

void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.what; }

class OpenInEditorTest : public ::testing::TestWithParam<OpenCase> {};

// Exactly one of the two launcher lists may receive an entry, so each branch also checks that the
// other stayed empty.
TEST_P(OpenInEditorTest, InstalledFileElseThePickedOneAsOneArgument) {
  const OpenCase& c = GetParam();
  TestRig rig;
  rig.platform.locations.textEditor = c.editor;
  if (c.installed == Installed::File) rig.folder.write(kInstalled, "[Configuracao]\r\n");
  if (c.installed == Installed::Folder) rig.folder.write(std::string(kInstalled) + "/x", "");
  if (c.picked) rig.dialogs.openAnswers.push_back(*c.picked);
  Lumtor& app = rig.start();

  app.form().tbArquivoConfiguracao.click();

  if (c.dialogRuns) {
    ASSERT_EQ(rig.dialogs.openRuns.size(), 1u);
    EXPECT_EQ(rig.dialogs.openRuns[0].initialDir, rig.exeFolder());
    EXPECT_EQ(rig.dialogs.openRuns[0].defaultExtension, "ini");
    EXPECT_EQ(rig.dialogs.openRuns[0].filter, "*.ini");
  } else {
    EXPECT_TRUE(rig.dialogs.openRuns.empty());
  }
  // The installed file takes precedence over a queued pick; with neither, the name is empty and
  // the case expects no launch.
  std::string file = c.installed == Installed::File ? rig.platform.locations.installedNetworkFile : c.picked.value_or("");
  if (!c.opens) {
    EXPECT_TRUE(rig.launcher.starts.empty());
    EXPECT_TRUE(rig.launcher.opens.empty());
  } else if (std::string(c.editor).empty()) {
    EXPECT_TRUE(rig.launcher.starts.empty());
    ASSERT_EQ(rig.launcher.opens.size(), 1u);
    EXPECT_EQ(rig.launcher.opens[0].target, file);
  } else {
    EXPECT_TRUE(rig.launcher.opens.empty());
    ASSERT_EQ(rig.launcher.starts.size(), 1u);
    EXPECT_EQ(rig.launcher.starts[0].program, c.editor);
    // The whole path must arrive as one element. Splitting it at blanks would give a longer vector
    // and fail.
    EXPECT_EQ(rig.launcher.starts[0].arguments, std::vector<std::string>{file});
  }
}

// Blanks and a semicolon would break this name into several arguments or commands if it ever
// passed through a shell unquoted. The tests do not create the file.
const char* const kTricky = "/tmp/my files/rede; rm -rf x.ini";

// The first case queues a pick although an installed file exists, so a dialog shown by mistake
// would open the wrong file and be noticed.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenInEditorTest,
    ::testing::Values(OpenCase{"InstalledWithTheDesktopOpener", Installed::File, "", kTricky, false, true},
                      OpenCase{"InstalledWithAnEditor", Installed::File, "/usr/bin/mousepad", std::nullopt, false,
                               true},
                      OpenCase{"PickedWithTheDesktopOpener", Installed::None, "", kTricky, true, true},
                      OpenCase{"PickedWithAnEditor", Installed::None, "/usr/bin/mousepad", kTricky, true, true},
                      OpenCase{"FolderCountsAsNoFile", Installed::Folder, "/usr/bin/mousepad", kTricky, true, true},
                      OpenCase{"CancelledOpensNothing", Installed::None, "/usr/bin/mousepad", std::nullopt, true,
                               false}),
    [](const auto& info) { return std::string(info.param.what); });

// The open dialog keeps its file name from one run to the next (a cancelled run changes nothing);
// its initial folder is set again on every click.
TEST(OpenDialogMemoryTest, TheLastPickedFileIsProposedAgain) {
  TestRig rig;
  Lumtor& app = rig.start();
  const std::string first = rig.folder / "rede.ini";
  const std::string second = rig.folder / "outra/rede2.ini";
  // nullopt stands for a cancelled run, so picks and cancellations alternate over the four clicks.
  rig.dialogs.openAnswers = {first, std::nullopt, second, std::nullopt};

  for (int run = 0; run < 4; ++run) app.form().tbArquivoConfiguracao.click();

  ASSERT_EQ(rig.dialogs.openRuns.size(), 4u);
  // Run 0 has nothing to propose and picks first. Run 1 proposes first and is cancelled, so run 2
  // still proposes first, then picks second, which run 3 proposes.
  const std::string proposed[] = {"", first, first, second};
  for (std::size_t run = 0; run < 4; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(rig.dialogs.openRuns[run].fileName, proposed[run]);
    EXPECT_EQ(rig.dialogs.openRuns[run].initialDir, rig.exeFolder());
  }
  // Only the two runs with a pick open something; the cancelled ones leave no entry.
  ASSERT_EQ(rig.launcher.opens.size(), 2u);
  EXPECT_EQ(rig.launcher.opens[1].target, second);
}

}  // namespace
}  // namespace lumtor
