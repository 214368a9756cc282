// The line fuzzer's table of commands: what it takes for the program's writes and what it calls
// a fault, and the fills that the "TM" field gives.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "fuzz/line/command_forms.h"

namespace lumtor::fuzzing {
namespace {

using namespace std::string_literals;

// Ten bytes, the display fill that a "TM" of "10" gives. It must stay defined above kWrites, whose
// initialisers use it.
const Bytes kFill(10, 'a');

struct WriteCase {
  const char* name;
  Bytes write;
  std::vector<std::string> forms;  // empty: the write is a fault
};
// Found by GoogleTest through the argument's namespace, so a failure prints the case's name
// instead of its raw members.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

// The faulty writes mostly differ from a good one in a single point: B4 is one past the last speed
// index, 3, and the fills of 9 and 11 bytes miss the required 10 by one on either side.
const WriteCase kWrites[] = {
    {"Identify", "V", {"identify"}},
    {"Queries", "XYZVF", {"serial speed query"}},
    {"DefaultSettings", "XYZB1D1E0F\x1b\x1b", {"settings write"}},
    {"OneField", "XYZD0F\x1b\x1b", {"settings write"}},
    {"PollOfTen", "T10", {"status poll"}},
    {"EchoesOfOneTickInOneWrite", "D05A" + kFill + "O07\x10" + kFill + "L07" + kFill + "T01",
     {"display character", "cursor back", "clear display", "status poll"}},
    {"ClearRunOfLimpa", "L03" + Bytes(16, 'a'), {"clear display"}},
    {"DisplayOfTheLetterA", "D03a" + kFill, {"display character"}},
    {"PollBeyondTheGrid", "T11", {}},
    {"WriteWithoutFields", "XYZF\x1b\x1b", {}},
    {"WriteOfASpeedTheSwitcherLacks", "XYZB4F\x1b\x1b", {}},
    {"FieldsOutOfOrder", "XYZD1B1F\x1b\x1b", {}},
    {"WriteWithoutItsEnd", "XYZB1F\x1b", {}},
    {"FillOneShort", "D05A" + Bytes(9, 'a'), {}},
    {"FillOneLong", "D05A" + Bytes(11, 'a'), {}},
    {"AddressOfOneDigit", "D5A" + kFill, {}},
    {"CursorBackWithoutItsByte", "O07" + kFill, {}},
    {"GoodCommandThenNoise", "T01x", {}},
    {"TypedKeyAlone", "L", {}},
    {"Nothing", "", {}},
};

class CommandForms : public ::testing::TestWithParam<WriteCase> {};

// One bad part voids the whole write: "T01x" begins with a valid poll, yet must give an empty
// list. The names are compared in the order of the commands.
TEST_P(CommandForms, NameEachCommandOfAWriteOrNone) {
  EXPECT_EQ(commandsIn(GetParam().write, fillsOf("10")), GetParam().forms);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(LineFuzzer, CommandForms, ::testing::ValuesIn(kWrites),
                         [](const auto& info) { return std::string(info.param.name); });

struct FillCase {
  Bytes tm;
  std::size_t display;
  std::size_t clearRun;
};

// Text that is no number counts as 10. The display fill is held between 0 and 65535. The clear run
// is the number plus 6, brought into 1 to 256 by steps of 256: 250 gives 256, 251 gives 257 and so
// 1, and -3 gives 3, so it starts from the number before the display's limits apply.
TEST(LineFuzzer, FillsFollowTheTmField) {
  const FillCase cases[] = {{"10", 10, 16}, {"", 10, 16}, {"abc", 10, 16}, {"0", 0, 6}, {"-3", 0, 3},
                            {"250", 250, 256}, {"251", 251, 1}, {"2000000000", 65535, 6}};
  for (const FillCase& c : cases) {
    const FillLengths fill = fillsOf(c.tm);
    EXPECT_EQ(fill.display, c.display) << c.tm;
    EXPECT_EQ(fill.clearRun, c.clearRun) << c.tm;
  }
}

// The refused values include ordinary serial speeds such as 9600 and 19200, so being a usual rate
// is not enough.
TEST(LineFuzzer, OnlyTheFourSpeedsAreTheLines) {
  for (int speed : {115200, 57600, 38400, 230400}) EXPECT_TRUE(isSwitcherSpeed(speed)) << speed;
  for (int speed : {9600, 0, 19200, 460800}) EXPECT_FALSE(isSwitcherSpeed(speed)) << speed;
}

}  // namespace
}  // namespace lumtor::fuzzing
