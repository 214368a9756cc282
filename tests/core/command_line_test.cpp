/*
 * Checks how argument lists become options or an error sentence, what the help and version texts
 * contain, and whether an environment offers a display to start on. The parsing tests hand
 * parseCommandLine the words without a program name and read back an error and the options; an
 * empty error means the line was understood. missingDisplay works the other way round: it returns
 * a problem text, or nothing when the program can start.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/app/command_line.h"
#include "core/app/display_check.h"
#include "testing/case_names.h"

namespace lumtor::doubles {
namespace {

struct LineCase {
  const char* what;
  std::vector<std::string> arguments;
  bool help;
  bool version;
  // nullopt means the option was not given; otherwise the text is expected just as it was typed.
  std::optional<std::string> port;
  std::optional<std::string> prefix;
  bool noRecord = false;
};

class Understood : public ::testing::TestWithParam<LineCase> {};

TEST_P(Understood, FillsTheOptions) {
  const LineCase& c = GetParam();
  ParsedCommandLine parsed = parseCommandLine(c.arguments);
  // Stops here on a refused line, since comparing its options would only add follow-on failures.
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.help, c.help);
  EXPECT_EQ(parsed.options.version, c.version);
  EXPECT_EQ(parsed.options.port, c.port);
  EXPECT_EQ(parsed.options.prefix, c.prefix);
  EXPECT_EQ(parsed.options.noRecord, c.noRecord);
}

// An attached value begins after the first equals sign, so "--prefix=/tmp/a=b" gives "/tmp/a=b". A
// repeated option replaces the earlier value: COM1, then COM2, leaves COM2. Port names are not
// normalised at this stage: "com4" and "5" come back unchanged. Rows that leave out the last field
// expect noRecord to be false.
INSTANTIATE_TEST_SUITE_P(
    Lines, Understood,
    ::testing::Values(LineCase{"nothing", {}, false, false, std::nullopt, std::nullopt},
                      LineCase{"help", {"--help"}, true, false, std::nullopt, std::nullopt},
                      LineCase{"short_help", {"-h"}, true, false, std::nullopt, std::nullopt},
                      LineCase{"version", {"--version"}, false, true, std::nullopt, std::nullopt},
                      LineCase{"short_version", {"-v"}, false, true, std::nullopt, std::nullopt},
                      LineCase{"port_apart", {"--port", "COM3"}, false, false, "COM3", std::nullopt},
                      LineCase{"port_attached", {"--port=com4"}, false, false, "com4", std::nullopt},
                      LineCase{"value_with_equals", {"--prefix=/tmp/a=b"}, false, false, std::nullopt, "/tmp/a=b"},
                      LineCase{"all", {"--prefix", "/w", "--port", "5", "-h"}, true, false, "5", "/w"},
                      LineCase{"last_wins", {"--port", "COM1", "--port", "COM2"}, false, false, "COM2", std::nullopt},
                      LineCase{"no_record", {"--no-record", "--port", "7"}, false, false, "7", std::nullopt, true}),
    NameFromWhat{});

struct RefusedCase {
  const char* what;
  std::vector<std::string> arguments;
  const char* mentions;  // the part of the sentence that names the fault
};

class Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, SaysWhatIsWrong) {
  const RefusedCase& c = GetParam();
  ParsedCommandLine parsed = parseCommandLine(c.arguments);
  // Looks for a part of the sentence, so the wording around it may change without touching the
  // table.
  EXPECT_NE(parsed.error.find(c.mentions), std::string::npos) << parsed.error;
}

// An empty value after the equals sign counts as missing, and a switch refuses any attached value,
// even "yes" or "1". A good option earlier on the line does not hide a later fault: "--port COM1
// -x" is still refused for -x.
INSTANTIATE_TEST_SUITE_P(
    Lines, Refused,
    ::testing::Values(RefusedCase{"unknown_option", {"--colour"}, "unknown argument --colour"},
                      RefusedCase{"bare_word", {"COM3"}, "unknown argument COM3"},
                      RefusedCase{"qt_style_option", {"-platform", "xcb"}, "unknown argument -platform"},
                      RefusedCase{"port_without_value", {"--port"}, "--port needs a value"},
                      RefusedCase{"prefix_empty", {"--prefix="}, "--prefix needs a value"},
                      RefusedCase{"switch_with_value", {"--help=yes"}, "--help takes no value"},
                      RefusedCase{"no_record_with_value", {"--no-record=1"}, "--no-record takes no value"},
                      RefusedCase{"no_record_misspelt", {"--norecord"}, "unknown argument --norecord"},
                      RefusedCase{"fault_after_good", {"--port", "COM1", "-x"}, "unknown argument -x"}),
    NameFromWhat{});

struct ReportCase {
  const char* what;
  std::vector<std::string> arguments;
  std::optional<std::string> record;
  std::optional<std::string> file;
};

class ReportLine : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReportLine, TakesTheRecordAndTheFileThatMayFollowIt) {
  const ReportCase& c = GetParam();
  ParsedCommandLine parsed = parseCommandLine(c.arguments);
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.report, c.record);
  EXPECT_EQ(parsed.options.reportFile, c.file);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ReportLine,
    ::testing::Values(ReportCase{"record_only", {"--report", "a.log"}, "a.log", std::nullopt},
                      ReportCase{"record_and_file", {"--report", "a.log", "b.pdf"}, "a.log", "b.pdf"},
                      ReportCase{"attached_record", {"--report=a.log", "b.pdf"}, "a.log", "b.pdf"},
                      ReportCase{"option_after_record", {"--report", "a.log", "--no-record"}, "a.log", std::nullopt},
                      ReportCase{"word_after_another_option", {"--report", "a.log", "--prefix", "/w"}, "a.log", std::nullopt}),
    NameFromWhat{});

// googletest registers the parameterised suite as Lines/ReportLine, so this plain TEST forms a
// suite of its own. Here b.pdf fills the single place for a file and c.pdf is then refused like
// any stray word.
TEST(ReportLine, AThirdWordIsRefused) {
  EXPECT_NE(parseCommandLine({"--report", "a.log", "b.pdf", "c.pdf"}).error.find("unknown argument c.pdf"), std::string::npos);
  EXPECT_NE(parseCommandLine({"--report"}).error.find("--report needs a value"), std::string::npos);
}

TEST(HelpText, ListsEveryOptionAndTheEnvironment) {
  std::string help = helpText("lumtor");
  // rfind with position 0 can match only at the very start, which makes this a "begins with"
  // check.
  EXPECT_EQ(help.rfind("Usage: lumtor", 0), 0u);
  // The list is kept by hand: a new option or variable is not checked until its word is added
  // here.
  for (const char* word : {"--help", "--version", "--port COMn", "--prefix DIR", "--no-record", "--report RECORD [OUT.pdf]", "WINEPREFIX", "XDG_CONFIG_HOME", "XDG_STATE_HOME",
                           "LUMTOR_MANUAL_SERVER", "LUMTOR_SCREENSHOT_DIR", "DISPLAY"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
  // The whole text is compared, line break included, so this line has to change along with the
  // version.
  EXPECT_EQ(versionText(), "Lumtor 3.1.0.0\n");
}

struct DisplayCase {
  const char* what;
  std::map<std::string, std::string> environment;
  bool canStart;
};

class Display : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(Display, StartsOnlyWhereAWindowCanGo) {
  const DisplayCase& c = GetParam();
  // The environment is passed in as a lookup function, so the result does not depend on the
  // machine running the tests. The lookup keeps an absent variable (nullopt) apart from one set to
  // an empty string.
  std::optional<std::string> problem = missingDisplay([&](const char* name) -> std::optional<std::string> {
    auto found = c.environment.find(name);
    return found == c.environment.end() ? std::nullopt : std::optional<std::string>(found->second);
  });
  EXPECT_EQ(!problem.has_value(), c.canStart);
  if (problem) {
    EXPECT_NE(problem->find("xvfb-run -a"), std::string::npos);
  }
}

// Without a platform choice either display variable will do, and an empty one counts as unset.
// QT_QPA_PLATFORM decides which display is needed: xcb ignores WAYLAND_DISPLAY and wayland-egl
// ignores DISPLAY, while offscreen needs neither, with or without options after the colon. In a
// list such as "wayland;xcb" one reachable entry is enough, so DISPLAY alone lets it start. An
// empty platform is treated as no choice.
INSTANTIATE_TEST_SUITE_P(
    Environments, Display,
    ::testing::Values(DisplayCase{"nothing_set", {}, false},
                      DisplayCase{"x_display", {{"DISPLAY", ":0"}}, true},
                      DisplayCase{"wayland_display", {{"WAYLAND_DISPLAY", "wayland-0"}}, true},
                      DisplayCase{"empty_display", {{"DISPLAY", ""}}, false},
                      DisplayCase{"offscreen", {{"QT_QPA_PLATFORM", "offscreen"}}, true},
                      DisplayCase{"offscreen_with_options", {{"QT_QPA_PLATFORM", "offscreen:fontengine=freetype"}}, true},
                      DisplayCase{"xcb_without_display", {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "w"}}, false},
                      DisplayCase{"xcb_with_display", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":1"}}, true},
                      DisplayCase{"wayland_egl_without", {{"QT_QPA_PLATFORM", "wayland-egl"}, {"DISPLAY", ":1"}}, false},
                      DisplayCase{"list_falls_back", {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":1"}}, true},
                      DisplayCase{"list_none_reachable", {{"QT_QPA_PLATFORM", "wayland;xcb"}}, false},
                      DisplayCase{"empty_platform_uses_display", {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ":0"}}, true}),
    NameFromWhat{});

}  // namespace
}  // namespace lumtor::doubles
