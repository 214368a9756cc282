/*
 * Pins down how the controls behave without a window, above all the difference between a change
 * made by code and one made by the user, whose methods begin with "user". Handlers such as onClick
 * and onChange are single functions set by the test, while signals such as cellChanged are
 * subscribed to. The tests count or record these calls and then compare the control's state.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/ui/controls.h"

namespace lumtor {
namespace {

TEST(ButtonTest, ClickFromCodeRunsHandlerEvenWhenDisabledButUserClickDoesNot) {
  Button button("b", "B");
  int clicks = 0;
  button.onClick = [&] { ++clicks; };
  button.setEnabled(false);
  button.userClick();
  EXPECT_EQ(clicks, 0);
  // The count was still 0 after the user's click, so the 1 that follows comes from this call
  // alone.
  button.click();
  EXPECT_EQ(clicks, 1);
}

TEST(ButtonTest, ClickFromCodeLetsTheHandlersErrorReachTheCaller) {
  Button button("b", "B");
  button.onClick = [] { throw std::runtime_error("boom"); };
  EXPECT_THROW(button.click(), std::runtime_error);
}

TEST(CheckBoxTest, StateSetByCodeRunsClickOnlyWhenItChanges) {
  CheckBox box("c", "C");
  int clicks = 0;
  box.onClick = [&] { ++clicks; };
  // The box starts unchecked, so this is no change and must not run the handler.
  box.setChecked(false);
  EXPECT_EQ(clicks, 0);
  box.setChecked(true);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(box.checked());
  box.userClick();
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(box.checked());
}

TEST(ChangeHandlerTest, OnlyTheUsersChangesRunChangeHandlers) {
  Edit edit("e");
  ComboBox combo("c", {"a", "b"});
  PageControl pages("p", {"0", "1"});
  int changes = 0;
  // One counter serves three controls, so the final 3 stands for one run from each.
  edit.onChange = combo.onChange = pages.onChange = [&] { ++changes; };
  edit.setText("x");
  combo.setItemIndex(1);
  pages.setActivePage(1);
  EXPECT_EQ(changes, 0);
  edit.userSetText("y");
  // Code has moved the combo and the pages to index 1, so selecting 0 is a real change for both.
  combo.userSelect(0);
  pages.userSelect(0);
  EXPECT_EQ(changes, 3);
}

struct ComboCase {
  const char* what;
  int startIndex;
  const char* typed;  // nullptr: start from the item
  int newIndex;
  int expectIndex;
  const char* expectText;
};

class ComboBoxIndexTest : public ::testing::TestWithParam<ComboCase> {};

TEST_P(ComboBoxIndexTest, SelectedIndexRules) {
  const ComboCase& c = GetParam();
  // Four items make 0 to 3 the valid indexes; 4 is the first one past the end.
  ComboBox combo("c", {"57600", "115200", "38400", "230400"});
  combo.setItemIndex(c.startIndex);
  if (c.typed) combo.userSetText(c.typed);
  combo.setItemIndex(c.newIndex);
  EXPECT_EQ(combo.itemIndex(), c.expectIndex) << c.what;
  EXPECT_EQ(combo.text(), c.expectText) << c.what;
}

// Index -1 drops the text of a selected item but leaves typed text alone: "9600" stays. An index
// past the end reads back as -1 and empties the text in both cases, so 4 also removes a typed
// "9600".
INSTANTIATE_TEST_SUITE_P(
    Cases, ComboBoxIndexTest,
    ::testing::Values(ComboCase{"select item", -1, nullptr, 1, 1, "115200"},
                      ComboCase{"past the last item empties", 1, nullptr, 7, -1, ""},
                      ComboCase{"-1 clears", 2, nullptr, -1, -1, ""},
                      ComboCase{"typed text survives -1", -1, "9600", -1, -1, "9600"},
                      ComboCase{"typed text goes with a new index", -1, "9600", 3, 3, "230400"},
                      ComboCase{"typed text goes with an index past the end", -1, "9600", 4, -1, ""}));

TEST(MemoTest, LinesFollowThePlatformMemo) {
  Memo memo("m");
  EXPECT_EQ(memo.lineCount(), 0);
  memo.setText("Sem Resposta!");
  // The text before it has no final break, so addLine ends that line first and then adds its own
  // with a break: two lines, as the last break opens no third.
  memo.addLine("Porta COM fechada!");
  EXPECT_EQ(memo.text(), "Sem Resposta!\r\nPorta COM fechada!\r\n");
  EXPECT_EQ(memo.lineCount(), 2);
  memo.insertLineAtTop("a\r\nb");
  EXPECT_EQ(memo.lineCount(), 4);
  EXPECT_EQ(memo.lines().front(), "a");
  // The text ends in a break, so these characters open a fifth line instead of extending the
  // fourth.
  memo.appendText("xy");
  EXPECT_EQ(memo.lineCount(), 5);
  memo.removeLastCharacter();
  EXPECT_EQ(memo.lines().back(), "x");
  memo.clear();
  EXPECT_EQ(memo.lineCount(), 0);
}

TEST(GridTest, CellsOutsideTheGridAreIgnoredAndHeadingsCannotBeSelected) {
  Grid grid("g", 3, 12);
  // Three columns and twelve rows make row 11 the last, so row 12 is just outside.
  grid.setCell(1, 12, "x");
  grid.setCell(-1, 0, "x");
  EXPECT_EQ(grid.cell(1, 12), "");
  int clicks = 0;
  grid.onClick = [&] { ++clicks; };
  // Row 0 holds the headings.
  grid.userSelect(1, 0);
  EXPECT_EQ(clicks, 0);
  grid.userSelect(2, 5);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(grid.row(), 5);
}

TEST(GridTest, TellsEachCellThatChangedAndNoOther) {
  Grid grid("g", 3, 12);
  grid.setCell(1, 3, "ON");
  grid.setCell(1, 5, "OFF");
  std::vector<std::pair<int, int>> told;
  // Subscribed after the first two cells are filled, so those writes are not in the list.
  grid.cellChanged.subscribe([&](int column, int row) { told.emplace_back(column, row); });
  grid.setCell(1, 3, "ON");   // the same text
  grid.setCell(2, 4, "x");
  grid.setCell(0, 12, "x");   // outside
  grid.clearColumn(1);        // two cells held text
  // clearColumn reports the two cells that held text, from the top down, and passes over the empty
  // ones.
  std::vector<std::pair<int, int>> expected = {{2, 4}, {1, 3}, {1, 5}};
  EXPECT_EQ(told, expected);
}

TEST(StatusBarTest, TellsThePanelThatChanged) {
  StatusBar bar("s", {"a", "b"});
  std::vector<int> told;
  bar.panelChanged.subscribe([&](int index) { told.push_back(index); });
  bar.setPanel(1, "c");
  bar.setPanel(0, "a");  // the same text
  bar.setPanel(0, "d");
  EXPECT_EQ(told, (std::vector<int>{1, 0}));
}

}  // namespace
}  // namespace lumtor
