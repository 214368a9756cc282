/*
 * Checks IniFile against real files: a write may change only its own entry or add the lines it
 * needs, and a read follows fixed rules for names, blanks, quotes and length. Tables hold the
 * file's bytes, the arguments and the expected result, and one parametrised body runs each table.
 * Writes are judged by the file's full contents, so a stray change to a comment or line end fails
 * too. Contents, rights and links are put in place before the IniFile is made, in a temporary
 * folder of the test's own.
 */
#include "core/settings/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "linux/posix_file_system.h"
#include "testing/temp_folder.h"
#include "tests/settings/without_root.h"

namespace lumtor {
namespace {

using doubles::TempFolder;

linux_platform::PosixFileSystem files;

// ---- writing -------------------------------------------------------------------------------

struct WriteCase {
  const char* what;
  std::optional<std::string> before;  // nullopt: no file
  const char* section;
  const char* key;
  std::string value;
  std::string after;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure in
// place of the struct's raw bytes.
void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.what; }

class IniWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWriteTest, ChangesOnlyWhatTheWriteOwns) {
  const WriteCase& c = GetParam();
  TempFolder folder;
  if (c.before) folder.write("file.ini", *c.before);
  IniFile file(files, folder / "file.ini");
  file.writeString(c.section, c.key, c.value);
  EXPECT_EQ(folder.read("file.ini"), c.after);
}

// A file a person edited: a comment before any section, LF-only lines, a CR LF section, a blank
// line, a comment inside a section and no line end after the last line. Lines the program adds
// take the line end of the first line.
const std::string kEdited =
    "; rede\n"
    "[Configuracao]\n"
    "Porta = com4\n"
    "Baud=9600\n"
    "; velocidade\n"
    "\n"
    "[Outro]\r\n"
    "x=1\r\n"
    "\r\n"
    "[Fim]\n"
    "y=2";

// Replacing `Porta = com4` through the key `PORTA` gives `Porta=COM9`: the file's spelling stays,
// the blanks around the equals sign go. A new key follows the section's last entry, so TMChar
// lands after `Baud=9600` and before the comment. An open last line is closed first: `y=2` gets
// its LF before `z=3`. In the lone CR case the first line ends in CR LF, so the last line's CR
// needs just an LF. The value `500\r\n` keeps its own break and gets another, which leaves a blank
// line.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWriteTest,
    ::testing::Values(
        WriteCase{"NewFileGetsSectionAndEntry", std::nullopt, "Configuracao", "LimpaLista", "1",
                  "[Configuracao]\r\nLimpaLista=1\r\n"},
        WriteCase{"EmptyFileGetsSectionAndEntry", "", "S", "k", "v", "[S]\r\nk=v\r\n"},
        WriteCase{"ExistingKeyReplacedInPlaceKeepingItsSpelling", kEdited, "configuracao", "PORTA", "COM9",
                  "; rede\n[Configuracao]\nPorta=COM9\nBaud=9600\n; velocidade\n\n"
                  "[Outro]\r\nx=1\r\n\r\n[Fim]\ny=2"},
        WriteCase{"MissingKeyGoesAfterTheLastEntryBeforeCommentsAndBlanks", kEdited, "Configuracao", "TMChar", "15",
                  "; rede\n[Configuracao]\nPorta = com4\nBaud=9600\nTMChar=15\n; velocidade\n\n"
                  "[Outro]\r\nx=1\r\n\r\n[Fim]\ny=2"},
        WriteCase{"MissingSectionAppendedAfterTheUnterminatedLastLine", kEdited, "ListaTerminal", "0", "00",
                  kEdited + "\n[ListaTerminal]\n0=00\n"},
        WriteCase{"KeyAddedAfterAnUnterminatedLastEntry", kEdited, "FIM", "z", "3", kEdited + "\nz=3\n"},
        WriteCase{"UnterminatedLastEntryReplacedGetsALineEnd", kEdited, "Fim", "Y", "5",
                  "; rede\n[Configuracao]\nPorta = com4\nBaud=9600\n; velocidade\n\n"
                  "[Outro]\r\nx=1\r\n\r\n[Fim]\ny=5\n"},
        WriteCase{"SectionWithoutEntriesGetsTheEntryRightAfterItsHeader", "[A]\r\n\r\n[B]\r\n", "A", "k", "v",
                  "[A]\r\nk=v\r\n\r\n[B]\r\n"},
        WriteCase{"HeaderAsUnterminatedLastLine", "[A]", "a", "k", "v", "[A]\r\nk=v\r\n"},
        WriteCase{"LastLineEndingInALoneCrGetsOnlyTheLf", "[A]\r\nk=v\r", "B", "k", "v",
                  "[A]\r\nk=v\r\n[B]\r\nk=v\r\n"},
        WriteCase{"ValueWrittenByteForByteWithItsOwnLineBreak", "[C]\r\nT=1\r\n", "C", "TimeOut_System",
                  "500\r\n", "[C]\r\nT=1\r\nTimeOut_System=500\r\n\r\n"},
        WriteCase{"ControlAndHighBytesKept", std::nullopt, "S", "k", std::string("a\0\x01\xE7", 4),
                  std::string("[S]\r\nk=a\0\x01\xE7\r\n", 13)},
        WriteCase{"KeyBeforeAnySectionIsNotTheSectionsKey", "k=0\n[S]\n", "S", "k", "1", "k=0\n[S]\nk=1\n"},
        WriteCase{"OnlyTheFirstSectionOfANameCounts", "[S]\nk=0\n[T]\n[s]\nk=9\n", "S", "k", "1",
                  "[S]\nk=1\n[T]\n[s]\nk=9\n"},
        WriteCase{"KeyOfAnotherSectionUntouched", "[A]\nk=0\n[B]\nj=0\n", "B", "k", "1",
                  "[A]\nk=0\n[B]\nj=0\nk=1\n"},
        WriteCase{"EntryThatMerelyStartsWithTheKeyIsAnotherKey", "[S]\nkey2=0\n", "S", "key", "1",
                  "[S]\nkey2=0\nkey=1\n"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(IniWriteTest, KeysAddedInTheOrderFirstWritten) {
  TempFolder folder;
  IniFile file(files, folder / "Lumtor.ini");
  file.writeBool("Configuracao", "AutoGravar", true);
  file.writeBool("Configuracao", "LimpaLista", false);
  file.writeBool("Configuracao", "AutoModoTeste", true);
  // LimpaLista is there already, so this turns its 0 into 1 where it stands and does not move it
  // behind AutoModoTeste.
  file.writeBool("Configuracao", "LimpaLista", true);
  EXPECT_EQ(folder.read("Lumtor.ini"), "[Configuracao]\r\nAutoGravar=1\r\nLimpaLista=1\r\nAutoModoTeste=1\r\n");
}

// ---- failures ------------------------------------------------------------------------------

struct FailureCase {
  const char* what;
  // A function, because the temporary folder has no path until the test runs. Lambdas that capture
  // nothing convert to this pointer type.
  std::string (*path)(const TempFolder&);
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.what; }

class IniWriteFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(IniWriteFailureTest, ReportsThePathAndCreatesNothing) {
  TempFolder folder;
  // Makes `dir.ini` a folder, with a file inside that shows whether the failed write disturbed it.
  folder.write("dir.ini/inside", "x");
  std::string path = GetParam().path(folder);
  IniFile file(files, path);
  try {
    file.writeString("S", "k", "v");
    FAIL() << "no error for " << path;
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "Unable to write to " + path);
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "missing")) << "the folder was created";
  EXPECT_EQ(folder.read("dir.ini/inside"), "x");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniWriteFailureTest,
    ::testing::Values(FailureCase{"FolderMissing", [](const TempFolder& f) { return f / "missing/file.ini"; }},
                      FailureCase{"PathIsAFolder", [](const TempFolder& f) { return f / "dir.ini"; }},
                      // The kernel's own folder takes no new files, whoever asks.
                      FailureCase{"FolderRefusesNewFiles", [](const TempFolder&) {
                                    return std::string("/proc/lumtor-settings.ini");
                                  }}),
    [](const auto& info) { return std::string(info.param.what); });

// EXPECT_EXIT runs the body in a child process and matches the pattern against its standard error.
// Root passes over permission bits, so with root's rights the 0444 below would stop nothing. The
// closing `|end` in the pattern pins the end of the file: an extra line after `k=0` would break
// the match.
TEST(IniWriteFailureTest, FileWithoutWriteRightsIsLeftAsItWas) {
  // Replacing the file would work in a writable folder; the file's own rights must stop it.
  EXPECT_EXIT(doubles::exitWithoutRootRights([] {
                TempFolder folder;
                folder.write("file.ini", "[S]\nk=0\n");
                ::chmod((folder / "file.ini").c_str(), 0444);
                IniFile file(files, folder / "file.ini");
                // The result leaves the child as text, since a failed expectation there would not
                // count in the parent. If nothing is thrown, the text says `no error` and the
                // pattern does not match.
                std::string outcome = "no error";
                try {
                  file.writeString("S", "k", "1");
                } catch (const std::runtime_error& error) {
                  outcome = error.what();
                }
                return outcome + " | " + folder.read("file.ini");
              }),
              ::testing::ExitedWithCode(0), "Unable to write to /[^ ]*/file.ini \\| \\[S\\]\nk=0\n \\|end");
}

TEST(IniWriteTest, WriteThroughALinkChangesTheLinkedFileAndKeepsItsRights) {
  TempFolder folder;
  folder.write("real/file.ini", "[S]\nk=0\n");
  ::chmod((folder / "real/file.ini").c_str(), 0640);
  std::filesystem::create_symlink("real/file.ini", folder / "link.ini");
  IniFile(files, folder / "link.ini").writeString("S", "k", "1");
  // A new file renamed onto the link's own path would put a plain file in the link's place, so a
  // write has to end up at the file the link leads to.
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.ini"));
  EXPECT_EQ(folder.read("real/file.ini"), "[S]\nk=1\n");
  // 0640 is read and write for the owner and read for the group. The mask leaves the set-id and
  // sticky bits out of the comparison.
  EXPECT_EQ(std::filesystem::status(folder / "real/file.ini").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "real"), std::filesystem::directory_iterator()),
            1);
}

