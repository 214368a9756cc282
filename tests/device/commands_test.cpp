/*
 * Checks the bytes sent to the switcher and the reading of what it sends back, on plain values
 * with no port or timer. Commands are compared byte for byte, since zero and high bytes may occur
 * inside them. On the receiving side, one function looks for a banner, one turns the first byte
 * into an index, and one tells which event the front of the received bytes starts.
 */
#include <gtest/gtest.h>

#include "core/device/commands.h"
#include "testing/case_names.h"

namespace lumtor {
namespace {

// Round brackets matter: (10, 'a') is ten letters, while braces would make two characters.
const Bytes kTenA(10, 'a');
// Ends a configuration write that holds at least one field.
const Bytes kEscEsc("\x1B\x1B");

struct CommandCase {
  const char* what;
  Bytes built;
  Bytes expected;
};

class CommandBytesTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandBytesTest, BuildsTheExactBytes) {
  EXPECT_EQ(GetParam().built, GetParam().expected) << GetParam().what;
}

// An index of -1 leaves its field out: (3, -1, 1) gives XYZ, B3, E1, F and two ESC, and -1 three
// times gives no bytes at all. The literal with a zero byte needs its length, 6, or it would end
// at the zero. The cursor-back literal is split because \x10 would take the letters a as further
// hex digits.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandBytesTest,
    ::testing::Values(
        CommandCase{"identify", IdentifyCommand(), "V"},
        CommandCase{"query baud", QueryBaudCommand(), "XYZVF"},
        CommandCase{"query 485", Query485Command(), "XYZCF"},
        CommandCase{"query esc", QueryEscCommand(), "XYZSF"},
        CommandCase{"write defaults", WriteConfigCommand(1, 1, 0), "XYZB1D1E0F" + kEscEsc},
        CommandCase{"write 485 only", WriteConfigCommand(-1, 0, -1), "XYZD0F" + kEscEsc},
        CommandCase{"write baud and esc", WriteConfigCommand(3, -1, 1), "XYZB3E1F" + kEscEsc},
        CommandCase{"write nothing chosen", WriteConfigCommand(-1, -1, -1), ""},
        CommandCase{"write index above 9 stays plain decimal", WriteConfigCommand(12, -1, -1),
                    "XYZB12F" + kEscEsc},
        CommandCase{"poll 10", StatusPollCommand(10), "T10"},
        CommandCase{"poll 0", StatusPollCommand(0), "T00"},
        CommandCase{"poll 7", StatusPollCommand(7), "T07"},
        CommandCase{"poll grows past 99", StatusPollCommand(100), "T100"},
        CommandCase{"display A", DisplayCharCommand(3, 'A', kTenA), "D03A" + kTenA},
        CommandCase{"display raw zero byte", DisplayCharCommand(5, '\0', "aa"), Bytes("D05\0aa", 6)},
        CommandCase{"display high byte", DisplayCharCommand(10, '\xE7', ""), "D10\xE7"},
        CommandCase{"clear", ClearDisplayCommand(7, kTenA), "L07" + kTenA},
        CommandCase{"clear without fill", ClearDisplayCommand(7, ""), "L07"},
        CommandCase{"cursor back", CursorBackCommand(7, "aaa"), "O07\x10" "aaa"}),
    doubles::NameFromWhat());

struct BannerCase {
  const char* what;
  Bytes received;
  bool identified;
};

class BannerTest : public ::testing::TestWithParam<BannerCase> {};

TEST_P(BannerTest, RecognisesEitherBannerAnywhereCaseSensitive) {
  EXPECT_EQ(IsIdentifyReply(GetParam().received), GetParam().identified) << GetParam().what;
}

// The search may not stop at a zero byte: the 13 is that zero plus the 12 bytes of the banner
// behind it.
INSTANTIATE_TEST_SUITE_P(
    Replies, BannerTest,
    ::testing::Values(BannerCase{"first banner alone", "T.Vorn Comut", true},
                      BannerCase{"second banner alone", "Comutadora Morvane", true},
                      BannerCase{"banner between other bytes", "\x01xx Comutadora Morvane V2.1\r\n", true},
                      BannerCase{"banner after a zero byte", Bytes("\0T.Vorn Comut", 13), true},
                      BannerCase{"lower case", "comutadora morvane", false},
                      BannerCase{"one letter changed", "Comutadora Morvana", false},
                      BannerCase{"first banner cut short", "T.Vorn Comu", false},
                      BannerCase{"dot of the first banner missing", "TVorn Comut", false},
                      BannerCase{"empty", "", false},
                      BannerCase{"noise", "\xFF\xFE?V", false}),
    doubles::NameFromWhat());

