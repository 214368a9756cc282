// What only a real terminal device shows: names, exclusive use across processes, the framing
// the far side sees, a write that runs out of time, and a dead line that must not spin the loop.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "core/serial/com_port.h"
#include "serial_harness.h"

namespace lumtor::doubles {
namespace {

using namespace std::chrono_literals;
using linux_platform::TermiosSerialDevice;

int openDescriptors() {
  int count = 0;
  DIR* dir = ::opendir("/proc/self/fd");
  while (dirent* entry = ::readdir(dir)) count += entry->d_name[0] != '.';
  ::closedir(dir);
  return count;
}

class TermiosDevice : public ::testing::Test {
 protected:
  TermiosSerialDevice& device() { return harness.termios; }
  TermiosSerialDevice makeSecond() {
    return TermiosSerialDevice(harness.pollLoop, harness.folder / "prefix",
                               linux_platform::DeviceRoots{harness.folder / "dev", harness.folder / "sys"});
  }
  // Tries to open COM7 in a child process, which lets go of it again as a program does when it
  // closes the port; returns 0 when it opened, else the open error's Windows code.
  int openInAnotherProcess() {
    pid_t child = ::fork();
    if (child == 0) {
      PollEventLoop loop;
      TermiosSerialDevice other(loop, harness.folder / "prefix");
      int code = 0;
      try {
        other.open("COM7");
        other.close();
      } catch (const EComPort& error) {
        code = error.windowsError();
      }
      ::_exit(code & 0xFF);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Opens the line's device node directly, as a program that knows nothing of our lock, in a child
  // process that is not root (root passes over a terminal's exclusive mode). 0 or errno.
  int openDirectlyAsAnotherUser() {
    ::chmod(harness.line().slavePath().c_str(), 0666);
    pid_t child = ::fork();
    if (child == 0) {
      if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(99);
      int fd = ::open(harness.line().slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
      ::_exit(fd >= 0 ? 0 : (errno & 0xFF));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  PtyHarness harness;
};

TEST_F(TermiosDevice, OpensByAnySpellingOfItsComName) {
  for (const char* name : {"COM7", "com7", "Com7", "cOM7", "7"}) {
    SCOPED_TRACE(name);
    device().open(name);
    EXPECT_EQ(device().devicePath(), harness.line().slavePath());
    device().close();
    EXPECT_FALSE(device().isOpen());
  }
}

TEST_F(TermiosDevice, ASecondOpenerGetsTheOpenErrorUntilTheFirstCloses) {
  device().open("COM7");
  TermiosSerialDevice second = makeSecond();
  try {
    second.open("COM7");
    FAIL() << "opened a port that is in use";
  } catch (const EComPort& error) {
    // Root passes over the terminal's exclusive mode (EBUSY) and meets the lock (EAGAIN).
    EXPECT_TRUE(error.linuxError() == EBUSY || error.linuxError() == EAGAIN) << error.linuxError();
    EXPECT_EQ(std::string(error.what()), "Unable to open com port (win error code: 5)");
  }
  EXPECT_FALSE(second.isOpen());
  EXPECT_EQ(openInAnotherProcess(), 5);

  device().close();
  EXPECT_EQ(openInAnotherProcess(), 0);
  EXPECT_NO_THROW(second.open("COM7"));
}

TEST_F(TermiosDevice, TheTerminalIsExclusiveOnlyWhileOpen) {
  device().open("COM7");
  int whileOpen = openDirectlyAsAnotherUser();
  if (whileOpen == 99) GTEST_SKIP() << "this machine does not let root become another user";
  EXPECT_EQ(whileOpen, EBUSY);
  device().close();
  EXPECT_EQ(openDirectlyAsAnotherUser(), 0);
}

TEST_F(TermiosDevice, ADeviceThatIsNoTerminalIsRefusedWithoutLeakingIt) {
  std::filesystem::create_symlink("/dev/null", harness.folder / "prefix/dosdevices/com9");
  int before = openDescriptors();
  try {
    device().open("COM9");
    FAIL() << "opened /dev/null as a serial port";
  } catch (const EComPort& error) {
    EXPECT_EQ(error.linuxError(), ENOTTY);
  }
  EXPECT_FALSE(device().isOpen());
  EXPECT_EQ(openDescriptors(), before);
}

TEST_F(TermiosDevice, TheFarSideSeesRaw8N1WithoutFlowControl) {
  // Start from a terminal set up the opposite way in every respect that matters.
  termios cooked{};
  ASSERT_EQ(::tcgetattr(harness.line().master(), &cooked), 0);
  cooked.c_iflag |= IXON | IXOFF | ICRNL | INLCR | ISTRIP | INPCK | PARMRK;
  cooked.c_oflag |= OPOST | ONLCR;
  cooked.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
  cooked.c_cflag = (cooked.c_cflag & ~(CSIZE | CLOCAL | CREAD)) | CS7 | PARENB | CSTOPB | CRTSCTS;
  ASSERT_EQ(::tcsetattr(harness.line().master(), TCSANOW, &cooked), 0);

  device().open("COM7");
  device().applyLineSettings(230400);
  termios seen{};
  ASSERT_EQ(::tcgetattr(harness.line().master(), &seen), 0);

  struct Flag {
    const char* name;
    tcflag_t field;
    tcflag_t mask;
    tcflag_t expected;
  };
  const Flag flags[] = {
      {"8 data bits", seen.c_cflag, CSIZE, CS8},
      {"no parity", seen.c_cflag, PARENB, 0},
      {"one stop bit", seen.c_cflag, CSTOPB, 0},
      {"no RTS/CTS", seen.c_cflag, CRTSCTS, 0},
      {"no modem control", seen.c_cflag, CLOCAL, CLOCAL},
      {"receiver on", seen.c_cflag, CREAD, CREAD},
      {"no XON/XOFF", seen.c_iflag, IXON | IXOFF | IXANY, 0},
      {"no input translation", seen.c_iflag, ICRNL | INLCR | IGNCR | ISTRIP, 0},
      {"no parity checks", seen.c_iflag, INPCK | PARMRK, 0},
      {"no output processing", seen.c_oflag, OPOST, 0},
      {"no line discipline", seen.c_lflag, ICANON | ECHO | ISIG | IEXTEN, 0},
  };
  for (const auto& flag : flags) {
    EXPECT_EQ(flag.field & flag.mask, flag.expected) << flag.name;
  }
  EXPECT_EQ(seen.c_cc[VMIN], 0);
  EXPECT_EQ(seen.c_cc[VTIME], 0);
  EXPECT_EQ(::cfgetospeed(&seen), B230400);
  EXPECT_EQ(::cfgetispeed(&seen), B230400);
}

TEST_F(TermiosDevice, AWriteThatRunsOutOfTimeReturnsTheCountWritten) {
  device().open("COM7");
  device().applyLineSettings(115200);
  Bytes big(1 << 20, 'x');
  for (std::size_t i = 0; i < big.size(); i += 97) big[i] = static_cast<char>(i);
  // Nobody reads the far side, so the line's queue fills up.
  std::size_t written = device().write(big, 30ms);
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, big.size());
  Bytes arrived;
  harness.runUntil([&] { return (arrived += harness.line().drain()).size() >= written; }, 500);
  EXPECT_EQ(arrived, big.substr(0, written));
}

TEST_F(TermiosDevice, ADeadLineDoesNotKeepTheLoopBusy) {
  ComPort port(device());
  port.Port = "COM7";
  int notifications = 0;
  port.OnRxChar = [&](std::size_t count) {
    ++notifications;
    port.ReadBytes(count);
  };
  port.OpenPort();
  harness.farSends("hello");
  ASSERT_TRUE(harness.runUntil([&] { return notifications == 1; }, 500));

  std::uint64_t before = harness.pollLoop.readableCalls();
  harness.farHangsUp();
  harness.runFor(50);
  std::uint64_t settled = harness.pollLoop.readableCalls();
  harness.runFor(100);
  EXPECT_EQ(harness.pollLoop.readableCalls(), settled);
  // The hang-up itself takes one or two looks; pseudo-terminals of other programs coming and going
  // meanwhile wake the node's folder watch too, but a line that kept the loop busy would take
  // hundreds.
  EXPECT_LE(settled - before, 10u);
  EXPECT_EQ(harness.pollLoop.watchedCount(), 0u);
  EXPECT_FALSE(device().isWatching());
  EXPECT_FALSE(device().isCheckingPresence());
  EXPECT_TRUE(port.Connected());
  port.ClosePort();
  EXPECT_FALSE(device().isOpen());
}

// The node going while the line itself stays up: a port whose events are watched, as the
// program's always is, hears of it from the node's folder and looks at nothing meanwhile; one
// watched for its presence alone finds it by the once-a-second look.
TEST_F(TermiosDevice, ANodeThatVanishesOrLeadsElsewhereIsNoticedWithinASecond) {
  const struct {
    const char* name;
    bool replaced;  // a new node in its place, as a re-plugged adapter gets
    bool eventsWatched;
  } cases[] = {{"node removed, events watched", false, true},
               {"node replaced, events watched", true, true},
               {"node removed, presence alone", false, false},
               {"node replaced, presence alone", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PseudoTerminal adapter;
    PseudoTerminal another;
    const std::string node = harness.folder / "dev/ttyUSB0";
    std::filesystem::create_symlink(adapter.slavePath(), node);
    device().open("COM1");  // the first family node, COM7 being the link's
    ASSERT_EQ(device().devicePath(), node);
    if (c.eventsWatched) device().watch([] {});
    std::vector<int> announced;
    device().watchPresence([&](const EDeviceGone& gone) {
      announced.push_back(gone.linuxError());
      EXPECT_EQ(gone.windowsError(), 1167);
      EXPECT_EQ(gone.devicePath(), node);
    });
    harness.runFor(50);
    EXPECT_EQ(device().isCheckingPresence(), !c.eventsWatched);
    std::filesystem::remove(node);
    if (c.replaced) std::filesystem::create_symlink(another.slavePath(), node);
    EXPECT_TRUE(harness.runUntil([&] { return !announced.empty(); }, 1100));
    EXPECT_EQ(announced, std::vector<int>{ENODEV});
    EXPECT_FALSE(device().isCheckingPresence());
    EXPECT_THROW(device().write("x", 20ms), EDeviceGone);
    device().close();
    std::filesystem::remove(node);
  }
}

// A port whose events stop being watched (as after an error in the receive handler) goes back
// to the once-a-second look, and still hears of its far side hanging up.
TEST_F(TermiosDevice, APortNoLongerWatchedIsLookedAtOnceASecond) {
  device().open("COM7");
  device().watch([] {});
  int announced = 0;
  device().watchPresence([&](const EDeviceGone&) { ++announced; });
  EXPECT_FALSE(device().isCheckingPresence());
  device().stopWatching();
  EXPECT_TRUE(device().isCheckingPresence());
  harness.farHangsUp();
  EXPECT_TRUE(harness.runUntil([&] { return announced == 1; }, 1100));
  device().close();
}

// A write error of a device that is still there stays the plain write error.
TEST_F(TermiosDevice, OnlyErrorsThatMeanTheDeviceLeftAreLosses) {
  device().open("COM7");
  device().applyLineSettings(115200);
  int announced = 0;
  device().watchPresence([&](const EDeviceGone&) { ++announced; });
  // A line nobody reads fills up: the write runs out of time, which is no loss.
  Bytes big(1 << 20, 'x');
  EXPECT_LT(device().write(big, 20ms), big.size());
  harness.runFor(1100);
  EXPECT_EQ(announced, 0);
  harness.farHangsUp();
  try {
    device().write("x", 20ms);
    FAIL() << "wrote to a line whose far side is gone";
  } catch (const EDeviceGone& gone) {
    EXPECT_EQ(gone.linuxError(), EIO);
    EXPECT_EQ(gone.windowsError(), 1167);
    EXPECT_NE(std::string(gone.what()).find("(win error code: 1167)"), std::string::npos) << gone.what();
    EXPECT_EQ(gone.devicePath(), harness.line().slavePath());
  }
  EXPECT_TRUE(harness.runUntil([&] { return announced == 1; }, 100));
}

}  // namespace
}  // namespace lumtor::doubles
