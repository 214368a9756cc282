// The real-time loop the device tests run on: timers in deadline order, posted events, and
// watched descriptors that may be dropped, replaced or pumped from inside their own callbacks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/events/timer.h"
#include "testing/poll_event_loop.h"

namespace lumtor::doubles {
namespace {

struct Pipe {
  Pipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~Pipe() {
    for (int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  }
  void put() { EXPECT_EQ(::write(fds[1], "x", 1), 1); }
  int readEnd() const { return fds[0]; }
  int fds[2] = {-1, -1};
};

TEST(PollEventLoop, TimersAndPostedEventsRunInDeadlineOrder) {
  PollEventLoop loop;
  std::vector<std::string> order;
  Timer slow("slow", loop, 40);
  Timer once("once", loop, 10);
  slow.onTimer = [&] {
    order.push_back("slow");
    slow.setEnabled(false);
  };
  once.onTimer = [&] {
    order.push_back("once");
    once.setEnabled(false);
  };
  slow.setEnabled(true);
  once.setEnabled(true);
  loop.post(25, [&] { order.push_back("posted 25"); });
  loop.post(0, [&] { order.push_back("posted 0 a"); });
  loop.post(0, [&] { order.push_back("posted 0 b"); });
  EXPECT_TRUE(loop.runUntil([&] { return order.size() == 5; }, 500));
  loop.runFor(60);  // neither timer ticks again once it disabled itself
  EXPECT_EQ(order, (std::vector<std::string>{"posted 0 a", "posted 0 b", "once", "posted 25", "slow"}));
}

TEST(PollEventLoop, RunUntilGivesUpAtItsTimeOut) {
  PollEventLoop loop;
  std::int64_t start = loop.nowMs();
  EXPECT_FALSE(loop.runUntil([] { return false; }, 20));
  EXPECT_GE(loop.nowMs() - start, 20);
}

TEST(PollEventLoop, AWatchDroppedInsideItsCallbackIsNotCalledAgain) {
  PollEventLoop loop;
  Pipe first, second;
  int firstCalls = 0, secondCalls = 0;
  // Both are ready in the same pass; whichever runs first drops the other, and itself.
  auto dropBoth = [&] {
    loop.unwatch(first.readEnd());
    loop.unwatch(second.readEnd());
  };
  loop.watchReadable(first.readEnd(), [&] { ++firstCalls, dropBoth(); });
  loop.watchReadable(second.readEnd(), [&] { ++secondCalls, dropBoth(); });
  first.put();
  second.put();
  loop.runFor(30);  // still readable: nothing is read
  EXPECT_EQ(firstCalls + secondCalls, 1);
  EXPECT_EQ(loop.watchedCount(), 0u);
}

TEST(PollEventLoop, ADescriptorClosedWhileWatchedIsDropped) {
  PollEventLoop loop;
  Pipe pipe;
  int calls = 0;
  loop.watchReadable(pipe.readEnd(), [&] { ++calls; });
  ::close(pipe.fds[0]);
  int stale = pipe.fds[0];
  pipe.fds[0] = -1;
  loop.runFor(20);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(loop.isWatching(stale));
}

}  // namespace
}  // namespace lumtor::doubles