struct ReplyIndexCase {
  Bytes received;
  int index;
};

class QueryReplyTest : public ::testing::TestWithParam<ReplyIndexCase> {};

TEST_P(QueryReplyTest, FirstByteAsOneDigit) {
  EXPECT_EQ(QueryReplyIndex(GetParam().received), GetParam().index);
}

// The slash and the colon are the ASCII neighbours of 0 and 9 and test both edges of the digit
// range. A zero byte gives -1, not 0, and 12 gives 1 because the second byte is not read.
INSTANTIATE_TEST_SUITE_P(Replies, QueryReplyTest,
                         ::testing::Values(ReplyIndexCase{"1", 1}, ReplyIndexCase{"0", 0},
                                           ReplyIndexCase{"7", 7}, ReplyIndexCase{"9xyz", 9},
                                           ReplyIndexCase{"12", 1}, ReplyIndexCase{"A", -1},
                                           ReplyIndexCase{" 1", -1}, ReplyIndexCase{"/", -1},
                                           ReplyIndexCase{":", -1}, ReplyIndexCase{"", -1},
                                           ReplyIndexCase{Bytes(1, '\0'), -1}));

struct FrontCase {
  const char* what;
  Bytes received;
  FrontEventKind kind;
  Bytes addressText;
  char value;
};

class EventAtFrontTest : public ::testing::TestWithParam<FrontCase> {};

TEST_P(EventAtFrontTest, TellsWhichEventTheFrontStarts) {
  const FrontCase& c = GetParam();
  FrontEvent event = EventAtFront(c.received);
  EXPECT_EQ(event.kind, c.kind) << c.what;
  EXPECT_EQ(event.addressText, c.addressText) << c.what;
  EXPECT_EQ(event.value, c.value) << c.what;
}

// A status takes four bytes (ESC, two of address, the value) and a key takes three (two of
// address, the key). ESC and one digit alone give the marker, but a third byte turns that into
// None until the fourth arrives. The second address byte is not checked, so 5xA is a key from 5x.
// Literals are split after \x1B to keep the digits out of the escape.
INSTANTIATE_TEST_SUITE_P(
    Events, EventAtFrontTest,
    ::testing::Values(
        FrontCase{"status on", "\x1B" "03\x01", FrontEventKind::TerminalStatus, "03", '\x01'},
        FrontCase{"status off", Bytes("\x1B" "03\0", 4), FrontEventKind::TerminalStatus, "03", '\0'},
        FrontCase{"status with more behind", "\x1B" "10\x01" "05A", FrontEventKind::TerminalStatus, "10", '\x01'},
        FrontCase{"key", "05A", FrontEventKind::Key, "05", 'A'},
        FrontCase{"key enter with more behind", "05\r\x1B", FrontEventKind::Key, "05", '\r'},
        FrontCase{"key with a bad second address byte", "5xA", FrontEventKind::Key, "5x", 'A'},
        FrontCase{"ESC and a digit", "\x1B" "0", FrontEventKind::Esc20Marker, "", 0},
        FrontCase{"ESC and a byte that is no digit", Bytes("\x1B\0", 2), FrontEventKind::None, "", 0},
        FrontCase{"two ESC", "\x1B\x1B", FrontEventKind::None, "", 0},
        FrontCase{"ESC with only three bytes", "\x1B" "03", FrontEventKind::None, "", 0},
        FrontCase{"digit with only two bytes", "05", FrontEventKind::None, "", 0},
        FrontCase{"stray byte", "xAB", FrontEventKind::None, "", 0},
        FrontCase{"empty", "", FrontEventKind::None, "", 0}),
    doubles::NameFromWhat());

}  // namespace
}  // namespace lumtor