// ---- reading -------------------------------------------------------------------------------

struct ReadCase {
  const char* what;
  std::optional<std::string> content;  // nullopt: no file
  const char* section;
  const char* key;
  std::string expected;  // the default is "dflt"
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.what; }

class IniReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniReadTest, FindsTheValueOrGivesTheDefault) {
  const ReadCase& c = GetParam();
  TempFolder folder;
  if (c.content) folder.write("file.ini", *c.content);
  EXPECT_EQ(IniFile(files, folder / "file.ini").readString(c.section, c.key, "dflt"), c.expected);
}

// Blanks go from around the section name, key and value but stay inside the value, as in `COM 3`.
// Quotes go only as a pair: `"a b"` loses both, while `"a` keeps its one. An entry with nothing
// after the equals sign gives an empty string, not the default. The two length cases stand on
// either side of the limit: 3000 characters are cut to 2047, and exactly 2047 come back whole,
// even without a line end.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniReadTest,
    ::testing::Values(
        ReadCase{"NoFile", std::nullopt, "Configuracao", "Porta", "dflt"},
        ReadCase{"NoSection", "[Outro]\r\nPorta=COM1\r\n", "Configuracao", "Porta", "dflt"},
        ReadCase{"NoKey", "[Configuracao]\r\nBaud=1\r\n", "Configuracao", "Porta", "dflt"},
        ReadCase{"NamesIgnoreCase", "[CONFIGURACAO]\r\nporta=COM3\r\n", "Configuracao", "Porta", "COM3"},
        ReadCase{"BlanksAroundRemoved", "  [ Configuracao ]  \n\tPorta =  COM 3 \t\n", "Configuracao", "Porta",
                 "COM 3"},
        ReadCase{"EmptyValueIsNotTheDefault", "[S]\nk=\n", "S", "k", ""},
        ReadCase{"QuotesAroundRemoved", "[S]\nk=\"a b\"\n", "S", "k", "a b"},
        ReadCase{"UnmatchedQuoteKept", "[S]\nk=\"a\n", "S", "k", "\"a"},
        ReadCase{"CommentIsNoKey", "[S]\n;k=1\n", "S", ";k", "dflt"},
        ReadCase{"KeyOfTheNextSectionNotFound", "[S]\n[T]\nk=1\n", "S", "k", "dflt"},
        ReadCase{"FirstOfTwoEntries", "[S]\nk=1\nk=2\n", "S", "k", "1"},
        ReadCase{"ValueCarryingItsLineBreak", "[S]\r\nTimeOut_System=500\r\n\r\n", "S", "TimeOut_System", "500"},
        ReadCase{"LongValueCutTo2047", "[S]\nk=" + std::string(3000, 'v') + "\n", "S", "k", std::string(2047, 'v')},
        ReadCase{"ValueOf2047Kept", "[S]\nk=" + std::string(2047, 'w'), "S", "k", std::string(2047, 'w')}),
    [](const auto& info) { return std::string(info.param.what); });

