// The fill length, the byte count, the test text and the clear sent to the selected terminal.
#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

#include "tests/testmode/test_mode_fixture.h"

namespace lumtor {
namespace {

// The program is started for each test but the port stays closed: only tests that call openPort()
// can put anything on the line. Tests act through the form's controls and judge by the recorded
// serial writes and the captions.
class TestMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override { app = &rig.start(); }
  // The communication page opens the port named in edPorta.
  void openPort() {
    // The name has to be in the field before the page is chosen, since choosing the page is what
    // opens the port. The second page change then leaves the form on the test mode page.
    form().edPorta.setText("COM3");
    form().pcPaginas.userSelect(MainForm::kPageComunicacao);
    form().pcPaginas.userSelect(MainForm::kPageModoTeste);
  }
  // The fill bytes behind a displayed character, as a one-letter message to terminal 03 carries them.
  Bytes fillOfAMessage() {
    // The probe uses the same controls as the test around it, so text and row are saved here and
    // put back below. Without the row, a later clear command could go to terminal 03 instead of
    // the test's own pick.
    const Bytes typed = form().edMsg.text();
    const int row = form().sgMonitor.row();
    pick(3);
    form().edMsg.setText("X");
    rig.serial.clearWrites();
    form().btnMsg.click();
    form().edMsg.setText(typed);
    form().sgMonitor.userSelect(1, row);
    // Exactly one command must have gone out. Four bytes precede the fill, so "D03Xaaa" yields
    // "aaa" and "D03X" yields an empty fill. The text returned otherwise equals no run of 'a', so
    // the caller's comparison fails.
    if (rig.serial.writes().size() != 1u || rig.serial.writes()[0].compare(0, 4, "D03X") != 0) return "(no message)";
    Bytes fill = rig.serial.writes()[0].substr(4);
    rig.serial.clearWrites();
    return fill;
  }
  MainForm& form() { return app->form(); }
  // The user clicks the terminal's row of the monitor.
  void pick(int terminal) { form().sgMonitor.userSelect(1, terminal + 1); }
  doubles::TestRig rig;
  Lumtor* app = nullptr;
};

TEST_F(TestMessagesTest, StartBuildsTenFillBytesAndLeavesTheCountEmpty) {
  EXPECT_EQ(form().lbBytes.caption(), "");
  openPort();
  EXPECT_EQ(fillOfAMessage(), Bytes(10, 'a'));
}

// TM as typed: the fill of the display commands and the run of the clear command.
struct FillCase {
  const char* name;
  Bytes tm;
  std::size_t fill;
  // The expected runs follow (number + 6) modulo 256, with 0 standing for 256: 10 gives 16, -6 and
  // 250 give 256, 251 gives 1, 500 gives 250. The number goes in before the cap of the fill:
  // 2000000000 gives 6, where 65535 would give 5.
  std::size_t clearRun;
};
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

// Text without a number falls back to 10, while a leading blank is skipped. Negative numbers leave
// the fill empty but still count in the clear run.
const FillCase kFills[] = {
    {"Default", "10", 10, 16},
    {"Zero", "0", 0, 6},
    {"MinusOne", "-1", 0, 5},
    {"MinusFive", "-5", 0, 1},
    {"MinusSixWrapsToAFullByte", "-6", 0, 256},
    {"Empty", "", 10, 16},
    {"Letters", "abc", 10, 16},
    {"Blank", " ", 10, 16},
    {"LeadingBlank", " 3", 3, 9},
    {"One", "1", 1, 7},
    {"TwoHundredFifty", "250", 250, 256},
    {"TwoHundredFiftyOneWraps", "251", 251, 1},
    {"FiveHundred", "500", 500, 250},
    {"HugeFillIsCapped", "2000000000", 65535, 6},
};

class FillLength : public TestMessagesTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillLength, SetsFillAndClearRun) {
  const FillCase& c = GetParam();
  openPort();
  pick(3);
  form().edTM.userSetText(c.tm);
  EXPECT_EQ(fillOfAMessage(), Bytes(c.fill, 'a'));

  // fillOfAMessage() has emptied the record of writes and restored the pick, so the clear is the
  // single write left and goes to 03.
  form().btnLimpa.click();
  ASSERT_EQ(rig.serial.writes().size(), 1u);
  EXPECT_EQ(rig.serial.writes()[0], "L03" + Bytes(c.clearRun, 'a'));
}

INSTANTIATE_TEST_SUITE_P(TestMessages, FillLength, ::testing::ValuesIn(kFills),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TestMessagesTest, FillChangedFromCodeWaitsForTheNextChangeHandler) {
  openPort();
  // setText() changes the field without running its change handler and userSetText() runs it, so
  // the 2 never becomes the fill but the 3 does.
  form().edTM.setText("2");
  EXPECT_EQ(fillOfAMessage(), Bytes(10, 'a'));
  form().edTM.userSetText("3");
  EXPECT_EQ(fillOfAMessage(), "aaa");
}

