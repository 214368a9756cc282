/*
 * Checks how typed text becomes simulator state and how that state is shown again, without a
 * process or a serial line. Command-line options take two steps: parseOptions fills a SimOptions,
 * and applyOptions then writes it into a SwitcherModel. A prompt line acts on the model directly,
 * and its outcome carries the bytes to send, a message and a quit flag. Bad text is reported in
 * three ways: the key and list parsers return no value, parseOptions throws, and the prompt
 * answers with a message. Tests that need a model build their own, so no case depends on another
 * having run.
 */
#include "sim/model/prompt.h"
#include "sim/model/sim_options.h"
#include "sim/model/text_input.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace lumtor::sim {
namespace {

struct KeysCase {
  const char* text;
  bool ok;
  // Compared only when the text parses, so refused cases leave it empty.
  Bytes bytes;
};

class ParseKeysTest : public ::testing::TestWithParam<KeysCase> {};

TEST_P(ParseKeysTest, TextAndEscapesBecomeKeyBytes) {
  auto keys = parseKeys(GetParam().text);
  ASSERT_EQ(keys.has_value(), GetParam().ok) << GetParam().text;
  if (keys) {
    EXPECT_EQ(*keys, GetParam().bytes);
  }
}

// Backslashes are doubled so that the parser, not the C++ compiler, sees the escape: "A\\rB"
// reaches it as A, backslash, r, B. The case with \x00 gives its length, 3, because a plain
// literal would end at the zero byte. Typed UTF-8 letters become one byte each: ç is E7 and ã is
// E3. The refused texts are an unknown escape, a lone backslash at the end, and \x without two
// hexadecimal digits.
INSTANTIATE_TEST_SUITE_P(Cases, ParseKeysTest,
                         ::testing::Values(KeysCase{"ABC", true, "ABC"}, KeysCase{"", true, ""},
                                           KeysCase{"A\\rB\\b\\e\\n\\t\\\\", true, "A\rB\x08\x1B\n\t\\"},
                                           KeysCase{"\\x00\\x7f\\xE7", true, Bytes("\x00\x7F\xE7", 3)},
                                           KeysCase{"ação", true, "a\xE7\xE3o"},
                                           KeysCase{"\\q", false, ""}, KeysCase{"A\\", false, ""},
                                           KeysCase{"\\x4", false, ""}, KeysCase{"\\xG1", false, ""}));

TEST(ShowBytesTest, ReadsBackAsTheEscapesItPrints) {
  Bytes all;
  // The counter is an int because a char could not reach 256 to end the loop. All values are
  // needed: a backslash printed unescaped, for one, would not read back as itself.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  auto again = parseKeys(showBytes(all));
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, all);
  EXPECT_EQ(showBytes("A\r\x1B\x01"), "A\\r\\e\\x01");
}

struct ListCase {
  const char* text;
  bool ok;
  // Unused when ok is false. An empty list with ok true is a real answer, the one "none" gives.
  std::vector<int> terminals;
};

class TerminalListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(TerminalListTest, ListsTerminals) {
  auto list = parseTerminalList(GetParam().text);
  ASSERT_EQ(list.has_value(), GetParam().ok) << GetParam().text;
  if (list) {
    EXPECT_EQ(*list, GetParam().terminals);
  }
}

// Terminals run from 0 to 10, written with one or two digits, so "05" is 5 but "005" and "11" are
// refused. Ranges include both ends and must ascend: "0-3,9" gives 0, 1, 2, 3, 9. Empty text is
// refused, also between commas; an empty list has to be asked for as "none".
INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalListTest,
    ::testing::Values(ListCase{"05", true, {5}}, ListCase{"1,2,10", true, {1, 2, 10}},
                      ListCase{"0-3,9", true, {0, 1, 2, 3, 9}}, ListCase{"none", true, {}},
                      ListCase{"all", true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, ListCase{"11", false, {}},
                      ListCase{"3-1", false, {}}, ListCase{"1,,2", false, {}}, ListCase{"", false, {}},
                      ListCase{"005", false, {}}, ListCase{"x", false, {}}));

TEST(ParseOptionsTest, DefaultsAreAPlainSwitcherWithThreeTerminals) {
  SimOptions o = parseOptions({});
  SwitcherModel model;
  applyOptions(o, model);
  EXPECT_EQ(o.com, 0);
  EXPECT_EQ(model.bitsPerSecond(), 115200);
  EXPECT_EQ(model.rs485Index(), 1);
  EXPECT_FALSE(model.esc20());
  EXPECT_EQ(model.banner(), kDefaultBanner);
  // Looks at every terminal, so one wrongly on line outside 1 to 3 fails too; the streamed number
  // tells which.
  for (int t = 0; t < kTerminalCount; ++t) EXPECT_EQ(model.online(t), t >= 1 && t <= 3) << t;
  EXPECT_FALSE(model.silent || model.noise || model.garbleAtWrongSpeed || model.echo);
  EXPECT_EQ(model.replyDelayMs, 0);
  EXPECT_EQ(model.injected, "");
}

