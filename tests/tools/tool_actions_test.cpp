/*
 * Clicks the tool bar's buttons and checks what the launcher was asked to open or which window was
 * shown. ToolBar starts the program before each test, and the two parameterized suites built on it
 * run one click per row of their tables. Files are laid out after the program has started, so the
 * tests also show that disk and settings are read at the click and not at start. The settings
 * failure at the end needs a folder it cannot write to, so it builds a rig of its own in a child
 * process and is judged by exit code and printed text.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/case_names.h"
#include "testing/test_rig.h"
#include "tests/settings/without_root.h"

namespace lumtor::doubles {
namespace {

class ToolBar : public ::testing::Test {
 protected:
  void SetUp() override { rig.start(); }
  MainForm& form() { return rig.app->form(); }
  void click(Button& button) {
    rig.app->dispatcher().run([&] { button.userClick(); });
  }
  // Files and folders under the executable's folder.
  void makeFile(const std::string& relative) { rig.folder.write("exe/" + relative, "%PDF-1.4\n"); }
  // exeFolder() ends with a slash, so the relative name is simply appended. Missing parent folders
  // are created too.
  void makeFolder(const std::string& relative) {
    std::filesystem::create_directories(rig.exeFolder() + relative);
  }
  std::string web() const { return rig.platform.locations.manualAddress; }

  TestRig rig;
};

struct ManualCase {
  const char* what;
  std::vector<std::string> files;
  std::vector<std::string> folders;
  // The expected place is written without a slash at the end; the test adds it.
  std::string foundIn;  // folder under exe/ ("." for exe/ itself); empty: the web address
};

class ManualSearch : public ToolBar, public ::testing::WithParamInterface<ManualCase> {};

TEST_P(ManualSearch, OpensTheFirstCopyOrTheWebAddress) {
  const ManualCase& c = GetParam();
  // Empty folders and folders named like the manual can only come from this list; those holding a
  // file come with makeFile().
  for (const auto& folder : c.folders) makeFolder(folder);
  for (const auto& file : c.files) makeFile(file);

  click(form().tbAjuda);

  ASSERT_EQ(rig.launcher.opens.size(), 1u);
  if (c.foundIn.empty()) {
    EXPECT_EQ(rig.launcher.opens[0].target, web());
    // A web address has no folder to work in, while a file found on disk is opened with its own
    // folder as working directory, slash included: "docs" becomes exeFolder() + "docs/".
    EXPECT_EQ(rig.launcher.opens[0].workingDir, "");
  } else {
    std::string folder = rig.exeFolder() + (c.foundIn == "." ? "" : c.foundIn + "/");
    EXPECT_EQ(rig.launcher.opens[0].target, folder + "Lumtor.pdf");
    EXPECT_EQ(rig.launcher.opens[0].workingDir, folder);
  }
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
}

// Two rows pin the order to one that ignores case: by byte value "Manual" would come before "docs"
// and "Zeta" before "alpha". Only the program's folder and its direct, visible subfolders are
// searched. The match is by name alone, so a folder called Lumtor.pdf in a/ wins over a real file
// in b/.
INSTANTIATE_TEST_SUITE_P(
    Trees, ManualSearch,
    ::testing::Values(
        ManualCase{"beside the program before any subfolder", {"Lumtor.pdf", "docs/Lumtor.pdf", "a/Lumtor.pdf"}, {}, "."},
        ManualCase{"docs before Manual", {"Manual/Lumtor.pdf", "docs/Lumtor.pdf"}, {}, "docs"},
        ManualCase{"case ignored in the order", {"Zeta/Lumtor.pdf", "alpha/Lumtor.pdf"}, {"Beta"}, "alpha"},
        ManualCase{"empty folders are passed over", {"zz/Lumtor.pdf"}, {"aa", "Mm"}, "zz"},
        ManualCase{"two levels down is not searched", {"docs/manual/Lumtor.pdf"}, {}, ""},
        ManualCase{"hidden folder is not searched", {".x/Lumtor.pdf"}, {}, ""},
        ManualCase{"a hidden file of another name does not count", {".Lumtor.pdf", "Lumtor.pdf.bak"}, {}, ""},
        ManualCase{"a folder of that name counts", {"b/Lumtor.pdf"}, {"a/Lumtor.pdf"}, "a"},
        ManualCase{"nothing anywhere", {}, {"docs"}, ""}),
    NameFromWhat());

TEST_F(ToolBar, AnUnreadableCopyIsFoundLikeAnyOther) {
  // With all permission bits removed the file is still listed in its folder. The search goes by
  // the listing and leaves reading to the opener.
  makeFile("Lumtor.pdf");
  ::chmod((rig.exeFolder() + "Lumtor.pdf").c_str(), 0);
  click(form().tbAjuda);
  ASSERT_EQ(rig.launcher.opens.size(), 1u);
  EXPECT_EQ(rig.launcher.opens[0].target, rig.exeFolder() + "Lumtor.pdf");
}

TEST_F(ToolBar, TheListIsBuiltAfreshOnEveryClick) {
  // Nothing is there at the first click, so it leads to the web address. A remembered result would
  // make the second click miss the new file.
  click(form().tbAjuda);
  makeFile("docs/Lumtor.pdf");
  click(form().tbAjuda);
  ASSERT_EQ(rig.launcher.opens.size(), 2u);
  EXPECT_EQ(rig.launcher.opens[0].target, web());
  EXPECT_EQ(rig.launcher.opens[1].target, rig.exeFolder() + "docs/Lumtor.pdf");
}

struct OpenerCase {
  const char* what;
  // A pointer to member lets the table name a button before any form exists; the test applies it
  // to the form of its own rig.
  Button MainForm::*button;
  bool deviceView;  // else the executable's folder
};

class Openers : public ToolBar, public ::testing::WithParamInterface<OpenerCase> {};

// What a failed opener tells is in opener_failure_test.cpp.
TEST_P(Openers, OpenTheirFolder) {
  const OpenerCase& c = GetParam();
  click(form().*c.button);
  ASSERT_EQ(rig.launcher.opens.size(), 1u);
  EXPECT_EQ(rig.launcher.opens[0].target,
            c.deviceView ? rig.platform.locations.deviceViews.back() : rig.exeFolder());
  // Folders are opened without a working directory, unlike a manual found on disk.
  EXPECT_EQ(rig.launcher.opens[0].workingDir, "");
  EXPECT_TRUE(rig.launcher.starts.empty());
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
  EXPECT_TRUE(rig.dialogs.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Buttons, Openers,
                         ::testing::Values(OpenerCase{"browser", &MainForm::tbExplorar, false},
                                           OpenerCase{"devices", &MainForm::tbGerenciador, true}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ToolBar, TheDeviceViewOpensTheAdaptersFolderOnlyWhileItIsThere) {
  // The views are in order of preference: the first is taken while it exists, and the second is
  // the fallback.
  const std::vector<std::string>& views = rig.platform.locations.deviceViews;
  std::filesystem::create_directories(views[0]);
  click(form().tbGerenciador);
  // remove() deletes only an empty folder, which this one is, as nothing was put into it.
  std::filesystem::remove(views[0]);  // the adapter is unplugged
  click(form().tbGerenciador);
  ASSERT_EQ(rig.launcher.opens.size(), 2u);
  EXPECT_EQ(rig.launcher.opens[0].target, views[0]);
  EXPECT_EQ(rig.launcher.opens[1].target, views[1]);
}

TEST_F(ToolBar, EachPictureClickShowsAWindowOfItsOwn) {
  click(form().tbImagemComutadora);
  click(form().tbImagemComutadora);
  EXPECT_EQ(rig.windows.picturesShown, 2);
  EXPECT_EQ(rig.windows.settingsShown, 0);
}

TEST_F(ToolBar, EachSettingsClickShowsAFreshDialogNotTheHiddenOne) {
  std::vector<const SettingsForm*> shown;
  // Only addresses are kept, and they are compared but never followed, since a dialog may be gone
  // once its click returns. For the same reason the two are not compared with each other: a new
  // dialog could get the address of the old one.
  rig.windows.whileSettingsOpen = [&](SettingsForm& dialog) { shown.push_back(&dialog); };
  click(form().tbConfiguracaoPrograma);
  click(form().tbConfiguracaoPrograma);
  ASSERT_EQ(shown.size(), 2u);
  const SettingsForm* hidden = &rig.app->hiddenSettingsDialog()->form;
  EXPECT_NE(shown[0], hidden);
  EXPECT_NE(shown[1], hidden);
  EXPECT_EQ(rig.windows.settingsShown, 2);
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
}

TEST_F(ToolBar, EachSettingsDialogShowsTheFilesValuesAtItsOpening) {
  std::vector<bool> autoWriteShown;
  rig.windows.whileSettingsOpen = [&](SettingsForm& dialog) { autoWriteShown.push_back(dialog.cbAutoGrava.checked()); };
  // Written while the program is already running. The second click must show the new value, so
  // neither the start nor the first dialog may fix what is displayed.
  rig.folder.write("exe/Lumtor.ini", "[Configuracao]\r\nAutoGravar=1\r\n");
  click(form().tbConfiguracaoPrograma);
  rig.folder.write("exe/Lumtor.ini", "[Configuracao]\r\nAutoGravar=0\r\n");
  click(form().tbConfiguracaoPrograma);
  EXPECT_EQ(autoWriteShown, (std::vector<bool>{true, false}));
}

// Writing back a true value fails in a read-only folder: the creation's error is reported and
// the dialog opens all the same, with the boxes after the failed one left clear.
TEST(SettingsDialogCreation, AFailedCreationIsReportedAndTheDialogStillOpens) {
  // The body runs in a child process without root rights, because root may write to a folder
  // whatever its mode says. The parent sees only the exit code and the text matched below.
  EXPECT_EXIT(exitWithoutRootRights([] {
                TestRig rig;
                rig.folder.write("exe/Lumtor.ini", "[Configuracao]\r\nAutoGravar=1\r\nLimpaLista=1\r\n");
                // The program starts while the folder is still writable, so the failure belongs to
                // the dialog's creation alone.
                Lumtor& app = rig.start();
                ::chmod((rig.folder / "exe").c_str(), 0555);
                std::string boxes;
                rig.windows.whileSettingsOpen = [&](SettingsForm& dialog) {
                  // The bool indexes the string: false gives '0' and true '1'. Both settings are 1
                  // in the file, but writing back the first one fails, so the second box is never
                  // filled and the result is "10".
                  boxes += std::string("01")[dialog.cbAutoGrava.checked()];
                  boxes += std::string("01")[dialog.cbLimpaLista.checked()];
                };
                app.dispatcher().run([&] { app.form().tbConfiguracaoPrograma.userClick(); });
                return reportsInOneLine(rig.dialogs.errorReports) + " shown=" + std::to_string(rig.windows.settingsShown) + " boxes=" + boxes;
              }),
              ::testing::ExitedWithCode(0), "Unable to write to /[^ ;]*/exe/Lumtor\\.ini\\.//Arquivo: [^;]*; shown=1 boxes=10 \\|end");
}

}  // namespace
}  // namespace lumtor::doubles