// With a folder at the path a read gives the default, whereas the `PathIsAFolder` case above shows
// a write throwing.
TEST(IniReadTest, FolderOfThatNameCountsAsNoFile) {
  TempFolder folder;
  folder.write("file.ini/x", "[S]\nk=1\n");
  EXPECT_EQ(IniFile(files, folder / "file.ini").readString("S", "k", "dflt"), "dflt");
}

// The limit applies to the result even when it is the default: 2050 characters lose three.
TEST(IniReadTest, LongDefaultCutToo) {
  TempFolder folder;
  EXPECT_EQ(IniFile(files, folder / "none.ini").readString("S", "k", std::string(2050, 'd')).size(), 2047u);
}

struct BoolCase {
  const char* value;  // nullptr: no key
  // The two columns tell a number from other text: equal ones mean the value decided, while false
  // and true mean the default came back both times.
  bool whenDefaultFalse;
  bool whenDefaultTrue;
};

class IniReadBoolTest : public ::testing::TestWithParam<BoolCase> {};

TEST_P(IniReadBoolTest, IntegerRules) {
  const BoolCase& c = GetParam();
  TempFolder folder;
  // Null leaves the key out altogether, while an empty string writes `k=`. Both must give the
  // default.
  folder.write("file.ini", c.value ? "[S]\nk=" + std::string(c.value) + "\n" : "[S]\n");
  IniFile file(files, folder / "file.ini");
  EXPECT_EQ(file.readBool("S", "k", false), c.whenDefaultFalse) << (c.value ? c.value : "(none)");
  EXPECT_EQ(file.readBool("S", "k", true), c.whenDefaultTrue) << (c.value ? c.value : "(none)");
}

// Nonzero is true, so `5` and `-1` count like `1`. A leading `$`, `x` or `0X` marks hexadecimal:
// `$a` is 10, `x0` is 0 and `0X10` is 16. `true` and `1x` are no integers, so the default stands.
// With no name function GoogleTest numbers the cases, as texts like `$0` could not serve as test
// names.
INSTANTIATE_TEST_SUITE_P(Cases, IniReadBoolTest,
                         ::testing::Values(BoolCase{"1", true, true}, BoolCase{"0", false, false},
                                           BoolCase{"5", true, true}, BoolCase{"-1", true, true},
                                           BoolCase{"$0", false, false}, BoolCase{"$a", true, true},
                                           BoolCase{"x0", false, false}, BoolCase{"0X10", true, true},
                                           BoolCase{"-0", false, false}, BoolCase{"true", false, true},
                                           BoolCase{"1x", false, true}, BoolCase{"", false, true},
                                           BoolCase{nullptr, false, true}));

}  // namespace
}  // namespace lumtor