// Mixes the two ways to give a value, as the next argument and after "=". Speeds are given in
// bit/s but held as indexes: 230400 becomes index 3, and 177 for RS-485 becomes index 0.
TEST(ParseOptionsTest, EveryOptionReachesTheModel) {
  SimOptions o = parseOptions({"--prefix", "/tmp/p", "--com=COM21", "--baud", "230400", "--rs485", "177", "--esc20",
                               "--silent", "--late", "1500", "--noise", "--garble", "--banner", "T.Vorn Comut\\r\\n",
                               "--online", "0,7", "--keys", "07:A\\r", "--keys", "07:B", "--trace", "--echo",
                               "--inject", "1b 00FF", "--inject-every=5"});
  SwitcherModel model;
  applyOptions(o, model);
  EXPECT_EQ(o.prefix, "/tmp/p");
  EXPECT_EQ(resolvePrefix(o), "/tmp/p");
  EXPECT_EQ(o.com, 21);
  EXPECT_TRUE(o.trace);
  EXPECT_EQ(model.serialSpeedIndex(), 3);
  EXPECT_EQ(model.rs485Index(), 0);
  EXPECT_TRUE(model.esc20());
  EXPECT_TRUE(model.silent && model.noise && model.garbleAtWrongSpeed);
  EXPECT_EQ(model.replyDelayMs, 1500);
  EXPECT_EQ(model.banner(), "T.Vorn Comut\r\n");
  EXPECT_TRUE(model.online(0) && model.online(7));
  EXPECT_FALSE(model.online(1));
  // Repeated --keys for one terminal add up: "A\\r" is two keys, since the escape counts as one,
  // and "B" makes three.
  EXPECT_EQ(model.scriptedKeysLeft(7), 3u);
  EXPECT_TRUE(model.echo);
  // The hexadecimal text may hold spaces and letters of either case: "1b 00FF" is three bytes. The
  // length is given because the second byte is zero.
  EXPECT_EQ(model.injected, Bytes("\x1b\x00\xff", 3));
  EXPECT_EQ(model.injectEvery, 5);
  EXPECT_NE(describe(model).find("echo, inject 1B00FF after every 5 answers"), std::string::npos) << describe(model);
}

// No --online is given here, so the default 1, 2, 3 stays and --keys adds terminal 9 to it.
TEST(ParseOptionsTest, ScriptedTerminalJoinsTheDefaultOnLineList) {
  SimOptions o = parseOptions({"--keys", "9:x", "--not-banner"});
  EXPECT_EQ(o.online, (std::vector<int>{1, 2, 3, 9}));
  EXPECT_EQ(o.banner, kNotBannerText);
  EXPECT_TRUE(parseOptions({"-h"}).help);
}

class BadOptionsTest : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(BadOptionsTest, AreRefusedWithAMessage) {
  EXPECT_THROW(parseOptions(GetParam()), std::invalid_argument);
}

// Switches such as --silent and --echo take no value, not even after "=". Injected bytes need
// whole pairs of digits, so "1" and "1B0" fail, and --inject-every starts at 1. --rs485 wants the
// speed, not its index, hence the refused "1". A bare word such as "status" is no option, though
// the prompt knows it.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadOptionsTest,
    ::testing::Values(std::vector<std::string>{"--baud", "9600"}, std::vector<std::string>{"--baud"},
                      std::vector<std::string>{"--com", "0"}, std::vector<std::string>{"--com", "COMX"},
                      std::vector<std::string>{"--late", "-5"}, std::vector<std::string>{"--online", "12"},
                      std::vector<std::string>{"--keys", "05"}, std::vector<std::string>{"--keys", "11:A"},
                      std::vector<std::string>{"--rs485", "1"}, std::vector<std::string>{"--silent=yes"},
                      std::vector<std::string>{"--prefix", ""}, std::vector<std::string>{"--bogus"},
                      std::vector<std::string>{"status"}, std::vector<std::string>{"--inject", "1"},
                      std::vector<std::string>{"--inject", "1B0"}, std::vector<std::string>{"--inject", "GG"},
                      std::vector<std::string>{"--inject", ""}, std::vector<std::string>{"--inject"},
                      std::vector<std::string>{"--inject-every", "0"}, std::vector<std::string>{"--echo=1"}));

// One line typed at the prompt, what the switcher sends and the state it leaves.
struct PromptCase {
  const char* line;
  Bytes send;
  // May be null when the case has no state to check.
  std::function<bool(const SwitcherModel&)> after;
  // Part of the message is enough. An empty string is found in any message, so it checks nothing,
  // but a null pointer must not be used here.
  const char* messageHas;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PromptCase. Failures then show the typed line instead of the struct's raw bytes.
void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.line; }

class PromptTest : public ::testing::TestWithParam<PromptCase> {};

