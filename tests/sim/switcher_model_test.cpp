/*
 * Feeds bytes straight into the switcher model, with no port or clock, and checks its replies,
 * settings, terminal displays and keys. `receive` takes one arrival with the host's speed and
 * returns the reply at once. Partial commands, stored settings, display contents and scripted keys
 * carry over from one call to the next, so the tables list arrivals in order and each test starts
 * with a fresh model. Most cases rest on the starting state: speed index 1 (115200), RS-485 index
 * 1 and ESC index 0.
 */
#include "sim/model/switcher_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace lumtor::sim {
namespace {

// Held as Bytes so that `+` with a literal joins text; a bare character plus a literal would be
// pointer arithmetic.
const Bytes kEscB(1, kEsc);
// These are also the values a new model starts with, so a test of this write has to move the
// settings away first.
const Bytes kWriteDefaults = "XYZB1D1E0F\x1B\x1B";

// One arrival of bytes at the switcher, at the host's line speed.
struct Chunk {
  Bytes bytes;
  // The speed of a new model, so a chunk written as just `{"V"}` is understood.
  int speed = 115200;
};

struct StreamCase {
  const char* name;
  // May be null when the case needs no preparation.
  std::function<void(SwitcherModel&)> setup;
  std::vector<Chunk> chunks;
  Bytes expected;  // every reply, run together
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class ModelStreamTest : public ::testing::TestWithParam<StreamCase> {};

// Terminals 1 and 5 are on line before `setup` runs, and the others stay off line. Replies are run
// together, so a case shows what was answered and in which order, but not which arrival brought
// it.
TEST_P(ModelStreamTest, RepliesToTheStream) {
  SwitcherModel model;
  model.setOnline(1, true);
  model.setOnline(5, true);
  // Calling an empty std::function throws, so a null `setup` has to be skipped.
  if (GetParam().setup) GetParam().setup(model);
  Bytes replies;
  for (const Chunk& chunk : GetParam().chunks) replies += model.receive(chunk.bytes, chunk.speed);
  EXPECT_EQ(replies, GetParam().expected);
}

// A command may be split or joined at any byte. In "XYQVF" the "Q" breaks the query and the "V"
// after it is read as a command of its own; "T0x" is dropped and the query behind it still gets
// its "1". Bytes at a wrong speed also discard the part already read, so the later "F" completes
// nothing. A write takes effect only after both ESC bytes, with its fields in order. Status
// replies that end in a zero byte are given a length of 3, or the literal would stop short of it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModelStreamTest,
    ::testing::Values(
        StreamCase{"BannerAtOwnSpeed", nullptr, {{"V"}}, kDefaultBanner},
        StreamCase{"NothingAtAnotherSpeed", nullptr, {{"V", 57600}, {"V", 38400}, {"V", 230400}}, ""},
        StreamCase{"BannerAtStoredSlowSpeed", [](SwitcherModel& m) { m.setSerialSpeedIndex(0); },
                   {{"V", 115200}, {"V", 57600}}, kDefaultBanner},
        StreamCase{"ConfiguredBanner", [](SwitcherModel& m) { m.setBanner("T.Vorn Comut 2"); }, {{"V"}},
                   "T.Vorn Comut 2"},
        StreamCase{"QueriesAnswerStoredIndexes",
                   [](SwitcherModel& m) {
                     // Index 3 moves the model to 230400, which is why the queries of this case
                     // are sent at that speed.
                     m.setSerialSpeedIndex(3);
                     m.setRs485Index(0);
                     m.setEscIndex(1);
                   },
                   {{"XYZVF", 230400}, {"XYZCF", 230400}, {"XYZSF", 230400}}, "301"},
        StreamCase{"QuerySplitAcrossArrivals", nullptr, {{"X"}, {"YZ"}, {"V"}, {"F"}}, "1"},
        StreamCase{"CommandsJoinedInOneArrival", nullptr, {{"XYZCFT01XYZSFT02"}},
                   Bytes("1") + kEscB + "01\x01" + "0" + kEscB + Bytes("02\x00", 3)},
        StreamCase{"StatusOfOffLineAndUnknownTerminals", nullptr, {{"T04T11T99"}},
                   kEscB + Bytes("04\x00", 3) + kEscB + Bytes("11\x00", 3) + kEscB + Bytes("99\x00", 3)},
        StreamCase{"OlderStatusFormatInEsc20", [](SwitcherModel& m) { m.setEscIndex(1); }, {{"T05"}, {"T04"}},
                   kEscB + "1" + kEscB + "0"},
        StreamCase{"StrayBytesBeforeACommandAreSkipped", nullptr, {{Bytes("\x00Qz\xFF", 4) + "V"}},
                   kDefaultBanner},
        StreamCase{"BrokenQueryResynchronisesOnTheNextCommandLetter", nullptr, {{"XYQVF"}}, kDefaultBanner},
        StreamCase{"StatusPollWithNonDigitAddressIsDropped", nullptr, {{"T0xXYZVF"}}, "1"},
        StreamCase{"WrongSpeedDropsThePartialCommand", nullptr, {{"XYZ"}, {"V", 57600}, {"F"}, {"XYZSF"}}, "0"},
        StreamCase{"DisplayCommandsAreNotAnswered", nullptr, {{"D05AaaaaL05aaO05\x10" "aaa"}}, ""},
        StreamCase{"FillEndsAtTheNextCommand", nullptr, {{"D01aaaaaaaaaaaT01"}}, kEscB + "01\x01"},
        StreamCase{"WriteChangesSpeedAfterwards", nullptr,
                   {{"XYZB0F\x1B\x1B"}, {"XYZVF", 115200}, {"XYZVF", 57600}}, "0"},
        StreamCase{"BytesAfterASpeedChangingWriteAreLost", nullptr, {{"XYZB2F\x1B\x1BV"}, {"V", 38400}},
                   kDefaultBanner},
        StreamCase{"WriteOfDefaultsReadBack",
                   [](SwitcherModel& m) {
                     // Both settings are moved off their defaults, so that the answer "110" shows
                     // the write changed them back.
                     m.setRs485Index(0);
                     m.setEscIndex(1);
                   },
                   {{kWriteDefaults}, {"XYZVFXYZCFXYZSF"}}, "110"},
        StreamCase{"WriteSplitByteByByte", nullptr,
                   {{"X"}, {"Y"}, {"Z"}, {"D"}, {"0"}, {"F"}, {"\x1B"}, {"\x1B"}, {"XYZCF"}}, "0"},
        StreamCase{"UnknownIndexInAWriteIsIgnored", nullptr, {{"XYZB7D5E0F\x1B\x1B"}, {"XYZVFXYZCF"}}, "11"},
        StreamCase{"WriteWithoutBothEscIsNotApplied", nullptr, {{"XYZB0F\x1BX"}, {"YZVF"}}, "1"},
        StreamCase{"WriteFieldsOutOfOrderAreRejected", nullptr, {{"XYZE1B0F\x1B\x1B"}, {"XYZSF"}}, "0"},
        StreamCase{"SilentReadsButNeverAnswers", [](SwitcherModel& m) { m.silent = true; },
                   {{"VXYZVFT01"}}, ""},
        StreamCase{"SilentStillStoresAWrite", [](SwitcherModel& m) { m.silent = true; },
                   {{"XYZE1F\x1B\x1B"}, {"T01"}}, ""},
        // Display commands are no answers: the count goes by statuses, banners and settings.
        StreamCase{"InjectedBytesFollowEverySecondAnswer",
                   [](SwitcherModel& m) {
                     // T01 is the first answer and the setting query the second, so the injected
                     // bytes follow the "1". D01A between them does not count. T05 and V are the
                     // third and fourth, which puts the next injection after the banner.
                     m.injected = kEscB + "\xFF";
                     m.injectEvery = 2;
                   },
                   {{"T01"}, {"D01A"}, {"XYZVF"}, {"T05V"}},
                   kEscB + "01\x01" + "1" + kEscB + "\xFF" + kEscB + "05\x01" + kDefaultBanner + kEscB + "\xFF"},
        StreamCase{"SilentInjectsNothing",
                   [](SwitcherModel& m) {
                     // Silence wins over injection: with no answers given there is nothing for the
                     // extra bytes to follow.
                     m.injected = kEscB;
                     m.silent = true;
                   },
                   {{"T01"}, {"T01"}}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Noise changes what a reply holds but not its length: the one-byte answer to the setting query is
// still one byte. A display command has no reply, so noise does not create one.
TEST(ModelBehaviourTest, NoiseReplacesEachReplyByAsManyOtherBytes) {
  SwitcherModel model;
  model.noise = true;
  Bytes reply = model.receive("V", 115200);
  EXPECT_EQ(reply.size(), kDefaultBanner.size());
  EXPECT_NE(reply, kDefaultBanner);
  EXPECT_EQ(model.receive("XYZVF", 115200).size(), 1u);
  EXPECT_TRUE(model.receive("D01A", 115200).empty());
}

// The flag starts off, and a wrong speed then gives silence. Garbage does not disturb the model,
// which answers with its banner as soon as the speed is right again.
TEST(ModelBehaviourTest, GarbageAtAWrongSpeedOnlyWhenAsked) {
  SwitcherModel model;
  EXPECT_EQ(model.receive("V", 57600), "");
  model.garbleAtWrongSpeed = true;
  Bytes garbage = model.receive("V", 57600);
  EXPECT_FALSE(garbage.empty());
  EXPECT_EQ(garbage.find("Comutadora"), Bytes::npos);
  EXPECT_EQ(model.receive("V", 115200), kDefaultBanner);
  // What follows a speed-changing write in the same arrival came at the old speed.
  EXPECT_EQ(model.receive("XYZB2F\x1B\x1BVV", 115200).size(), 2u);
  // The write was applied even though the bytes behind it in the same arrival came out as garbage,
  // one for each "V".
  EXPECT_EQ(model.receive("V", 38400), kDefaultBanner);
}

// The same speed rule in the other direction, for bytes the switcher sends by itself. Garbling
// keeps the length, so "05A" is heard as three other bytes.
TEST(ModelBehaviourTest, HostAtAnotherSpeedReadsNothingOrGarbage) {
  SwitcherModel model;
  EXPECT_EQ(model.hostReads("05A", 115200), "05A");
  EXPECT_EQ(model.hostReads("05A", 57600), "");
  model.garbleAtWrongSpeed = true;
  Bytes heard = model.hostReads("05A", 57600);
  EXPECT_EQ(heard.size(), 3u);
  EXPECT_NE(heard, "05A");
}

// The two lookups are inverses over the four known speeds. An unknown index gives 0 and an unknown
// speed gives -1, neither of which is a valid result.
TEST(ModelSettingsTest, SpeedIndexesMatchTheSettingTable) {
  const int speeds[] = {57600, 115200, 38400, 230400};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(serialSpeedOfIndex(i), speeds[i]);
    EXPECT_EQ(indexOfSerialSpeed(speeds[i]), i);
  }
  EXPECT_EQ(serialSpeedOfIndex(4), 0);
  EXPECT_EQ(serialSpeedOfIndex(-1), 0);
  EXPECT_EQ(indexOfSerialSpeed(9600), -1);
}

// A refused index leaves the old value in place instead of being clamped: 4, 2 and -1 leave the
// starting values 1, 1 and 0.
TEST(ModelSettingsTest, SettersKeepOnlyKnownIndexes) {
  SwitcherModel model;
  model.setSerialSpeedIndex(4);
  model.setRs485Index(2);
  model.setEscIndex(-1);
  EXPECT_EQ(model.serialSpeedIndex(), 1);
  EXPECT_EQ(model.rs485Index(), 1);
  EXPECT_EQ(model.escIndex(), 0);
  model.setSerialSpeedIndex(2);
  EXPECT_EQ(model.bitsPerSecond(), 38400);
}

// What terminal 05 shows after a stream of display commands.
struct DisplayCase {
  const char* name;
  std::vector<Bytes> chunks;
  Bytes text;
  // Where the next character goes, counted from 0; it can lie before the end of the text after a
  // cursor-back command.
  std::size_t cursor;
};

void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }

class ModelDisplayTest : public ::testing::TestWithParam<DisplayCase> {};

// Each arrival must also return nothing, since display commands are not answered.
TEST_P(ModelDisplayTest, TerminalShows) {
  SwitcherModel model;
  model.setOnline(5, true);
  for (const Bytes& chunk : GetParam().chunks) EXPECT_EQ(model.receive(chunk, 115200), "");
  EXPECT_EQ(model.display(5).text, GetParam().text);
  EXPECT_EQ(model.display(5).cursor, GetParam().cursor);
}

// Padding as it follows a display command on the line; the model has to skip it without showing
// it.
const Bytes kFill(10, 'a');

// The byte right after the address is shown even if it is an "a", and the run of "a" behind it is
// fill. In the backspace case "A" and "B" put the cursor at 2, cursor-back takes it to 1, the
// blank replaces "B" and moves it to 2, and the second cursor-back leaves it at 1. At 0 it goes no
// further. The literals are split after `\x10` because a hex escape would swallow any hex digits
// that follow it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModelDisplayTest,
    ::testing::Values(
        DisplayCase{"CharactersWithFill", {"D05H" + kFill + "D05i" + kFill}, "Hi", 2},
        DisplayCase{"ShownLetterAIsNotFill", {"D05a" + kFill + "D05a", "aaD05b"}, "aab", 3},
        DisplayCase{"CommandAndFillSplitAnywhere", {"D0", "5", "X", "aaa", "aaD", "05Y"}, "XY", 2},
        DisplayCase{"EnterShownAsCr", {"D05C" + kFill + "D05r" + kFill}, "Cr", 2},
        DisplayCase{"BackspaceBlanksThePreviousCharacter",
                    {"D05AD05B", "O05\x10" + kFill + "D05 " + kFill + "O05\x10" + kFill}, "A ", 1},
        DisplayCase{"TypingAfterBackspaceOverwrites", {"D05AD05BO05\x10" "D05 O05\x10" "D05C"}, "AC", 2},
        DisplayCase{"CursorBackStopsAtTheStart", {"D05AO05\x10O05\x10O05\x10" "D05Z"}, "Z", 1},
        DisplayCase{"ClearEmptiesTheDisplay", {"D05AD05B", "L05" + kFill}, "", 0},
        DisplayCase{"OtherTerminalsAndOffLineOnesDoNotTouchIt", {"D06AD04BL06O04\x10"}, "", 0},
        DisplayCase{"CursorBackWithoutMarkerIsDropped", {"D05AO05XD05B"}, "AB", 2},
        DisplayCase{"AnyByteCanBeShown", {Bytes("D05\x00", 4) + "D05\xE7" + "D05D"}, Bytes("\x00\xE7" "D", 3), 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Three fill bytes come with the command and two in the next arrival, and both go to the same
// entry, making 5. The status poll ends the fill of L03 at 16 and has none itself.
TEST(ModelDisplayFillTest, FillIsCountedPerCommandAcrossArrivals) {
  SwitcherModel model;
  model.setOnline(3, true);
  model.receive("D03Aaaa", 115200);
  model.receive("aa", 115200);
  model.receive("L03" + Bytes(16, 'a') + "T03", 115200);
  ASSERT_EQ(model.commands().size(), 3u);
  EXPECT_EQ(model.commands()[0].text, "D03A");
  EXPECT_EQ(model.commands()[0].fill, 5u);
  EXPECT_EQ(model.commands()[1].text, "L03");
  EXPECT_EQ(model.commands()[1].fill, 16u);
  EXPECT_EQ(model.commands()[2].text, "T03");
  EXPECT_EQ(model.commands()[2].fill, 0u);
}

// The four fill bytes arrive when their command is no longer in the list. They must neither touch
// an entry that is gone nor be recorded as a command, so T03 is the one entry left. Clearing the
// list does not touch the display.
TEST(ModelDisplayFillTest, ClearingTheRecordBetweenACommandAndItsFillIsHarmless) {
  SwitcherModel model;
  model.setOnline(3, true);
  model.receive("D03A", 115200);
  model.clearCommands();
  EXPECT_EQ(model.receive("aaaaT03", 115200), kEscB + "03\x01");
  ASSERT_EQ(model.commands().size(), 1u);
  EXPECT_EQ(model.commands()[0].text, "T03");
  EXPECT_EQ(model.display(3).text, "A");
}

// An address nobody has switched on, or even a negative one, reads as an empty display, so callers
// need not check it first.
TEST(ModelDisplayFillTest, DisplayOfAnUnknownTerminalIsEmpty) {
  SwitcherModel model;
  model.receive("D42A", 115200);
  EXPECT_EQ(model.display(42).text, "");
  EXPECT_EQ(model.display(-1).cursor, 0u);
}

// Each key gets the address in front of it: three keys on terminal 5 make three events, and
// nothing is sent for the whole string. A silent switcher sends no keys either, even for a
// terminal that is on line.
TEST(ModelKeysTest, TypedKeysBecomeKeyEventsOnlyFromOnLineTerminals) {
  SwitcherModel model;
  model.setOnline(5, true);
  model.setOnline(10, true);
  EXPECT_EQ(model.typeKeys(5, "A\r\x08"), "05A05\r05\x08");
  EXPECT_EQ(model.typeKeys(10, "\x1B"), "10\x1B");
  EXPECT_EQ(model.typeKeys(4, "A"), "");
  EXPECT_EQ(model.typeKeys(11, "A"), "");
  model.silent = true;
  EXPECT_EQ(model.typeKeys(5, "A"), "");
}

// Each poll of an on-line terminal takes one key, sent right behind the status. Polling terminal 4
// while it is off line uses up nothing, so its "z" is still there once it comes on line. In
// "T03T03" the first poll takes "y" and the second finds the script empty.
TEST(ModelKeysTest, ScriptTypesOneKeyPerStatusPoll) {
  SwitcherModel model;
  model.setOnline(3, true);
  model.scriptKeys(3, "xy");
  model.scriptKeys(4, "z");
  EXPECT_EQ(model.receive("T03", 115200), kEscB + "03\x01" + "03x");
  EXPECT_EQ(model.receive("T04", 115200), kEscB + Bytes("04\x00", 3));
  EXPECT_EQ(model.scriptedKeysLeft(4), 1u);
  EXPECT_EQ(model.receive("T03T03", 115200), kEscB + "03\x01" + "03y" + kEscB + "03\x01");
  EXPECT_EQ(model.scriptedKeysLeft(3), 0u);
  model.setOnline(4, true);
  EXPECT_EQ(model.receive("T04", 115200), kEscB + "04\x01" + "04z");
}

// A command is told when its last byte arrives: "XY" at the end of the first arrival is held until
// "ZSF" completes it. The fill after L07 is not told, and terminal 7 need not be on line.
TEST(ModelTraceTest, EachCommandIsToldOnceInOrder) {
  SwitcherModel model;
  std::vector<Bytes> told;
  model.onCommand = [&](const ReadCommand& c) { told.push_back(c.text); };
  model.receive("VXY", 115200);
  model.receive("ZSFT07L07aa", 115200);
  EXPECT_EQ(told, (std::vector<Bytes>{"V", "XYZSF", "T07", "L07"}));
}

}  // namespace
}  // namespace lumtor::sim
