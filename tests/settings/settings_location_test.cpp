/*
 * Checks where the settings file is placed and what the user is told when it cannot be kept there.
 * locateSettingsFile gets the program's folder, the XDG and HOME values and a FolderAccess, and
 * returns a path together with a problem text that is empty when all is well. Most rules are tried
 * against an in-memory set of folders, which also records what was created; the last tests repeat
 * the choice on a real disk. A path comes back even when there is a problem, so the tests check
 * both parts.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/settings/settings_location.h"
#include "linux/posix_folder_access.h"
#include "testing/case_names.h"
#include "testing/temp_folder.h"
#include "tests/settings/without_root.h"

namespace lumtor::doubles {
namespace {

// Folders by path; anything not listed is missing. Creating a folder works unless refused.
class FakeFolders : public FolderAccess {
 public:
  std::map<std::string, EntryKind> entries;
  bool refuseToCreate = false;
  std::vector<std::string> created;

  EntryKind kind(const std::string& path) override {
    // Paths are matched as exact text, so the trailing slash counts: "/x/Lumtor/" is listed here,
    // while "/x/Lumtor" would be reported as missing.
    auto found = entries.find(path);
    return found == entries.end() ? EntryKind::Missing : found->second;
  }
  bool makeFolders(const std::string& path) override {
    // A refused call leaves no trace in `created`, so the cases with a refusal expect an empty
    // list.
    if (refuseToCreate) return false;
    created.push_back(path);
    // The new folder is entered as writable, so a later kind() call on the same path agrees with
    // what was just made.
    entries[path] = EntryKind::WritableFolder;
    return true;
  }
};

const EntryKind W = EntryKind::WritableFolder;
// A folder that exists but cannot be written, in contrast to W.
const EntryKind R = EntryKind::Folder;
const EntryKind F = EntryKind::File;

struct PlaceCase {
  const char* what;
  std::map<std::string, EntryKind> entries;
  std::optional<std::string> xdg;
  std::optional<std::string> home;
  bool refuseToCreate;
  std::string file;
  const char* problem;  // a part of the sentence, "" when the file can be kept
  std::vector<std::string> created;
};

class SettingsPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(SettingsPlaceTest, ChoosesTheFileAndSaysWhyItCannotBeKept) {
  const PlaceCase& c = GetParam();
  FakeFolders folders;
  folders.entries = c.entries;
  folders.refuseToCreate = c.refuseToCreate;

  SettingsPlace place = locateSettingsFile({"/srv/lumtor/", c.xdg, c.home}, folders);

  EXPECT_EQ(place.file, c.file);
  // An empty string means that no problem is expected. The first character is read directly, so
  // the field must never be null.
  if (*c.problem) {
    EXPECT_NE(place.problem.find(c.problem), std::string::npos) << place.problem;
    // Whatever the reason, the sentence also has to say that the default values are used.
    EXPECT_NE(place.problem.find("valores padrão"), std::string::npos) << place.problem;
  } else {
    EXPECT_EQ(place.problem, "");
  }
  // Compares the whole list, so a folder created needlessly, twice or before a problem was noticed
  // fails the case too.
  EXPECT_EQ(folders.created, c.created);
}

// The program's folder wins when it is writable, even with XDG and HOME set. Otherwise an absolute
// XDG value is used, with "/x" and "/x/" giving the same path; an unset, empty or relative one
// gives way to HOME plus .config. With no absolute HOME either, the path falls back to the
// program's folder and a problem is reported. An entry W or R at the path of Lumtor.ini itself
// means that a folder occupies the file's place, which is a problem even if that folder is
// writable.
INSTANTIATE_TEST_SUITE_P(
    Places, SettingsPlaceTest,
    ::testing::Values(
        PlaceCase{"portable_copy", {{"/srv/lumtor/", W}}, "/x", "/home/u", false, "/srv/lumtor/Lumtor.ini", "", {}},
        PlaceCase{"folder_beside_the_program",
                  {{"/srv/lumtor/", W}, {"/srv/lumtor/Lumtor.ini", R}}, "/x", "/home/u", false,
                  "/srv/lumtor/Lumtor.ini", "/srv/lumtor/Lumtor.ini é uma pasta", {}},
        PlaceCase{"xdg_folder_there", {{"/srv/lumtor/", R}, {"/x/Lumtor/", W}}, "/x", "/home/u", false,
                  "/x/Lumtor/Lumtor.ini", "", {}},
        PlaceCase{"xdg_folder_made", {{"/srv/lumtor/", R}}, "/x/", "/home/u", false, "/x/Lumtor/Lumtor.ini", "",
                  {"/x/Lumtor/"}},
        PlaceCase{"program_folder_gone", {}, "/x", "/home/u", false, "/x/Lumtor/Lumtor.ini", "", {"/x/Lumtor/"}},
        PlaceCase{"home_without_xdg", {{"/srv/lumtor/", R}}, std::nullopt, "/home/u", false,
                  "/home/u/.config/Lumtor/Lumtor.ini", "", {"/home/u/.config/Lumtor/"}},
        PlaceCase{"empty_xdg", {{"/srv/lumtor/", R}}, "", "/home/u", false, "/home/u/.config/Lumtor/Lumtor.ini", "",
                  {"/home/u/.config/Lumtor/"}},
        PlaceCase{"relative_xdg", {{"/srv/lumtor/", R}}, "conf", "/home/u", false,
                  "/home/u/.config/Lumtor/Lumtor.ini", "", {"/home/u/.config/Lumtor/"}},
        PlaceCase{"no_home", {{"/srv/lumtor/", R}}, std::nullopt, std::nullopt, false, "/srv/lumtor/Lumtor.ini",
                  "nem XDG_CONFIG_HOME nem HOME", {}},
        PlaceCase{"relative_home", {{"/srv/lumtor/", R}}, std::nullopt, "home", false, "/srv/lumtor/Lumtor.ini",
                  "nem XDG_CONFIG_HOME nem HOME", {}},
        PlaceCase{"xdg_folder_read_only", {{"/srv/lumtor/", R}, {"/x/Lumtor/", R}}, "/x", "/home/u", false,
                  "/x/Lumtor/Lumtor.ini", "a pasta /x/Lumtor/ não permite gravação", {}},
        PlaceCase{"file_in_place_of_the_folder", {{"/srv/lumtor/", R}, {"/x/Lumtor/", F}}, "/x", "/home/u", false,
                  "/x/Lumtor/Lumtor.ini", "/x/Lumtor não é uma pasta", {}},
        PlaceCase{"folder_cannot_be_made", {{"/srv/lumtor/", R}}, "/x", "/home/u", true, "/x/Lumtor/Lumtor.ini",
                  "a pasta /x/Lumtor/ não pode ser criada", {}},
        PlaceCase{"folder_in_place_of_the_file",
                  {{"/srv/lumtor/", R}, {"/x/Lumtor/", W}, {"/x/Lumtor/Lumtor.ini", W}}, "/x", "/home/u", false,
                  "/x/Lumtor/Lumtor.ini", "/x/Lumtor/Lumtor.ini é uma pasta", {}}),
    NameFromWhat{});

// A folder under /usr or /opt is the system's, even where this user (root, say) may write: the
// settings go there only when a Lumtor.ini was put beside the program on purpose.
struct SystemFolderCase {
  const char* what;
  std::string programFolder;
  bool iniThere;
  std::string file;
};

class SystemFolderTest : public ::testing::TestWithParam<SystemFolderCase> {};

TEST_P(SystemFolderTest, KeepsTheSettingsOutOfTheSystemsFolders) {
  const SystemFolderCase& c = GetParam();
  FakeFolders folders;
  // Both folders are writable, so permissions cannot decide the outcome; what remains is the
  // program folder's path and whether an ini lies in it.
  folders.entries = {{c.programFolder, W}, {"/root/.config/Lumtor/", W}};
  if (c.iniThere) folders.entries[c.programFolder + "Lumtor.ini"] = F;

  SettingsPlace place = locateSettingsFile({c.programFolder, std::nullopt, "/root"}, folders);

  EXPECT_EQ(place.file, c.file);
  EXPECT_EQ(place.problem, "");
}

// The last two cases guard against comparing bare prefixes: "/usrlocal/" and "/optional/" begin
// with the letters of /usr and /opt but are other folders, so the settings stay beside the
// program.
INSTANTIATE_TEST_SUITE_P(
    Folders, SystemFolderTest,
    ::testing::Values(
        SystemFolderCase{"installed_package", "/usr/lib/lumtor/", false, "/root/.config/Lumtor/Lumtor.ini"},
        SystemFolderCase{"usr_local", "/usr/local/lib/lumtor/", false, "/root/.config/Lumtor/Lumtor.ini"},
        SystemFolderCase{"opt", "/opt/lumtor/", false, "/root/.config/Lumtor/Lumtor.ini"},
        SystemFolderCase{"opt_with_its_own_ini", "/opt/lumtor/", true, "/opt/lumtor/Lumtor.ini"},
        SystemFolderCase{"usr_with_its_own_ini", "/usr/lib/lumtor/", true, "/usr/lib/lumtor/Lumtor.ini"},
        SystemFolderCase{"name_only_starts_alike", "/usrlocal/lumtor/", false, "/usrlocal/lumtor/Lumtor.ini"},
        SystemFolderCase{"optional", "/optional/lumtor/", false, "/optional/lumtor/Lumtor.ini"}),
    NameFromWhat{});

// With nowhere else to go, the path still names the program's folder, but the problem text is set
// although that folder is listed as writable.
TEST(SystemFolderWithoutHome, SaysTheFolderIsTheSystems) {
  FakeFolders folders;
  folders.entries = {{"/usr/lib/lumtor/", W}};

  SettingsPlace place = locateSettingsFile({"/usr/lib/lumtor/", std::nullopt, std::nullopt}, folders);

  EXPECT_EQ(place.file, "/usr/lib/lumtor/Lumtor.ini");
  EXPECT_NE(place.problem.find("a pasta /usr/lib/lumtor/ é do sistema e nem XDG_CONFIG_HOME nem HOME"),
            std::string::npos)
      << place.problem;
  EXPECT_TRUE(folders.created.empty());
}

// The same choice on the real file system.

TEST(SettingsPlaceOnDisk, MakesTheUsersFolderForTheFile) {
  TempFolder folder;
  std::filesystem::create_directories(folder / "program");
  ::chmod((folder / "program").c_str(), 0555);
  linux_platform::PosixFolderAccess folders;
  // Root may write anywhere: the program's folder then counts as writable.
  const bool root = ::geteuid() == 0;

  // The "home" folder does not exist yet, so a normal user's run has to create the whole chain
  // home/.config/Lumtor in one go.
  SettingsPlace place = locateSettingsFile({folder / "program/", std::nullopt, folder / "home"}, folders);

  EXPECT_EQ(place.problem, "");
  EXPECT_EQ(place.file, root ? folder / "program/Lumtor.ini" : folder / "home/.config/Lumtor/Lumtor.ini");
  // For root the program's folder already serves, and nothing may be created under home.
  EXPECT_EQ(std::filesystem::is_directory(folder / "home/.config/Lumtor"), !root);
}

TEST(SettingsPlaceOnDisk, AFileWhereAFolderBelongsIsReportedAndKept) {
  TempFolder folder;
  // A regular file stands where XDG points, so creating a folder below it fails for root too, and
  // the test can run without giving up rights.
  folder.write("config", "not a folder");
  linux_platform::PosixFolderAccess folders;

  SettingsPlace place = locateSettingsFile({folder / "missing-program/", folder / "config", std::nullopt}, folders);

  EXPECT_EQ(place.file, folder / "config/Lumtor/Lumtor.ini");
  EXPECT_NE(place.problem.find("não pode ser criada"), std::string::npos) << place.problem;
  EXPECT_EQ(folder.read("config"), "not a folder");
}

TEST(SettingsPlaceOnDisk, AnUnwritableConfigurationFolderIsReported) {
  // Root would pass over the 0555 modes, so the check runs in a child process without root rights
  // and returns its findings as text for the pattern.
  EXPECT_EXIT(exitWithoutRootRights([] {
                TempFolder folder;
                std::filesystem::create_directories(folder / "program");
                std::filesystem::create_directories(folder / "config");
                ::chmod((folder / "program").c_str(), 0555);
                ::chmod((folder / "config").c_str(), 0555);
                linux_platform::PosixFolderAccess folders;
                SettingsPlace place = locateSettingsFile({folder / "program/", folder / "config", "/home/x"}, folders);
                bool made = std::filesystem::exists(folder / "config/Lumtor");
                // The temporary folder's own path is cut from the front, so the pattern can begin
                // at "/config". Inside the problem text the path remains, and ".*" covers it
                // there.
                return place.file.substr(folder.path().size()) + " | " + place.problem + " | made=" + "01"[made];
              }),
              ::testing::ExitedWithCode(0),
              "/config/Lumtor/Lumtor.ini \\| As configurações não serão gravadas: a pasta .*/config/Lumtor/ não "
              "pode ser criada; o programa usa os valores padrão. \\| made=0 \\|end");
}

}  // namespace
}  // namespace lumtor::doubles