TEST_P(PromptTest, RunsTheCommand) {
  SwitcherModel model;
  // The cases count on terminal 5 being on line: "on 1-3" must list 01 02 03 05, while keys for 04
  // are refused as off line.
  model.setOnline(5, true);
  PromptOutcome outcome = runPromptCommand(GetParam().line, model);
  EXPECT_EQ(outcome.send, GetParam().send);
  // Calling an empty std::function would throw, so cases with a null check skip this.
  if (GetParam().after) {
    EXPECT_TRUE(GetParam().after(model));
  }
  EXPECT_NE(outcome.message.find(GetParam().messageHas), std::string::npos) << outcome.message;
  EXPECT_FALSE(outcome.quit);
}

// Each key goes out behind its two-digit terminal number, so "k 05 AB\\r" sends 05A, 05B and 05
// with a carriage return. "script" sends nothing and queues the keys in the model. "inject" with
// bytes sends them at once and stores nothing, while "inject every 3 1b" stores them and sends
// nothing yet. Refused lines such as "off 12" or "baud 9600" must leave the model unchanged. Tests
// are named by index because typed lines contain spaces, which test names may not.
INSTANTIATE_TEST_SUITE_P(
    Cases, PromptTest,
    ::testing::Values(
        PromptCase{"k 05 AB\\r", "05A05B05\r", nullptr, ""},
        PromptCase{"keys 5 \\b", "05\x08", nullptr, ""},
        PromptCase{"k 04 A", "", nullptr, "off line"},
        PromptCase{"k 05", "", nullptr, "terminal"},
        PromptCase{"script 05 xy", "", [](const SwitcherModel& m) { return m.scriptedKeysLeft(5) == 2; }, "2 keys"},
        PromptCase{"on 1-3", "", [](const SwitcherModel& m) { return m.online(1) && m.online(3) && m.online(5); },
                   "on line: 01 02 03 05"},
        PromptCase{"off all", "", [](const SwitcherModel& m) { return !m.online(5); }, "on line: none"},
        PromptCase{"off 12", "", [](const SwitcherModel& m) { return m.online(5); }, "terminals"},
        PromptCase{"esc20", "", [](const SwitcherModel& m) { return m.esc20(); }, "2.0"},
        PromptCase{"baud 38400", "", [](const SwitcherModel& m) { return m.bitsPerSecond() == 38400; }, "38400"},
        PromptCase{"baud 9600", "", [](const SwitcherModel& m) { return m.bitsPerSecond() == 115200; }, "takes"},
        PromptCase{"silent on", "", [](const SwitcherModel& m) { return m.silent; }, "silent on"},
        PromptCase{"noise", "", [](const SwitcherModel& m) { return m.noise; }, "noise on"},
        PromptCase{"silent maybe", "", [](const SwitcherModel& m) { return !m.silent; }, "on or off"},
        PromptCase{"late 250", "", [](const SwitcherModel& m) { return m.replyDelayMs == 250; }, "250 ms"},
        PromptCase{"banner T.Vorn Comut", "", [](const SwitcherModel& m) { return m.banner() == "T.Vorn Comut"; },
                   "T.Vorn"},
        PromptCase{"echo on", "", [](const SwitcherModel& m) { return m.echo; }, "echo on"},
        PromptCase{"echo off", "", [](const SwitcherModel& m) { return !m.echo; }, "echo off"},
        PromptCase{"inject 1B00ff", Bytes("\x1b\x00\xff", 3), [](const SwitcherModel& m) { return m.injected.empty(); },
                   "1B00FF put on the line"},
        PromptCase{"inject every 3 1b", "",
                   [](const SwitcherModel& m) { return m.injected == "\x1b" && m.injectEvery == 3; },
                   "inject 1B after every 3 answers"},
        PromptCase{"inject every 1 FF", "", [](const SwitcherModel& m) { return m.injectEvery == 1; },
                   "FF after every answer"},
        PromptCase{"inject off", "", [](const SwitcherModel& m) { return m.injected.empty(); }, "inject off"},
        PromptCase{"inject every 0 1B", "", [](const SwitcherModel& m) { return m.injected.empty(); }, "hexadecimal"},
        PromptCase{"inject xyz", "", nullptr, "hexadecimal"},
        PromptCase{"inject", "", nullptr, "hexadecimal"},
        PromptCase{"show 04", "", nullptr, "off line"},
        PromptCase{"status", "", nullptr, "115200 bit/s"},
        PromptCase{"help", "", nullptr, "esc20"},
        PromptCase{"dance", "", nullptr, "unknown command"}),
    [](const auto& info) { return "Line" + std::to_string(info.index); });

TEST(PromptSessionTest, DisplayShownAfterTheProgramWroteToIt) {
  SwitcherModel model;
  model.setOnline(5, true);
  // Two display commands, each D, the terminal number and one character. The second character
  // lands after the first, and its single byte E1 is shown as the UTF-8 pair C3 A1, á.
  model.receive("D05OD05\xE1", 115200);
  EXPECT_EQ(runPromptCommand("show 5", model).message, "05 shows \"O\xC3\xA1\"");
  // Spaces around a command are ignored, and a line of nothing but spaces brings no message, not
  // even "unknown command".
  EXPECT_TRUE(runPromptCommand("  quit  ", model).quit);
  EXPECT_EQ(runPromptCommand("   ", model).message, "");
}

}  // namespace
}  // namespace lumtor::sim
