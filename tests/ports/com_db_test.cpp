/*
 * Checks the COM database reset from three sides: the 32-byte image handed to the store, the file
 * that ComDbFile leaves on disk, and the decision made when the main window closes. Most tests
 * build the expected image with resetImage() and turn it into the store's array type with
 * asArray(). The file tests work in a temporary folder with real permissions and file types, while
 * the close tests run the application on a TestRig whose comDb records its writes. The last test
 * joins both by giving the application a real ComDbFile, so a disk error travels all the way to
 * the error report.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "core/ports/com_db.h"
#include "linux/com_db_file.h"
#include "testing/test_rig.h"

namespace lumtor {
namespace {

using linux_platform::ComDbFile;
using doubles::TempFolder;
using doubles::TestRig;

constexpr const char* kFailed = "Failed to set data for 'ComDB'";

// The image is a bit map with one bit for each port, 32 x 8 = 256 in all. 0x0F sets the four low
// bits of byte 0, which stand for COM1 to COM4, and the zero bytes leave the rest free.
std::string resetImage() {
  std::string image(32, '\0');
  image[0] = '\x0F';
  return image;
}

// Copies exactly 32 bytes. A shorter string makes at() throw std::out_of_range, and bytes past the
// 32nd are dropped without notice.
std::array<std::uint8_t, 32> asArray(const std::string& bytes) {
  std::array<std::uint8_t, 32> image{};
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(bytes.at(i));
  return image;
}

// The reset runs twice because it must not build on an earlier result: both recorded writes have
// to be the same full image.
TEST(ResetComDbTest, WritesCom1ToCom4TakenAndEverythingElseFreeEveryTime) {
  TestRig rig;
  ResetComDb(rig.comDb);
  ResetComDb(rig.comDb);
  ASSERT_EQ(rig.comDb.writesMade.size(), 2u);
  for (const auto& written : rig.comDb.writesMade) EXPECT_EQ(written, asArray(resetImage()));
}

// A store that fails with a reason of its own.
class BrokenStore : public ComDatabase {
 public:
  // The text differs from kFailed on purpose, so the test below can tell a replaced message from
  // one that was merely passed on.
  void write(const std::array<std::uint8_t, 32>&) override { throw std::runtime_error("Permission denied"); }
};

TEST(ResetComDbTest, AnyFailureOfTheStoreShowsTheOneMessage) {
  BrokenStore broken;
  try {
    ResetComDb(broken);
    // FAIL() records the failure and returns from the test; it is reached only if ResetComDb lets
    // the store's exception vanish.
    FAIL() << "the failure was swallowed";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), kFailed);
  }
}

// The database file in the prefix folder.
struct FileCase {
  const char* what;
  bool exists;
  // Used only when exists is true; an existing file may still be empty.
  std::string before;
};
// GoogleTest finds this overload by argument type and prints the case name in place of a dump of
// the object's bytes.
void PrintTo(const FileCase& c, std::ostream* out) { *out << c.what; }


class ComDbFileTest : public ::testing::TestWithParam<FileCase> {};

// Two writes go through one store: the first meets the file arranged by the case, the second meets
// the file the first one left.
TEST_P(ComDbFileTest, TheFileHoldsExactlyTheImageWhateverItHeldBefore) {
  TempFolder folder;
  // The prefix has to be made here, since the store reports a missing folder and does not create
  // it.
  std::filesystem::create_directories(folder / "prefix");
  if (GetParam().exists) folder.write("prefix/ComDB", GetParam().before);
  ComDbFile store(folder / "prefix");

  store.write(asArray(resetImage()));
  EXPECT_EQ(folder.read("prefix/ComDB"), resetImage());

  std::string pattern;
  // The bytes run from 0xA0 to 0xBF, all different, so a shifted, repeated or lost byte shows up
  // in the comparison.
  for (int i = 0; i < 32; ++i) pattern.push_back(static_cast<char>(0xA0 + i));
  store.write(asArray(pattern));
  EXPECT_EQ(folder.read("prefix/ComDB"), pattern);

  // Nothing else is left behind in the prefix.
  int entries = 0;
  // A temporary or backup file beside ComDB would raise the count to 2.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder / "prefix")) ++entries;
  EXPECT_EQ(entries, 1);
}

// The lengths lie on both sides of 32. In "longer", a write that did not shorten the file would
// leave 1024 - 32 = 992 old bytes behind the image, and in "shorter" the file has to grow from 3
// bytes.
INSTANTIATE_TEST_SUITE_P(Cases, ComDbFileTest,
                         ::testing::Values(FileCase{"missing", false, ""}, FileCase{"empty", true, ""},
                                           FileCase{"full", true, std::string(32, '\xFF')},
                                           FileCase{"longer", true, std::string(1024, '\xAA')},
                                           FileCase{"shorter", true, "\x01\x02\x03"}),
                         [](const auto& info) { return std::string(info.param.what); });

struct FailCase {
  const char* what;
  // Runs before the store is built and puts the prefix into the state that makes the write fail.
  std::function<void(TempFolder&)> arrange;
  const char* untouched;  // a path that must keep its content, or nullptr
  int linuxError;
  const char* reason;     // UTF-8, as the advice words it
};
void PrintTo(const FailCase& c, std::ostream* out) { *out << c.what; }


class ComDbFileFailureTest : public ::testing::TestWithParam<FailCase> {};

// Each case has to give the fixed message, the folder, the errno value and the advice, and must
// leave the file named by untouched as it was.
TEST_P(ComDbFileFailureTest, TheWriteFailsWithTheMessageAndChangesNothing) {
  TempFolder folder;
  GetParam().arrange(folder);
  // Read after arrange and before the write, so it holds the content the failed write has to
  // preserve.
  std::string before = GetParam().untouched ? folder.read(GetParam().untouched) : "";
  ComDbFile store(folder / "prefix");
  try {
    store.write(asArray(resetImage()));
    FAIL() << "the write reported success";
  } catch (const ComDbWriteError& error) {
    EXPECT_STREQ(error.what(), kFailed);
    EXPECT_EQ(error.folder(), folder / "prefix");
    EXPECT_EQ(error.linuxError(), GetParam().linuxError);
    // rfind(text, 0) == 0 means "starts with", so whatever follows the reason stays open. The
    // advice is in Windows-1252 and is converted first, because the expected reason is UTF-8.
    EXPECT_EQ(cp1252ToUtf8(error.advice()).rfind("Pasta: " + folder / "prefix" + "\nMotivo: " + GetParam().reason, 0),
              0u)
        << cp1252ToUtf8(error.advice());
  }
  if (GetParam().untouched) {
    EXPECT_EQ(folder.read(GetParam().untouched), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComDbFileFailureTest,
    ::testing::Values(
        FailCase{"missing_prefix", [](TempFolder&) {}, nullptr, ENOENT, "a pasta não existe (Linux: ENOENT, erro 2)"},
        FailCase{"prefix_is_a_file", [](TempFolder& f) { f.write("prefix", "not a folder"); }, "prefix", ENOTDIR,
                 "o caminho não é uma pasta (Linux: ENOTDIR, erro 20)"},
        FailCase{"read_only_file",
                 [](TempFolder& f) {
                   // 40 bytes of 0x55 differ from the image in both length and content, so
                   // truncation and a partial write would each be noticed. The case expects EPERM,
                   // not the EACCES an ordinary user gets from opening a file of mode 0444.
                   f.write("prefix/ComDB", std::string(40, '\x55'));
                   ::chmod((f / "prefix/ComDB").c_str(), 0444);
                 },
                 "prefix/ComDB", EPERM, "o arquivo ComDB está protegido contra escrita (Linux: EPERM, erro 1)"},
        FailCase{"database_is_a_folder",
                 [](TempFolder& f) { std::filesystem::create_directories(f / "prefix/ComDB"); }, nullptr, EISDIR,
                 "ComDB é uma pasta, não um arquivo (Linux: EISDIR, erro 21)"}),
    [](const auto& info) { return std::string(info.param.what); });

// The exception alone would not show that nothing was made on the way to it, so the folder is
// looked for afterwards.
TEST(ComDbFileFailureTest, AMissingPrefixIsNeverCreated) {
  TempFolder folder;
  ComDbFile store(folder / "prefix");
  EXPECT_THROW(store.write(asArray(resetImage())), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(folder / "prefix"));
}

// Closing the main window.
enum class Installed { None, File, Folder };

// One combination of what lies at the CSerial.ini path and the setting, with the decision it must
// lead to.
struct ExitCase {
  const char* what;
  Installed installed;
  bool clearComDb;
  bool expectReset;
};
void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.what; }


class ExitRuleTest : public ::testing::TestWithParam<ExitCase> {};

// A port is opened before the close, so each case also shows that closing the window closes the
// port, whether or not the database is reset.
TEST_P(ExitRuleTest, TheDatabaseIsResetOnlyWithoutAnInstalledFileAndWithTheSettingOn) {
  const ExitCase& c = GetParam();
  TestRig rig;
  if (c.installed == Installed::File) rig.folder.write("prefix/drive_c/Ostrane/CSerial.ini", "[Portas]\r\n");
  // A folder with the file's name does not count as an installed file, so this case still expects
  // the reset.
  if (c.installed == Installed::Folder) std::filesystem::create_directories(rig.folder / "prefix/drive_c/Ostrane/CSerial.ini");
  // With the setting off no ini file is written at all, so those cases also show that a missing
  // setting means no reset.
  if (c.clearComDb) rig.folder.write("exe/Lumtor.ini", "[Configuracao]\r\nLimpaLista=1\r\n");
  Lumtor& app = rig.start();
  app.port().Port = "COM1";
  app.port().OpenPort();

  EXPECT_TRUE(app.requestClose());

  // The count covers the whole run: a write during the start would also break the cases that
  // expect none.
  EXPECT_EQ(rig.comDb.writesMade.size(), c.expectReset ? 1u : 0u);
  if (c.expectReset) {
    EXPECT_EQ(rig.comDb.writesMade[0], asArray(resetImage()));
  }
  EXPECT_FALSE(rig.serial.isOpen());
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
}

// Of the two file states and two settings only "no file, setting on" resets; the folder case has
// to behave like it.
INSTANTIATE_TEST_SUITE_P(Cases, ExitRuleTest,
                         ::testing::Values(ExitCase{"no_file_setting_on", Installed::None, true, true},
                                           ExitCase{"no_file_setting_off", Installed::None, false, false},
                                           ExitCase{"file_setting_on", Installed::File, true, false},
                                           ExitCase{"file_setting_off", Installed::File, false, false},
                                           ExitCase{"folder_setting_on", Installed::Folder, true, true}),
                         [](const auto& info) { return std::string(info.param.what); });

// A database that cannot be written is reported once, with the folder and the reason, and the
// window closes all the same.
TEST(FailedResetOnCloseTest, IsReportedOnceAndTheWindowAndThePortClose) {
  TestRig rig;
  rig.folder.write("exe/Lumtor.ini", "[Configuracao]\r\nLimpaLista=1\r\n");
  Lumtor& app = rig.start();
  app.port().Port = "COM1";
  app.port().OpenPort();
  // Set only after the start and the opening of the port, so the close is the step that meets the
  // failure.
  rig.comDb.fail = true;

  EXPECT_TRUE(app.requestClose());
  ASSERT_EQ(rig.dialogs.errorReports.size(), 1u);
  // The report is the fixed message, a blank line and then the advice with folder, reason and
  // remedy; the whole text is compared.
  EXPECT_EQ(rig.dialogs.errorReports[0],
            std::string(kFailed) +
                "\n\nPasta: /home/tecnico/.wine\n"
                "Motivo: este usuário não tem permissão de escrita na pasta (Linux: EACCES, erro 13).\n"
                "Solução: corrija a pasta ou desmarque \"Limpa lista de COM em uso\" nas configurações do programa.");
  EXPECT_FALSE(rig.serial.isOpen());

  // Another close in the same run does not meet the same error again.
  EXPECT_TRUE(app.requestClose());
  // The count is still 1 after the second close, although the store would fail again.
  EXPECT_EQ(rig.dialogs.errorReports.size(), 1u);
}

// Runs the close with the real file store, so the report comes from an actual read-only file and
// not from the rig's fail switch.
TEST(FailedResetOnCloseTest, AReadOnlyDatabaseFileIsNamedAndLeftAsItWas) {
  TestRig rig;
  std::filesystem::create_directories(rig.prefix());
  rig.folder.write("prefix/ComDB", std::string(32, '\x11'));
  ::chmod((rig.folder / "prefix/ComDB").c_str(), 0444);
  ComDbFile store(rig.prefix());
  // Takes the rig's parts, with the real store in the place of rig.comDb. Store and platform are
  // declared before the application and are therefore destroyed after it.
  Platform platform{rig.loop, rig.serial, rig.dialogs, rig.launcher, rig.files,
                    rig.ports, store,     rig.windows, rig.platform.locations};
  rig.folder.write("exe/Lumtor.ini", "[Configuracao]\r\nLimpaLista=1\r\n");
  Lumtor app(platform);
  app.start();
  EXPECT_TRUE(app.requestClose());
  ASSERT_EQ(rig.dialogs.errorReports.size(), 1u);
  // Only the beginning is compared, up to the reason's wording; the error name and the remedy
  // after it are left open.
  EXPECT_EQ(rig.dialogs.errorReports[0].rfind(std::string(kFailed) + "\n\nPasta: " + rig.prefix() +
                                                  "\nMotivo: o arquivo ComDB está protegido contra escrita",
                                              0),
            0u)
      << rig.dialogs.errorReports[0];
  EXPECT_EQ(rig.folder.read("prefix/ComDB"), std::string(32, '\x11'));
}

}  // namespace
}  // namespace lumtor
