/*
 * Checks the drawing computed for a timeline of terminal states, as plain boxes and texts, without
 * a real font or window. The tests share a fixed-width font and a ten-minute timeline, so expected
 * positions can be worked out by hand. They look at a very short change of state, at the order and
 * bounds of the labels, and at sizes too small to draw in.
 */
#include "core/diagnostics/timeline_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "core/diagnostics/figures_text.h"

namespace lumtor {
namespace {

// A font of 6 units a character, 13 high.
const TimelineMetrics kMetrics{[](const std::string& text) { return 6.0 * static_cast<double>(text.size()); }, 13, 10, 1};

// Eleven rows with a single entry at 0 ms, so each is on line for the whole span until a test
// replaces it.
Timeline tenMinutes() {
  Timeline timeline;
  timeline.fromMs = 0;
  timeline.toMs = 600'000;
  timeline.rows.assign(11, {{0, TerminalState::OnLine}});
  return timeline;
}

// Keeps the drawing's own order, on which the checks by index below rely.
std::vector<std::string> textsOf(const TimelineDrawing& drawing) {
  std::vector<std::string> texts;
  for (const TimelineText& text : drawing.texts) texts.push_back(text.text);
  return texts;
}

TEST(TimelineDrawing, AOneMillisecondDropInTenMinutesStillShowsWhereItHappened) {
  Timeline timeline = tenMinutes();
  timeline.rows[3] = {{0, TerminalState::OnLine}, {300'000, TerminalState::OffLine}, {300'001, TerminalState::OnLine}};
  const TimelineDrawing drawing = timelineDrawing(timeline, 600, 300, kMetrics);
  std::vector<TimelineBox> red;
  const StateColour off = stateColour(TerminalState::OffLine);
  std::copy_if(drawing.boxes.begin(), drawing.boxes.end(), std::back_inserter(red), [&off](const TimelineBox& box) {
    return box.colour.red == off.red && box.colour.green == off.green && box.colour.blue == off.blue;
  });
  // The legend's box has to come first, since red[1] is taken as the drop.
  ASSERT_EQ(red.size(), 2u);  // the legend's, and the drop's
  const TimelineBox& drop = red[1];
  // To scale, 1 ms of 600000 over 547 units would be about 0.0009 units wide, so a minimum width
  // must apply.
  EXPECT_GE(drop.width, 1.5);
  // Half way along the bars, on the fourth bar of eleven.
  const double barsLeft = 12 + 8, barsWidth = 600 - barsLeft - 33;
  // 20 + 547 / 2 puts the left edge near 293.5.
  EXPECT_NEAR(drop.left, barsLeft + barsWidth / 2, 0.5);
  // band is 18.85 and rowHeight about 23.85, so the drop must lie strictly between about 90.4 and
  // 114.2.
  const double band = 13 * 1.45, rowHeight = (300 - 2 * band) / 11;
  EXPECT_GT(drop.top, band + 3 * rowHeight);
  EXPECT_LT(drop.top + drop.height, band + 4 * rowHeight);
}

TEST(TimelineDrawing, NamesTheLegendEachTerminalAndTheElapsedTimeWithinItsWidth) {
  const TimelineDrawing drawing = timelineDrawing(tenMinutes(), 400, 240, kMetrics);
  const std::vector<std::string> texts = textsOf(drawing);
  // Three legend names, then eleven row addresses, then five times; the indices 3 and 14 below
  // follow from this order.
  ASSERT_EQ(texts.size(), 3u + 11u + 5u) << ::testing::PrintToString(texts);
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 3), (std::vector<std::string>{"ON", "OFF", "desconhecido"}));
  for (int row = 0; row <= 10; ++row) EXPECT_EQ(texts[3 + row], (row < 10 ? "0" : "") + std::to_string(row));
  EXPECT_EQ(texts[14], durationText(0));
  EXPECT_EQ(texts.back(), durationText(600'000));
  for (std::size_t i = 1; i < 11; ++i) EXPECT_GT(drawing.texts[3 + i].baseline, drawing.texts[2 + i].baseline);
  for (const TimelineText& text : drawing.texts) {
    EXPECT_GE(text.left, 0) << text.text;
    EXPECT_LE(text.left + kMetrics.textWidth(text.text), 400) << text.text;
    EXPECT_LE(text.baseline, 240) << text.text;
  }
}

TEST(TimelineDrawing, NothingIsDrawnWithoutTerminalsOrRoom) {
  EXPECT_TRUE(timelineDrawing(Timeline{}, 400, 240, kMetrics).boxes.empty());
  // The 20 units left of the bars and the 33 right of them already exceed a width of 30; in the
  // next case two bands of 18.85 exceed a height of 20.
  EXPECT_TRUE(timelineDrawing(tenMinutes(), 30, 240, kMetrics).texts.empty());
  EXPECT_TRUE(timelineDrawing(tenMinutes(), 400, 20, kMetrics).boxes.empty());
}

}  // namespace
}  // namespace lumtor