TEST_F(TestMessagesTest, CountFollowsTypingAndChoosing) {
  // An emptied field shows "0 bytes", unlike the blank caption at start. The steps run on one
  // form, so each also shows that the previous count is replaced.
  const struct {
    int item;  // -1: type `typed`
    Bytes typed;
    Bytes count;
  } steps[] = {{-1, "abc", "3 bytes"}, {2, "", "39 bytes"}, {0, "", "16 bytes"},
               {1, "", "20 bytes"}, {-1, "", "0 bytes"}, {3, "", "0 bytes"}};
  for (const auto& step : steps) {
    if (step.item < 0) {
      form().edMsg.userSetText(step.typed);
    } else {
      form().edMsg.userSelect(step.item);
    }
    EXPECT_EQ(form().lbBytes.caption(), step.count) << step.item << " " << step.typed;
  }
}

TEST_F(TestMessagesTest, EmptyMessageSendsTheFirstItemCharacterByCharacter) {
  openPort();
  pick(3);
  int changes = 0;
  // The original handler is kept and still called, so the wrapper only adds counting. As it never
  // runs here, the caption of 16 bytes must come from the click itself.
  auto count = form().edMsg.onChange;
  form().edMsg.onChange = [&] { ++changes; count(); };
  form().btnMsg.click();
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(form().edMsg.text(), "Teste de Escrita");
  EXPECT_EQ(form().lbBytes.caption(), "16 bytes");
  std::vector<Bytes> expected;
  for (char c : Bytes("Teste de Escrita")) expected.push_back("D03" + Bytes(1, c) + Bytes(10, 'a'));
  EXPECT_EQ(rig.serial.writes(), expected);
  EXPECT_EQ(rig.serial.writes().front(), "D03T" + Bytes(10, 'a'));
  EXPECT_EQ(rig.serial.writes().back(), "D03a" + Bytes(10, 'a'));
}

TEST_F(TestMessagesTest, TypedMessageGoesWithTheCurrentFill) {
  openPort();
  pick(10);
  form().edTM.userSetText("0");
  // The '!' also ends the hex escape, which would swallow a following hex digit. The count of 3 is
  // in bytes of the code page; the same text in UTF-8 would have 4.
  form().edMsg.userSetText("O\xe1!");  // "Oá!" in the window's code page
  form().btnMsg.click();
  EXPECT_EQ(rig.serial.writes(), (std::vector<Bytes>{"D10O", "D10\xe1", "D10!"}));
  EXPECT_EQ(form().lbBytes.caption(), "3 bytes");
}

TEST_F(TestMessagesTest, ThirdItemSendsThirtyNineCommandsInOrder) {
  openPort();
  form().edMsg.userSelect(2);
  form().btnMsg.click();
  // 26 letters and 13 digits make the 39 commands. X stands before W, and the comparison goes byte
  // by byte, so this order has to match the item's.
  const Bytes text = "ABCDEFGHIJKLMNOPQRSTUVXWYZ0123456789012";
  ASSERT_EQ(rig.serial.writes().size(), 39u);
  for (std::size_t i = 0; i < text.size(); ++i) {
    EXPECT_EQ(rig.serial.writes()[i], "D00" + Bytes(1, text[i]) + Bytes(10, 'a')) << i;
  }
}

TEST_F(TestMessagesTest, WithoutAPickTheTerminalIsZero) {
  openPort();
  form().edMsg.userSetText("x");
  form().btnMsg.click();
  form().btnLimpa.click();
  EXPECT_EQ(rig.serial.writes(), (std::vector<Bytes>{"D00x" + Bytes(10, 'a'), "L00" + Bytes(16, 'a')}));
}

TEST_F(TestMessagesTest, ClosedPortSendsNothingAndChangesNothing) {
  // On an open port an empty message is replaced by the first item. Here text, item index and
  // count all stay as they were, so a closed port stops the click before that replacement.
  form().edMsg.setText("");
  form().btnMsg.click();
  form().btnLimpa.click();
  EXPECT_TRUE(rig.serial.writes().empty());
  EXPECT_EQ(form().edMsg.text(), "");
  EXPECT_EQ(form().edMsg.itemIndex(), -1);
  EXPECT_EQ(form().lbBytes.caption(), "");
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
}

// Refuses the display command of one character.
class RefusingFarSide : public doubles::FakeSerialDevice::FarSide {
 public:
  explicit RefusingFarSide(char refused) : refused_(refused) {}
  void received(const Bytes& bytes, int) override {
    // Byte 3 is the character after 'D' and the two-digit terminal; the size check keeps the index
    // in range. Clear commands start with 'L' and pass.
    if (bytes.size() > 3 && bytes[0] == 'D' && bytes[3] == refused_) {
      throw EComPort("Unable to write to com port", EIO);
    }
  }

 private:
  char refused_;
};

TEST_F(TestMessagesTest, AFailedWriteStopsTheMessageAndReachesTheCaller) {
  openPort();
  RefusingFarSide far('b');
  rig.serial.attach(&far);
  form().edMsg.userSetText("abc");
  EXPECT_THROW(form().btnMsg.click(), EComPort);
  // The refused "D00b" is in the record because the fake notes a write before the far side sees
  // it. No "D00c" follows: the exception ends the loop over the characters.
  EXPECT_EQ(rig.serial.writes(), (std::vector<Bytes>{"D00a" + Bytes(10, 'a'), "D00b" + Bytes(10, 'a')}));
  // The far side lets clear commands through, so the second half uses the device's own write
  // error. Detaching also keeps the rig, which outlives this local object, from holding a dangling
  // pointer.
  rig.serial.attach(nullptr);
  rig.serial.writeError = EIO;
  EXPECT_THROW(form().btnLimpa.click(), EComPort);
}

}  // namespace
}  // namespace lumtor
