// Ports that cannot be had on a real terminal device: one that another process holds, and one
// this user has no rights to. Each refusal names the device, who or what is in the way, and the
// fix, under the Windows code of the same failure.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "linux/user_name.h"
#include "serial_harness.h"
#include "testing/case_names.h"
#include "tests/settings/without_root.h"

namespace lumtor::doubles {
namespace {

using linux_platform::DeviceRoots;
using linux_platform::HolderRoots;
using linux_platform::TermiosSerialDevice;

constexpr const char* kHolderName = "segurador";

std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Another program that holds the line: a child process named "segurador" that keeps the device
// open and locked, or announces its use with a lock file, or both, until it is told to end.
class HoldingProcess {
 public:
  HoldingProcess(const std::string& device, bool lockDevice, const std::string& lockFile,
                 const char* name = kHolderName) {
    int ready[2];
    if (::pipe(ready) != 0 || ::pipe(stop_) != 0) throw std::runtime_error("no pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_NAME, name);
      if (lockDevice) {
        int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) ::_exit(3);
      }
      if (!lockFile.empty()) {
        FILE* file = std::fopen(lockFile.c_str(), "w");
        if (!file) ::_exit(4);
        std::fprintf(file, "%10d\n", static_cast<int>(::getpid()));
        std::fclose(file);
      }
      char go = 1;
      if (::write(ready[1], &go, 1) != 1) ::_exit(5);
      ::close(stop_[1]);
      ssize_t ended = ::read(stop_[0], &go, 1);  // returns when the test closes its end
      ::_exit(ended < 0 ? 6 : 0);
    }
    ::close(ready[1]);
    ::close(stop_[0]);
    char go = 0;
    holding_ = ::read(ready[0], &go, 1) == 1;
    ::close(ready[0]);
  }
  HoldingProcess(const HoldingProcess&) = delete;
  HoldingProcess& operator=(const HoldingProcess&) = delete;
  ~HoldingProcess() { end(); }

  bool holding() const { return holding_; }
  int pid() const { return pid_; }
  void end() {
    if (pid_ <= 0) return;
    ::close(stop_[1]);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  int pid_ = -1;
  int stop_[2] = {-1, -1};
  bool holding_ = false;
};

struct HoldCase {
  const char* what;
  bool lockDevice;
  bool lockFile;
};
void PrintTo(const HoldCase& c, std::ostream* out) { *out << c.what; }

class BusyPortTest : public ::testing::TestWithParam<HoldCase> {
 protected:
  void SetUp() override { std::filesystem::create_directories(harness.folder / "lock"); }
  std::string lockFile() { return harness.folder / ("lock/LCK.." + baseName(harness.line().slavePath())); }

