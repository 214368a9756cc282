// Runs the built lumtor-sim on a folder of its own and talks to it through the linked slave,
// as the program would. Every wait is bounded; nothing is measured.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "linux/line_speed.h"
#include "sim/model/switcher_model.h"
#include "testing/temp_folder.h"
#include "tests/sim/sim_process.h"

namespace lumtor::doubles {
namespace {

// The program's end of the line: raw 8N1 at a chosen speed.
class Line {
 public:
  explicit Line(const std::string& path) { fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK); }
  ~Line() {
    if (fd_ >= 0) close(fd_);
  }
  bool isOpen() const { return fd_ >= 0; }
  void setSpeed(speed_t speed) {
    termios t{};
    tcgetattr(fd_, &t);
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    cfsetspeed(&t, speed);
    tcsetattr(fd_, TCSANOW, &t);
  }
  void setExplicitSpeed(int bitsPerSecond) { ASSERT_TRUE(linux_platform::setLineSpeed(fd_, bitsPerSecond)); }
  void send(const Bytes& bytes) { ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  // Reads until `count` bytes have come or the patience runs out.
  Bytes receive(std::size_t count) {
    Bytes got;
    auto deadline = Clock::now() + kPatience;
    while (got.size() < count && Clock::now() < deadline) {
      pollfd fd{fd_, POLLIN, 0};
      if (poll(&fd, 1, 50) <= 0) continue;
      char buffer[256];
      ssize_t n = read(fd_, buffer, std::min(sizeof buffer, count - got.size()));
      if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

 private:
  int fd_ = -1;
};

TEST(PtyProgramTest, AnswersOnTheLinkedSlaveAtItsOwnSpeedAndRemovesTheLink) {
  TempFolder folder;
  // With --garble every byte at a wrong speed brings one byte back, so the test knows when the
  // simulator has read it before it changes the speed again.
  SimProcess sim({"--prefix", folder.path(), "--com", "7", "--online", "4", "--garble"});
  ASSERT_NE(sim.firstLine().find("COM7"), std::string::npos);
  std::string link = folder / "dosdevices/com7";

  {
    Line line(link);
    ASSERT_TRUE(line.isOpen());
    line.setSpeed(B115200);
    line.send("V");
    EXPECT_EQ(line.receive(sim::kDefaultBanner.size()), sim::kDefaultBanner);

    line.setSpeed(B57600);
    line.send("V");
    EXPECT_EQ(line.receive(1).size(), 1u);
    line.setSpeed(B115200);
    line.send("XYZVF");
    EXPECT_EQ(line.receive(1), "1");  // not the rest of a banner

    line.send("XYZB2F\x1B\x1B");
    line.send("V");  // now at a wrong speed
    EXPECT_EQ(line.receive(1).size(), 1u);
    line.setSpeed(B38400);
    line.send("XYZVFT04");
    EXPECT_EQ(line.receive(5), Bytes("2\x1B" "04\x01"));
  }

  // The program closes the port and opens it again: the switcher is still there, as it was left.
  {
    Line again(link);
    ASSERT_TRUE(again.isOpen());
    again.setSpeed(B38400);
    again.send("V");
    EXPECT_EQ(again.receive(sim::kDefaultBanner.size()), sim::kDefaultBanner);

    // A speed set through the kernel's explicit-speed interface is read as well.
    again.send("XYZB3F\x1B\x1B");
    again.send("V");
    EXPECT_EQ(again.receive(1).size(), 1u);
    again.setExplicitSpeed(230400);
    again.send("XYZVF");
    EXPECT_EQ(again.receive(1), "3");
  }

  EXPECT_EQ(sim.terminate(), 0);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

TEST(PtyProgramTest, RefusesAComNameInUse) {
  TempFolder folder;
  folder.write("dosdevices/com7", "");
  SimProcess sim({"--prefix", folder.path(), "--com", "COM7"});
  EXPECT_EQ(sim.exitStatus(), 1);
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "dosdevices/com7"));
}

}  // namespace
}  // namespace lumtor::doubles
