// Two virtual hours of test mode against the switcher model with every kind of fault on the
// schedule: polling comes back after each, nothing is left open, the record is written, the
// technician is told, and no error box comes up.
#include <gtest/gtest.h>

#include "testing/soak_run.h"

namespace lumtor::doubles {
namespace {

TEST(Soak, TwoHoursOfTestModeWithFaultsKeepPollingAndLeaveNothingOpen) {
  SoakPlan plan;
  plan.hours = 2;
  plan.noiseBursts = 2;
  plan.terminalLosses = 2;
  plan.echoSpells = 1;
  plan.pulls = 2;
  plan.esc20Restarts = 1;
  const SoakFigures figures = runSoak(plan);

  ASSERT_EQ(figures.faults.size(), 8u);
  for (const SoakFault& fault : figures.faults) {
    EXPECT_TRUE(fault.pollingResumed) << fault.what << " at " << fault.atMs << " ms";
  }
  EXPECT_EQ(figures.virtualMs, 2 * 3600 * 1000);
  EXPECT_EQ(figures.descriptorsAtEnd, figures.descriptorsAtStart);
  // A poll goes out at the end of each tick that read an answer: about 20 a second.
  EXPECT_GT(figures.polls, 2u * 3600 * 15);
  // Each pull is an opening of its own, and a record of its own.
  EXPECT_EQ(figures.recordFiles, 1 + plan.pulls);
  EXPECT_GT(figures.recordBytes, 0u);
  // Each pull says which adapter left; the ESC 2.0 answer says how to set the switcher.
  EXPECT_GE(figures.faultsTold, plan.pulls + plan.esc20Restarts);
  EXPECT_TRUE(figures.errorReports.empty()) << figures.errorReports.front();
}

}  // namespace
}  // namespace lumtor::doubles