  PtyHarness harness;
  TermiosSerialDevice device{harness.pollLoop, harness.folder / "prefix",
                             DeviceRoots{harness.folder / "dev", harness.folder / "sys"},
                             HolderRoots{"/proc", {harness.folder / "lock"}}};
};

TEST_P(BusyPortTest, TheRefusalNamesTheHolderAndTheLineOpensOnceItIsGone) {
  const HoldCase& c = GetParam();
  HoldingProcess holder(harness.line().slavePath(), c.lockDevice, c.lockFile ? lockFile() : "");
  ASSERT_TRUE(holder.holding());
  const std::string named = std::string(kHolderName) + " (processo " + std::to_string(holder.pid()) + ")";

  try {
    device.open("COM7");
    FAIL() << "opened a port another process holds";
  } catch (const EComPort& error) {
    EXPECT_EQ(error.windowsError(), 5);
    EXPECT_EQ(std::string(error.what()), "Unable to open com port (win error code: 5)");
    const std::string advice = cp1252ToUtf8(error.advice());
    EXPECT_NE(advice.find("Dispositivo: " + harness.line().slavePath() + "\n"), std::string::npos) << advice;
    EXPECT_NE(advice.find("em uso por outro programa"), std::string::npos) << advice;
    if (c.lockDevice) {
      EXPECT_NE(advice.find("outro programa: " + named), std::string::npos) << advice;
    }
    if (c.lockFile) {
      EXPECT_NE(advice.find("Arquivo de trava: " + lockFile() + ", de " + named), std::string::npos) << advice;
    }
    EXPECT_NE(advice.find("encerre o processo " + std::to_string(holder.pid())), std::string::npos) << advice;
  }
  EXPECT_FALSE(device.isOpen());

  // A lock file its process left behind holds nothing.
  holder.end();
  EXPECT_NO_THROW(device.open("COM7"));
  EXPECT_TRUE(device.isOpen());
}

INSTANTIATE_TEST_SUITE_P(Holders, BusyPortTest,
                         ::testing::Values(HoldCase{"device locked", true, false},
                                           HoldCase{"lock file only", false, true},
                                           HoldCase{"device and lock file", true, true}),
                         NameFromWhat());

// The line's far end (here a process holding the pseudo-terminal's master side and its slave, as
// lumtor-sim does) is no program to close: the fix names the one that keeps the port.
TEST_F(BusyPortTest, TheFixNamesTheHolderNotTheLinesFarEnd) {
  int stop[2];
  ASSERT_EQ(::pipe(stop), 0);
  const pid_t farEnd = ::fork();
  if (farEnd == 0) {
    // It keeps the master it was born with, and opens the slave as a simulator reads its settings.
    if (::open(harness.line().slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK) < 0) ::_exit(3);
    ::close(stop[1]);
    char go = 0;
    ::_exit(::read(stop[0], &go, 1) < 0 ? 4 : 0);
  }
  ::close(stop[0]);
  HoldingProcess holder(harness.line().slavePath(), true, "");
  ASSERT_TRUE(holder.holding());
  try {
    device.open("COM7");
    ADD_FAILURE() << "opened a port another process holds";
  } catch (const EComPort& error) {
    const std::string advice = cp1252ToUtf8(error.advice());
    EXPECT_NE(advice.find("encerre o processo " + std::to_string(holder.pid())), std::string::npos) << advice;
    EXPECT_EQ(advice.find(std::to_string(farEnd)), std::string::npos) << advice;
  }
  holder.end();  // it holds the far end's pipe too
  ::close(stop[1]);
  ::waitpid(farEnd, nullptr, 0);
}

// ModemManager probing a new adapter holds it like any other program; the refusal names it and
// gives the udev rule that keeps it away (this line has no USB ids, so they are left to fill in).
TEST_F(BusyPortTest, ModemManagerHoldingThePortIsNamedWithItsFix) {
  HoldingProcess holder(harness.line().slavePath(), true, "", "ModemManager");
  ASSERT_TRUE(holder.holding());

  try {
    device.open("COM7");
    FAIL() << "opened a port ModemManager holds";
  } catch (const EComPort& error) {
    const std::string advice = cp1252ToUtf8(error.advice());
    EXPECT_NE(advice.find("outro programa: ModemManager (processo " + std::to_string(holder.pid()) + ")"),
              std::string::npos)
        << advice;
    EXPECT_NE(advice.find("ENV{ID_MM_DEVICE_IGNORE}=\"1\""), std::string::npos) << advice;
    EXPECT_NE(advice.find("udevadm info -q property -n " + harness.line().slavePath()), std::string::npos) << advice;
  }
}

// Whether a child of this process can give up root's rights; a user that is not root needs not.
bool canDropRootRights() {
  if (::geteuid() != 0) return true;
  pid_t child = ::fork();
  if (child == 0) ::_exit(::setgid(65534) == 0 && ::setuid(65534) == 0 ? 0 : 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(ForbiddenPortTest, ANodeWithoutRightsGivesTheDialoutCommandForThisUser) {
  if (!canDropRootRights()) GTEST_SKIP() << "this machine does not let the test run as a user other than root";
  PtyHarness harness;
  // The user without rights must still reach the COM link; only the device node is closed to it.
  for (const char* folder : {"", "/prefix", "/prefix/dosdevices"}) {
    ::chmod((harness.folder.path() + folder).c_str(), 0755);
  }
  ASSERT_EQ(::chmod(harness.line().slavePath().c_str(), 0), 0);
  const std::string user = ::geteuid() == 0 ? "nobody" : linux_platform::currentUserName();

  EXPECT_EXIT(exitWithoutRootRights([&] {
                TermiosSerialDevice device(harness.pollLoop, harness.folder / "prefix");
                try {
                  device.open("COM7");
                  return std::string("opened");
                } catch (const EComPort& error) {
                  return std::string(error.what()) + "|" + std::to_string(error.linuxError()) + "|" +
                         cp1252ToUtf8(error.advice());
                }
              }),
              ::testing::ExitedWithCode(0),
              "Unable to open com port \\(win error code: 5\\)\\|" + std::to_string(EACCES) +
                  "\\|Dispositivo: " + harness.line().slavePath() +
                  "\nMotivo: .*permissão.*\\(Linux: EACCES, erro 13\\).*sudo usermod -aG dialout " + user +
                  "\ne depois saia da sessão e entre de novo\\. \\|end");
}

// An adapter pulled out while Wine's link to it stays: the name leads nowhere, and the technician
// is told where the link points so that the missing device can be recognised.
TEST(MissingPortTest, ALinkToADeviceThatIsGoneNamesTheDevice) {
  TempFolder folder;
  std::filesystem::create_directories(folder / "prefix/dosdevices");
  std::filesystem::create_symlink("/dev/ttyUSB-sumido", folder / "prefix/dosdevices/com7");
  PollEventLoop loop;
  TermiosSerialDevice device(loop, folder / "prefix", DeviceRoots{folder / "dev", folder / "sys"});
  try {
    device.open("COM7");
    FAIL() << "a port without a device opened";
  } catch (const EComPort& error) {
    EXPECT_EQ(error.linuxError(), ENOENT);
    const std::string advice = cp1252ToUtf8(error.advice());
    EXPECT_EQ(advice.substr(0, advice.find('\n') + 1),
              "Dispositivo: nenhum tem o nome COM7; o link COM7 aponta para /dev/ttyUSB-sumido, onde não há "
              "dispositivo\n");
  }
}

}  // namespace
}  // namespace lumtor::doubles
