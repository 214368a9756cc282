// Runs the built lumtor-sim on a folder of its own and talks to it through the linked slave,
// as the program would. Every wait is bounded; nothing is measured.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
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

// What the program prints for an option that only asks, and its exit status.
std::pair<std::string, int> printedFor(const std::string& option) {
  FILE* pipe = popen((std::string(LUMTOR_SIM_PATH) + " " + option + " 2>&1").c_str(), "r");
  std::string text;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  int status = pclose(pipe);
  return {text, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(PtyProgramTest, ItsHelpFitsEightyColumnsAndItsVersionIsPrinted) {
  auto [help, helpStatus] = printedFor("--help");
  EXPECT_EQ(helpStatus, 0);
  EXPECT_NE(help.find("--version"), std::string::npos);
  std::size_t start = 0;
  for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
  }
  EXPECT_EQ(printedFor("--version"), (std::pair<std::string, int>{"lumtor-sim 3.1.0.0\n", 0}));
}

// In a child process that is not root (root passes over a terminal's exclusive mode): 0 when
// `path` opens, else errno; 99 when root may not become another user here.
int openAsAnOrdinaryUser(const std::string& path) {
  pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && setuid(65534) != 0) _exit(99);
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    _exit(fd >= 0 ? 0 : (errno & 0x7F));
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A program killed while it holds the line leaves the terminal exclusive; the simulator undoes
// that as soon as it sees the line let go, so the next start of the program opens it.
TEST(PtyProgramTest, AProgramThatDiesHoldingTheLineExclusiveLeavesItFreeForTheNext) {
  TempFolder folder;
  SimProcess sim({"--prefix", folder.path(), "--com", "7"});
  ASSERT_FALSE(sim.firstLine().empty());
  const std::string link = folder / "dosdevices/com7";
  chmod(std::filesystem::canonical(link).c_str(), 0666);  // for the ordinary user, when we are root

  pid_t holder = fork();
  if (holder == 0) {
    int fd = open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    _exit(fd >= 0 && ioctl(fd, TIOCEXCL) == 0 ? 0 : 1);  // and ends without undoing it
  }
  int status = 0;
  waitpid(holder, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // Where the link points now: our folder may be closed to the ordinary user.
  auto openThroughTheLink = [&] { return openAsAnOrdinaryUser(std::filesystem::canonical(link)); };
  int opened = openThroughTheLink();
  if (opened == 99) GTEST_SKIP() << "this machine does not let root become another user";
  for (auto deadline = Clock::now() + kPatience; opened != 0 && Clock::now() < deadline;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    opened = openThroughTheLink();
  }
  EXPECT_EQ(opened, 0) << std::strerror(opened);
  // And the line still answers.
  Line line(link);
  ASSERT_TRUE(line.isOpen());
  line.setSpeed(B115200);
  line.send("V");
  EXPECT_NE(line.receive(10), "");
}

}  // namespace
}  // namespace lumtor::doubles
