// The end signals as the program's request to end: told once on the loop, a second one ends the
// program at once, and the signals go back to their default actions when the watch goes.
#include "linux/end_request_watch.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "testing/poll_event_loop.h"

namespace lumtor::linux_platform {
namespace {

class EndRequestWatchTest : public ::testing::TestWithParam<int> {};

TEST_P(EndRequestWatchTest, TheFirstSignalIsToldOnceOnTheLoopWithTheShellsExitStatus) {
  doubles::PollEventLoop loop;
  std::vector<int> told;
  EndRequestWatch watch(loop, [&](int signal) { told.push_back(signal); });
  EXPECT_EQ(watch.exitStatus(0), 0);
  ::raise(GetParam());
  EXPECT_TRUE(told.empty()) << "told inside the signal handler, off the loop";
  ASSERT_TRUE(loop.runUntil([&] { return !told.empty(); }, 1000));
  EXPECT_EQ(told, std::vector<int>{GetParam()});
  EXPECT_EQ(watch.signal(), GetParam());
  EXPECT_EQ(watch.exitStatus(0), 128 + GetParam());
}

INSTANTIATE_TEST_SUITE_P(Signals, EndRequestWatchTest, ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGPIPE),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// In a child of its own: the signal's default action ends that process.
int endedBy(void (*run)()) {
  pid_t child = ::fork();
  if (child == 0) {
    run();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

TEST(EndRequestWatch, ASecondSignalEndsTheProgramAtOnce) {
  EXPECT_EQ(endedBy([] {
              doubles::PollEventLoop loop;
              EndRequestWatch watch(loop, [](int) { ::raise(SIGTERM); });  // the ending hangs, someone insists
              ::raise(SIGINT);
              loop.runFor(1000);
            }),
            SIGTERM);
}

TEST(EndRequestWatch, WithoutAWatchTheSignalsHaveTheirDefaultActions) {
  EXPECT_EQ(endedBy([] {
              {
                doubles::PollEventLoop loop;
                EndRequestWatch watch(loop, [](int) {});
              }
              ::raise(SIGHUP);
            }),
            SIGHUP);
}

}  // namespace
}  // namespace lumtor::linux_platform
