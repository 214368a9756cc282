#pragma once
// The program on virtual time with test mode running on an open port, and ways to compare the
// monitor grid as a whole.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ui/monitor_grid.h"
#include "testing/simulated_switcher.h"
#include "testing/test_rig.h"

namespace lumtor {

inline const Bytes kFill(10, 'a');
inline const Bytes kEscape("\x1b");

// One row of the monitor grid that is expected to differ from a freshly reset one.
struct GridRow {
  int address;
  Bytes status;
  Bytes data;
};

// Every cell of the grid: headings, the addresses in column 0, `rows` and nothing else.
inline void expectGrid(const Grid& grid, const std::vector<GridRow>& rows) {
  ASSERT_EQ(grid.rows(), 12);
  ASSERT_EQ(grid.columns(), 3);
  for (int row = 0; row < grid.rows(); ++row) {
    Bytes expected[3];
    if (row == 0) {
      expected[0] = "ID";
      expected[1] = "Status";
      expected[2] = "Dados";
    } else {
      expected[0] = zeroPadded(row - 1, 2);
    }
    for (const GridRow& r : rows) {
      if (r.address + 1 == row) {
        expected[1] = r.status;
        expected[2] = r.data;
      }
    }
    for (int column = 0; column < 3; ++column) {
      EXPECT_EQ(grid.cell(column, row), expected[column]) << "column " << column << ", row " << row;
    }
  }
}

class TestModeRunning : public ::testing::Test {
 protected:
  void SetUp() override {
    app = &rig.start();
    form().edPorta.setText("COM3");
    form().pcPaginas.setActivePage(MainForm::kPageModoTeste);
    form().btnIniciaModoTeste.click();
    ASSERT_TRUE(rig.ticking("tmPrograma"));
  }

  // The first tick sends the first poll; later polls wait for an answer.
  void passFirstTick() {
    rig.loop.advance(50);
    ASSERT_EQ(rig.serial.writes(), std::vector<Bytes>{"T00"});
    rig.serial.clearWrites();
  }

  // Bytes from the switcher, then the next tick.
  void receiveAndTick(const Bytes& bytes) {
    rig.serial.arrive(bytes);
    rig.loop.advance(50);
  }

  MainForm& form() { return app->form(); }

  doubles::TestRig rig;
  Lumtor* app = nullptr;
};

// The program on the test-mode page against the simulated switcher; start() starts test mode.
class WithSwitcher : public ::testing::Test {
 protected:
  void SetUp() override {
    switcher = std::make_unique<doubles::SimulatedSwitcher>(rig.serial, rig.loop);
    app = &rig.start();
    form().edPorta.setText("COM3");
    form().pcPaginas.setActivePage(MainForm::kPageModoTeste);
  }
  void start() {
    form().btnIniciaModoTeste.click();
    ASSERT_TRUE(rig.ticking("tmPrograma"));
  }
  Bytes shown(int terminal) const { return switcher->model.display(terminal).text; }
  MainForm& form() { return app->form(); }
  const MainForm& form() const { return app->form(); }

  doubles::TestRig rig;
  std::unique_ptr<doubles::SimulatedSwitcher> switcher;
  Lumtor* app = nullptr;
};

}  // namespace lumtor
