// Where Lumtor.ini goes on Windows, in folders the test makes and takes away again.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/temp_folder.h"
#include "windows/settings_place.h"

namespace lumtor::windows_tests {
namespace {

namespace fs = std::filesystem;

TEST(SettingsPlace, BesideTheProgramWhenItsFolderTakesAFile) {
  doubles::TempFolder folder;
  // The folder is passed with its closing backslash, and the file name is expected straight after
  // it.
  const std::string program = (fs::path(folder.path()) / "exe").string() + "\\";
  fs::create_directories(program);
  const SettingsPlace place = windows_platform::settingsPlace(program, folder / "roaming\\Lumtor");
  EXPECT_EQ(place.file, program + "Lumtor.ini");
  EXPECT_EQ(place.problem, "");
  EXPECT_FALSE(fs::exists(folder / "roaming")) << "the roaming folder was made for nothing";
  // The distance to the end iterator counts the folder's entries: 0 means that whatever was
  // written to try the folder is gone again.
  EXPECT_EQ(std::distance(fs::directory_iterator(program), fs::directory_iterator()), 0) << "the probe stayed";
}

TEST(SettingsPlace, InTheRoamingFolderWhenTheProgramsFolderTakesNone) {
  doubles::TempFolder folder;
  // A folder that is not there takes no file, as one without the rights to write.
  const std::string program = (fs::path(folder.path()) / "no-such-folder").string() + "\\";
  const std::string roaming = (fs::path(folder.path()) / "Lumtor").string();
  const SettingsPlace place = windows_platform::settingsPlace(program, roaming);
  // The roaming folder is passed without a closing backslash, so the separator has to be added
  // here.
  EXPECT_EQ(place.file, roaming + "\\Lumtor.ini");
  EXPECT_EQ(place.problem, "");
  // The folder did not exist before the call, so the call has to make it.
  EXPECT_TRUE(fs::is_directory(roaming));
}

TEST(SettingsPlace, AFolderInTheFilesPlaceIsTold) {
  doubles::TempFolder folder;
  const std::string program = (fs::path(folder.path()) / "exe").string() + "\\";
  // This makes a folder named Lumtor.ini, so no file of that name can be written there; the place
  // stays the same and the problem is told in words.
  fs::create_directories(program + "Lumtor.ini");
  const SettingsPlace place = windows_platform::settingsPlace(program, "");
  EXPECT_EQ(place.file, program + "Lumtor.ini");
  EXPECT_NE(place.problem.find("é uma pasta"), std::string::npos) << place.problem;
}

}  // namespace
}  // namespace lumtor::windows_tests
