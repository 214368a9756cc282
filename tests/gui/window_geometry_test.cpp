/*
 * Checks how the main window is sized and placed on a screen, first as plain rectangle arithmetic
 * and then on a real window. The table feeds areas, wanted sizes and minimums to placeOnScreen and
 * compares whole rectangles, so position and size are checked together. The later tests take the
 * window's own minimum from a started TestRig program and add kWindowFrame, because the placement
 * works on outer sizes while Qt reports sizes without the frame.
 */
#include <QScreen>
#include <gtest/gtest.h>

#include "qt/main_window.h"
#include "qt/window_geometry.h"
#include "testing/case_names.h"
#include "testing/test_rig.h"
#include "tests/gui/gui_app.h"

namespace lumtor::qt_ui {
namespace {

using lumtor::doubles::NameFromWhat;

struct PlaceCase {
  const char* what;
  QRect area;  // the screen's free area in the window's own (scaled) pixels
  QSize outer;
  QSize minimum;
  QRect placed;
};

class PlaceOnScreen : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceOnScreen, CentresWhereItFitsAndClampsOtherwise) {
  const PlaceCase& c = GetParam();
  // Half the spare space goes on each side, rounded down: (1280 - 677) / 2 gives 301 and (1024 -
  // 533) / 2 gives 245. An area that starts at 1920,30 shifts the result by that much. A side that
  // is too long shrinks to the area, but not below the minimum.
  EXPECT_EQ(placeOnScreen(c.area, c.outer, c.minimum), c.placed);
}

// A 1280 x 1024 screen is 640 x 512 at scale factor 2 and 512 x 410 at 2.5.
INSTANTIATE_TEST_SUITE_P(
    Screens, PlaceOnScreen,
    ::testing::Values(
        PlaceCase{"fits", QRect(0, 0, 1280, 1024), QSize(677, 533), QSize(600, 500), QRect(301, 245, 677, 533)},
        PlaceCase{"second_screen_with_panel", QRect(1920, 30, 1280, 994), QSize(677, 533), QSize(600, 500),
                  QRect(2221, 260, 677, 533)},
        PlaceCase{"scale_2_shrinks_to_the_area", QRect(0, 0, 640, 512), QSize(677, 533), QSize(600, 480),
                  QRect(0, 0, 640, 512)},
        PlaceCase{"scale_2_narrow_only", QRect(0, 0, 640, 600), QSize(677, 533), QSize(600, 480),
                  QRect(0, 33, 640, 533)},
        PlaceCase{"minimum_larger_than_the_area_keeps_the_title_bar", QRect(10, 20, 512, 410), QSize(677, 533),
                  QSize(600, 480), QRect(10, 20, 600, 480)},
        PlaceCase{"exact_fit", QRect(0, 0, 677, 533), QSize(677, 533), QSize(100, 100), QRect(0, 0, 677, 533)}),
    NameFromWhat{});

TEST(MainWindowPlacement, TheProgramsWindowFitsAScaledSmallScreen) {
  doubles::guiApp();
  lumtor::doubles::TestRig rig;
  rig.start();
  MainWindow window(*rig.app);
  // The larger of hint and set minimum counts in each direction; the frame is added last to make
  // it an outer size.
  QSize minimumOuter = window.minimumSizeHint().expandedTo(window.minimumSize()) + kWindowFrame;
  const QRect scaled(0, 0, 640, 512);

  QRect placed = placeOnScreen(scaled, MainWindow::kOuterSize, minimumOuter);

  EXPECT_TRUE(scaled.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                       << placed.height() << " (minimum " << minimumOuter.width() << "x"
                                       << minimumOuter.height() << ")";
}

TEST(MainWindowPlacement, CentreOnScreenPutsTheWindowInsideTheScreensArea) {
  doubles::guiApp();
  lumtor::doubles::TestRig rig;
  rig.start();
  MainWindow window(*rig.app);

  centreOnScreen(&window, MainWindow::kOuterSize);

  QRect area = window.screen()->availableGeometry();
  // pos() includes the window frame but size() does not, so the frame is added to the size alone.
  QRect outer(window.pos(), window.size() + kWindowFrame);
  EXPECT_EQ(outer, placeOnScreen(area, MainWindow::kOuterSize, window.minimumSizeHint() + kWindowFrame));
  EXPECT_TRUE(area.contains(outer)) << area.width() << "x" << area.height() << " " << outer.x() << "," << outer.y();
}

}  // namespace
}  // namespace lumtor::qt_ui
