// The program on the kernel's own serial drivers, in the hardware lab's guest (tests/hardware):
// two FTDI adapters on an emulated xHCI bus (ftdi_sio) and a third the station's check plugs in,
// each with a lumtor-sim on the host behind it, the four legacy 8250 ports (only ttyS0 has a UART) and a PCI 16550 as ttyS4.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <poll.h>
#include <sys/wait.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/text/bytes.h"
#include "tests/hardware/guest/lab_program.h"

namespace lumtor::lab {
namespace {

// Runs the program's window and its command line against real kernel serial drivers and checks
// what each reports. Each test asks the host to plug adapters in or restart a switcher, waits on
// Qt's loop until the device node appears, then drives the presenter through LabProgram or a child
// process through RunningCommand. The host's adapters and switchers are state shared by the tests,
// so the fixture plugs in adapters 1 and 2 before each one, and a test that changes more puts it
// back. Switcher options are set before the program starts, because start() takes the COM name the
// later checks compare with.
constexpr int kPatienceMs = 20000;  // only a broken lab makes a check wait this long

using nlohmann::json;

// The program's command line running in a child process, its standard output on a pipe.
class RunningCommand {
 public:
  // If the pipe fails, no child is started and both pid_ and out_ keep -1. Otherwise the child
  // gets the pipe as its standard output only, so its error output still goes to the test's own.
  explicit RunningCommand(std::vector<std::string> args) {
    args.insert(args.begin(), LUMTOR_PROGRAM_PATH);
    args.push_back("--prefix");
    args.push_back(emptyPrefix_.path());
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    // In the child, only _exit may end a failed start: a plain exit would run the test program's
    // own exit handlers a second time.
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      // The pointers lead into args, which lives until execv replaces the process; execv needs the
      // null at the end.
      std::vector<char*> argv;
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      // Reached only when execv failed; 127 is also the shell's code for a command it could not
      // run.
      _exit(127);
    }
    ::close(out[1]);
    // The parent has closed its copy of the write end by now. With that copy open, read would
    // never report the end of the output, and rest() would hang.
    out_ = out[0];
  }
  ~RunningCommand() {
    // A test that stops early leaves the child running; it is killed and then reaped, so that no
    // process outlives its test. Once the exit code is known the pid is no longer ours to signal.
    if (pid_ > 0 && exitCode_ < 0) {
      ::kill(pid_, SIGKILL);
      wait();
    }
    if (out_ >= 0) ::close(out_);
  }
  // A copy would kill the same process and close the same descriptor a second time.
  RunningCommand(const RunningCommand&) = delete;
  RunningCommand& operator=(const RunningCommand&) = delete;

  // The next line it prints, without its end; none when it printed none within `limitMs`.
  std::optional<std::string> nextLine(int limitMs) {
    // The deadline is set once, so output that trickles in without a line end cannot stretch the
    // limit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
      // The buffer is searched before the clock is read, so a line already received is returned
      // even with no time left. With "a\nb" buffered it returns "a" and keeps "b" for the next
      // call or for rest().
      if (const std::size_t end = output_.find('\n'); end != std::string::npos) {
        std::string line = output_.substr(0, end);
        output_.erase(0, end + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd ready{out_, POLLIN, 0};
      // The end of the output also wakes poll; readSome() then reads nothing and the answer is
      // none. An unfinished last line stays in output_.
      if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0 || !readSome()) return std::nullopt;
    }
  }
  // Everything it prints until it ends, and its exit code.
  std::string rest() {
    // Reads to the end before waiting: a child with more to print than the pipe holds would block
    // on its write, and waiting for it first would never return. There is no time limit here.
    while (readSome()) {
    }
    wait();
    // Includes what nextLine() had read but not returned, and leaves the buffer empty.
    std::string all;
    all.swap(output_);
    return all;
  }
  // The signal Ctrl-C sends. It does not wait; rest() collects the last output and the exit code.
  void interrupt() { ::kill(pid_, SIGINT); }
  bool running() {
    if (exitCode_ >= 0) return false;
    int status = 0;
    // WNOHANG gives 0 while the child still runs. If it has ended, this call reaps it, so the
    // status must be recorded here: a later waitpid could not get it again.
    const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
    if (ended == pid_) reaped(status);
    return ended == 0;
  }
  // Stays -1 until running(), rest() or the destructor has reaped the child.
  int exitCode() const { return exitCode_; }

 private:
  // Blocks until some output is there, at most 4096 bytes at a time. False means the end of the
  // output or a read error.
  bool readSome() {
    char buffer[4096];
    const ssize_t n = ::read(out_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  void wait() {
    int status = 0;
    // The check on exitCode_ makes a second call harmless after the child was reaped.
    if (exitCode_ < 0 && ::waitpid(pid_, &status, 0) == pid_) reaped(status);
  }
  // A normal exit keeps its code, and a signal gives 128 plus its number, as in a shell: SIGKILL,
  // 9, becomes 137. Either way the value is 0 or more, which the rest of the class takes to mean
  // "ended".
  void reaped(int status) { exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

  // A new folder for each command, so nothing an earlier run kept under its prefix carries over.
  // As a member it is removed only after the destructor's body has ended the child.
  doubles::TempFolder emptyPrefix_;
  pid_t pid_ = -1;
  int out_ = -1;
  int exitCode_ = -1;
  std::string output_;
};

// One run of the program's command line to its end: its exit code and the JSON it printed.
struct CommandRun {
  int exitCode = -1;
  std::string output;
  // With exceptions off, output that is not JSON gives a discarded value instead of a throw.
  json document() const { return json::parse(output, nullptr, false); }
};

// Blocks until the command has ended, so a port it had opened is free again when this returns. The
// exit code is read after rest(), which is what sets it.
CommandRun lumtorCommand(std::vector<std::string> args) {
  RunningCommand command(std::move(args));
  CommandRun run;
  run.output = command.rest();
  run.exitCode = command.exitCode();
  return run;
}

// The fixture for the tests below: `host` works the adapters, `program` is the window once start()
// has run, and `com` is the COM name that program gave adapter 1.
class RealDrivers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.present()) << "not in the lab's guest: run it through tests/hardware/lab.py";
    for (int n : {1, 2}) {
      ASSERT_EQ(host.ask("plug " + std::to_string(n)), "ok");
      // The host's "ok" does not yet mean a usable port: the guest's kernel and udev still have to
      // make the node, so each adapter is awaited.
      ASSERT_TRUE(runUntil([n] { return !adapterNode(n).empty(); }, kPatienceMs)) << "adapter " << n;
    }
  }

  // The switcher behind adapter 1 started again with these lumtor-sim options.
  void switcherWith(const std::string& options) {
    ASSERT_EQ(host.ask("sim 1 " + options), "ok");
    ASSERT_TRUE(runUntil([] { return !adapterNode(1).empty(); }, kPatienceMs));
  }

  // The program, started once adapter 1 is in its list.
  LabProgram& start(const std::string& settings = "") {
    program = std::make_unique<LabProgram>(settings);
    // EXPECT and not ASSERT, since ASSERT can only be used in a function returning void. The node
    // is looked up anew on each try because it can still change or be absent.
    EXPECT_TRUE(runUntil([&] { return !program->comOf(adapterNode(1)).empty(); }, kPatienceMs))
        << "adapter 1 (" << adapterNode(1) << ") not listed";
    com = program->comOf(adapterNode(1));
    // Set outright, so the tests use adapter 1 whatever port the program chose by itself.
    program->form().edPorta.setText(com);
    return *program;
  }

  // Needs start() first; `program` is null until then.
  bool connected() { return program->app->port().Connected(); }

  HostControl host;
  std::unique_ptr<LabProgram> program;
  Bytes com;
};

// The numbers follow from the four legacy ports: ttyS0 to ttyS3 take COM1 to COM4, ttyS4 is COM5,
// and the USB adapters start at COM6.
TEST_F(RealDrivers, TheListShowsTheUsbAdaptersFirstOneChosenAndThe16550sButNoMissingUart) {
  LabProgram& p = start();
  const ListBox& list = p.form().lbListaCOM;
  std::vector<std::string> shown;
  for (std::size_t i = 0; i < list.items().size(); ++i) {
    const std::string& hint = list.itemHints()[i];
    // The entries are in code page 1252 and the expected texts here in UTF-8, hence the
    // conversion. The first line of a hint is the device.
    shown.push_back(cp1252ToUtf8(list.items()[i]) + " " + hint.substr(0, hint.find('\n')));
  }
  // ttyS1 to ttyS3 have no UART; they count for the numbers as on any machine, and are not listed.
  EXPECT_EQ(shown, (std::vector<std::string>{"Porta Comunicação (COM1) /dev/ttyS0", "Porta Comunicação (COM5) /dev/ttyS4",
                                             "USB Serial Port (COM6) /dev/ttyUSB0", "USB Serial Port (COM7) /dev/ttyUSB1"}));
  // Index 2 is the third entry, COM6: the first USB adapter is preferred to the two built-in ports
  // above it.
  EXPECT_EQ(list.itemIndex(), 2);
  EXPECT_EQ(p.form().edPorta.text(), "COM6");
  ASSERT_GE(list.itemHints().size(), 3u);
  EXPECT_NE(list.itemHints()[2].find("Número de série: LAB0001"), std::string::npos) << list.itemHints()[2];

  // The command line lists them as the window does, with what udev and the adapter say.
  const CommandRun run = lumtorCommand({"list", "--json"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::vector<std::string> listed;
  for (const json& port : run.document()) {
    // The USB ids and the by-id name are added only when they are strings, so a built-in port
    // gives just "COM1 /dev/ttyS0". Only one port may carry "offered".
    listed.push_back(port.value("port", "") + " " + port.value("device", "") + (port.value("offered", false) ? " offered" : "") +
                     (port["usbIds"].is_string() ? " " + port["usbIds"].get<std::string>() : "") +
                     (port["byId"].is_string() ? " " + port["byId"].get<std::string>() : ""));
  }
  EXPECT_EQ(listed, (std::vector<std::string>{
                        "COM1 /dev/ttyS0", "COM5 /dev/ttyS4",
                        "COM6 /dev/ttyUSB0 offered 0403:6001 usb-QEMU_QEMU_USB_SERIAL_LAB0001-if00-port0",
                        "COM7 /dev/ttyUSB1 0403:6001 usb-QEMU_QEMU_USB_SERIAL_LAB0002-if00-port0"}))
      << run.output;
}

// One speed in two spellings: `baud` goes to the simulator and is compared as a number, `shown` is
// how the status bar writes it, 115200 as "115.200".
struct SpeedCase {
  const char* baud;
  const char* shown;
};

class SearchAtEachSpeed : public RealDrivers, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SearchAtEachSpeed, TheSearchFindsTheSwitcherAtTheSpeedTheDriverRuns) {
  // The switcher talks at this speed only by the simulator's option; neither search below is told
  // it.
  switcherWith(std::string("--baud ") + GetParam().baud);
  // The command line's search, then the window's.
  const CommandRun run = lumtorCommand({"find", "--port", "COM6", "--json", "--no-record"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const json found = run.document();
  EXPECT_EQ(found.value("speedFound", 0), std::stoi(GetParam().baud)) << run.output;
  EXPECT_EQ(found.value("device", ""), adapterNode(1));

  LabProgram& p = start();
  p.click(p.form().btnIniciar);
  ASSERT_TRUE(connected()) << (p.dialogs.boxes.empty() ? "" : p.dialogs.boxes[0].text);
  const Bytes status = "Conectado [" + com + " : " + GetParam().shown + "]";
  EXPECT_TRUE(runUntil([&] { return p.form().stbStatus.panel(1) == status; }, kPatienceMs))
      << p.form().stbStatus.panel(1) << "\n" << p.form().mmLog.text();
  EXPECT_TRUE(runUntil([&] { return p.form().pcPaginas.activePage() == MainForm::kPageConfiguracao; }, kPatienceMs));
  EXPECT_TRUE(p.dialogs.errorReports.empty()) << p.dialogs.errorReports.front();
}

// The tests are named by `baud`, since googletest does not accept the dot of "115.200" in a name.
INSTANTIATE_TEST_SUITE_P(Speeds, SearchAtEachSpeed,
                         ::testing::Values(SpeedCase{"115200", "115.200"}, SpeedCase{"57600", "57.600"},
                                           SpeedCase{"38400", "38.400"}, SpeedCase{"230400", "230.400"}),
                         [](const auto& info) { return std::string(info.param.baud); });

TEST_F(RealDrivers, CommissioningFindsWritesReadsBackAndTestsThroughTheDriver) {
  // The switcher starts at 57600 but the defaults written set 115200, so the run has to find it
  // twice: steps[1] is the first search and steps[3] the one after the write.
  switcherWith("--baud 57600 --online 0,3");
  const CommandRun run =
      lumtorCommand({"commission", "--port", "COM6", "--json", "--no-record", "--seconds", "3", "--expect", "00,03"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const json outcome = run.document();
  EXPECT_EQ(outcome.value("verdict", ""), "passed") << run.output;
  const json defaults = {{"baud", 115200}, {"esc", "3.0"}, {"rs485Kbps", 345}};
  // Whole objects are compared, so a setting missing, added or of another type fails too.
  EXPECT_EQ(outcome["settingsWritten"], defaults);
  EXPECT_EQ(outcome["settingsReadBack"], defaults);
  const std::vector<std::string> steps = outcome.value("steps", std::vector<std::string>{});
  ASSERT_GE(steps.size(), 4u) << run.output;
  EXPECT_EQ(steps[1], "found at 57600 bit/s");
  EXPECT_EQ(steps[3], "found at 115200 bit/s");
}

TEST_F(RealDrivers, TheAutomaticChainWritesTheDefaultsReadsThemBackAndRunsTestMode) {
  switcherWith("--baud 57600 --online 0,3 --keys 03:Ok");
  LabProgram& p = start("[Configuracao]\r\nAutoGravar=1\r\nAutoModoTeste=1\r\n");
  p.click(p.form().btnIniciar);
  MainForm& f = p.form();
  // Twice the usual patience, because search, write, read back and the first polls all fall within
  // this one wait. Cells are addressed by column, then row, and terminal n is in row n + 1:
  // terminal 03 is cell(1, 4).
  EXPECT_TRUE(runUntil([&] { return f.sgMonitor.cell(1, 1) == "ON" && f.sgMonitor.cell(1, 4) == "ON"; }, 40000))
      << f.mmLog.text();
  EXPECT_EQ(f.cbSTBAUD.text(), "115200");
  EXPECT_EQ(f.cbSTVEL485.text(), "345 kbps");
  EXPECT_EQ(f.cbESC.text(), "ESC - V3.0");
  EXPECT_EQ(f.pcPaginas.activePage(), MainForm::kPageModoTeste);
  EXPECT_EQ(f.stbStatus.panel(1), "Conectado [" + com + " : 115.200]");
  // Terminal 03 types "Ok": the last key shows in its row.
  EXPECT_TRUE(runUntil([&] { return f.sgMonitor.cell(2, 4).substr(0, 1) == "k"; }, kPatienceMs)) << f.sgMonitor.cell(2, 4);
  EXPECT_TRUE(p.dialogs.errorReports.empty()) << p.dialogs.errorReports.front();
}

TEST_F(RealDrivers, TestModePollsTheTerminalsOnLine) {
  switcherWith("--online 0,3");
  LabProgram& p = start();
  p.turnTo(MainForm::kPageModoTeste);
  p.click(p.form().btnIniciaModoTeste);
  MainForm& f = p.form();
  EXPECT_TRUE(runUntil([&] { return f.sgMonitor.cell(1, 1) == "ON" && f.sgMonitor.cell(1, 4) == "ON"; }, kPatienceMs))
      << f.mmLog.text();
  // Terminal 01 is not among those on line. Its "OFF" is awaited separately, as it may be shown
  // later than the "ON" of the others.
  EXPECT_TRUE(runUntil([&] { return f.sgMonitor.cell(1, 2) == "OFF"; }, kPatienceMs));
  EXPECT_EQ(f.stbStatus.panel(1), "Conectado [" + com + " : 115.200]");
  p.click(f.btnPararModoTeste);
  EXPECT_TRUE(p.dialogs.errorReports.empty()) << p.dialogs.errorReports.front();
}

TEST_F(RealDrivers, TheCommunicationPageShowsTheBannerAndAStatusEvent) {
  switcherWith("--online 1");
  LabProgram& p = start();
  p.turnTo(MainForm::kPageComunicacao);
  // Nothing was clicked to connect: turning to this page opens the port, and has done so by the
  // time turnTo() returns.
  ASSERT_TRUE(connected());
  p.type("v");
  EXPECT_TRUE(runUntil([&] { return p.form().mmComunicacao.text().find("Comutadora Morvane") != Bytes::npos; }, kPatienceMs))
      << p.form().mmComunicacao.text();
  p.type("t01");
  // The bytes are ESC, '0', '1' and 1. The literal is split after \x1b because a hex escape takes
  // in every hex digit that follows, here the "01" as well.
  EXPECT_TRUE(runUntil([&] { return p.form().mmComunicacao.text().find("\x1b" "01\x01") != Bytes::npos; }, kPatienceMs))
      << p.form().mmComunicacao.text();
  // The log holds the keys of both steps in capitals, "v" and then "t01".
  EXPECT_EQ(p.form().mmLog.text(), "VT01\r\n");
}

// A process named ModemManager holds the adapter as ModemManager does while it probes it.
class Holder {
 public:
  // Returns only after the child has reported over the pipe, so held() is final and the lock is
  // already in place when the test goes on.
  explicit Holder(const std::string& node) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    // The child takes the name by which the program is to report it; the kernel keeps 15
    // characters, and this name has 12.
    if (pid_ == 0) {
      ::prctl(PR_SET_NAME, "ModemManager");
      int fd = ::open(node.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
      // LOCK_NB makes a port locked by another process answer 'n' at once instead of hanging the
      // test.
      char held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
      if (::write(ready[1], &held, 1) != 1) _exit(1);
      ::pause();
      // The child sleeps in pause() to keep the descriptor, and with it the lock, until the
      // destructor's SIGTERM ends it.
      _exit(0);
    }
    ::close(ready[1]);
    // With the parent's write end closed, a child that dies without reporting ends the read with 0
    // bytes, and held_ stays false.
    char held = 'n';
    held_ = ::read(ready[0], &held, 1) == 1 && held == 'y';
    ::close(ready[0]);
  }
  ~Holder() {
    // Waiting for the child's end means the port is free again when the destructor returns.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool held() const { return held_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

TEST_F(RealDrivers, ABusyPortNamesItsHolderAndForModemManagerTheRuleWithTheAdaptersIds) {
  LabProgram& p = start();
  // Taken after the program has started, so the adapter is listed first and only connecting meets
  // the lock.
  Holder holder(adapterNode(1));
  ASSERT_TRUE(holder.held());
  p.click(p.form().btnIniciar);
  EXPECT_FALSE(connected());
  ASSERT_EQ(p.dialogs.boxes.size(), 1u);
  const std::string box = cp1252ToUtf8(p.dialogs.boxes[0].text);
  // The last piece is made a std::string by hand because a braced list in a range-for needs all
  // its elements of one type.
  for (const std::string& piece :
       {"Dispositivo: " + adapterNode(1), "ModemManager (processo " + std::to_string(holder.pid()) + ")",
        std::string("ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6001\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"")}) {
    EXPECT_NE(box.find(piece), std::string::npos) << "missing \"" << piece << "\" in:\n" << box;
  }

  const CommandRun run = lumtorCommand({"find", "--port", "COM6", "--json", "--no-record"});
  EXPECT_EQ(run.exitCode, 3) << run.output;
  // The reasons are searched as JSON text, where quotes are escaped, so the vendor id is looked
  // for alone and not the whole rule.
  const std::string reasons = run.document().value("reasons", json::array()).dump();
  EXPECT_NE(reasons.find("ModemManager (processo " + std::to_string(holder.pid()) + ")"), std::string::npos) << reasons;
  EXPECT_NE(reasons.find("0403"), std::string::npos) << reasons;
}

TEST_F(RealDrivers, FivePullsAndPlugsInTestModeEachToldAndResumed) {
  switcherWith("--online 0,3");
  LabProgram& p = start();
  MainForm& f = p.form();
  // Kept from before the first pull: adapterNode(1) is empty while the adapter is out, yet the log
  // must name the node it had.
  const std::string node = adapterNode(1);
  p.turnTo(MainForm::kPageModoTeste);
  p.click(f.btnIniciaModoTeste);
  ASSERT_TRUE(runUntil([&] { return f.sgMonitor.cell(1, 4) == "ON"; }, kPatienceMs)) << f.mmLog.text();
  for (int round = 1; round <= 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(host.ask("pull 1"), "ok");
    EXPECT_TRUE(runUntil([&] { return !connected(); }, kPatienceMs));
    EXPECT_TRUE(p.logHas(" - Adaptador removido: " + com + " (" + node + ")")) << f.mmLog.text();
    // The cell has to be cleared on removal; otherwise the wait for "ON" after the plug could be
    // met by the old value and prove nothing about polling resumed.
    EXPECT_EQ(f.sgMonitor.cell(1, 4), "");
    ASSERT_EQ(host.ask("plug 1"), "ok");
    ASSERT_TRUE(runUntil([&] { return connected() && f.sgMonitor.cell(1, 4) == "ON"; }, kPatienceMs)) << f.mmLog.text();
    EXPECT_TRUE(p.logHas(" - Adaptador reconectado: " + com)) << f.mmLog.text();
    EXPECT_EQ(f.stbStatus.panel(1), "Conectado [" + com + " : 115.200]");
    EXPECT_EQ(p.comOf(adapterNode(1)), com) << "the adapter keeps its name";
  }
  EXPECT_TRUE(p.dialogs.errorReports.empty()) << p.dialogs.errorReports.front();
}

TEST_F(RealDrivers, FivePullsAndPlugsOnTheCommunicationPageEachReconnected) {
  switcherWith("--online 1");
  LabProgram& p = start();
  MainForm& f = p.form();
  p.turnTo(MainForm::kPageComunicacao);
  ASSERT_TRUE(connected());
  for (int round = 1; round <= 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(host.ask("pull 1"), "ok");
    EXPECT_TRUE(runUntil([&] { return !connected(); }, kPatienceMs));
    EXPECT_EQ(f.stbStatus.panel(1), "Deconectado");
    ASSERT_EQ(host.ask("plug 1"), "ok");
    ASSERT_TRUE(runUntil([&] { return connected(); }, kPatienceMs)) << f.mmLog.text();
    EXPECT_EQ(f.stbStatus.panel(1), "Conectado [" + com + " : 115.200]");
    EXPECT_TRUE(p.logHas(" - Adaptador reconectado: " + com)) << f.mmLog.text();
    // A typed key reaches the switcher again.
    p.app->dispatcher().run([&] { f.sbClear.userClick(); });
    p.type("v");
    EXPECT_TRUE(runUntil([&] { return f.mmComunicacao.text().find("Comutadora Morvane") != Bytes::npos; }, kPatienceMs))
        << f.mmComunicacao.text();
  }
  EXPECT_TRUE(p.dialogs.errorReports.empty()) << p.dialogs.errorReports.front();
}

TEST_F(RealDrivers, TwoAdaptersTheFirstPulledTheSecondStaysListedAlsoAtAFreshStart) {
  LabProgram& p = start();
  const Bytes second = p.comOf(adapterNode(2));
  ASSERT_FALSE(second.empty());
  ASSERT_EQ(host.ask("pull 1"), "ok");
  // The path is written out because adapterNode(1) is empty once the adapter is pulled, and
  // comOf("") is empty for any list, so the check would always pass.
  EXPECT_TRUE(runUntil([&] { return p.comOf("/dev/ttyUSB0").empty(); }, kPatienceMs));
  EXPECT_EQ(p.comOf("/dev/ttyUSB1"), second);

  // A fresh start sees ttyUSB1 without ttyUSB0, and finds the switcher behind it: the command
  // line's, then the window's.
  const CommandRun list = lumtorCommand({"list", "--json"});
  // Each command starts with an empty prefix and numbers the ports itself, so the name is taken
  // from its own list and not from `second`, which the window gave.
  std::string onTtyUsb1;
  for (const json& port : list.document()) {
    if (port.value("device", "") == "/dev/ttyUSB1") onTtyUsb1 = port.value("port", "");
  }
  ASSERT_FALSE(onTtyUsb1.empty()) << "ttyUSB1 not listed without ttyUSB0: " << list.output;
  const CommandRun found = lumtorCommand({"find", "--port", onTtyUsb1, "--json", "--no-record"});
  EXPECT_EQ(found.exitCode, 0) << found.output;
  EXPECT_EQ(found.document().value("serialNumber", ""), "LAB0002") << found.output;

  // The first window ends before the new one starts. The new one has its own folder and prefix, so
  // it does not inherit the COM names, and `again` is read from its list.
  program.reset();
  LabProgram fresh;
  EXPECT_TRUE(runUntil([&] { return !fresh.comOf("/dev/ttyUSB1").empty(); }, kPatienceMs))
      << "ttyUSB1 not listed without ttyUSB0";
  const Bytes again = fresh.comOf("/dev/ttyUSB1");
  EXPECT_EQ(fresh.form().edPorta.text(), again) << "the only adapter is chosen";
  fresh.click(fresh.form().btnIniciar);
  EXPECT_TRUE(runUntil([&] { return fresh.form().stbStatus.panel(1) == "Conectado [" + again + " : 115.200]"; },
                       kPatienceMs))
      << fresh.form().mmLog.text();
  fresh.click(fresh.form().btnParar);

  // The first one back is listed too, under a name no device had in this run.
  ASSERT_EQ(host.ask("plug 1"), "ok");
  EXPECT_TRUE(runUntil([&] { return !fresh.comOf(adapterNode(1)).empty(); }, kPatienceMs));
  EXPECT_NE(fresh.comOf(adapterNode(1)), again);
}

// The station on three adapters plugged in one after another, the second with a silent switcher:
// each unit is commissioned as it comes, its result printed as it ends, its report named by its
// serial number, and Ctrl-C sums up.
TEST_F(RealDrivers, TheStationCommissionsEachAdapterAsItIsPluggedIn) {
  ASSERT_EQ(host.ask("sim 2 --silent"), "ok");
  // Both adapters must be gone before the station starts, since it skips the ports it finds at its
  // start.
  for (int n : {1, 2}) ASSERT_EQ(host.ask("pull " + std::to_string(n)), "ok");
  ASSERT_TRUE(runUntil([] { return adapterNode(1).empty() && adapterNode(2).empty(); }, kPatienceMs));
  doubles::TempFolder reports;
  RunningCommand station({"commission", "--each-plugged", "--json", "--seconds", "2", "--report-folder", reports.path()});
  // The ports listed at its start are left alone: the adapters come after it.
  std::this_thread::sleep_for(std::chrono::seconds(2));

  const auto nextResult = [&station] {
    // Allows 80 seconds, as the line comes only after the unit's whole commissioning. With no line
    // in that time the result is a null JSON value.
    const std::optional<std::string> line = station.nextLine(80000);
    return line ? json::parse(*line, nullptr, false) : json();
  };
  ASSERT_EQ(host.ask("plug 1"), "ok");
  const json first = nextResult();
  // The result must arrive while the station still runs; output held back in a buffer until the
  // exit would fail here.
  EXPECT_TRUE(station.running()) << "the result waited for the station's end";
  EXPECT_EQ(first.value("serialNumber", ""), "LAB0001") << first.dump();
  EXPECT_EQ(first.value("unit", 0), 1);
  EXPECT_EQ(first.value("verdict", ""), "passed") << first.dump();

  ASSERT_EQ(host.ask("plug 2"), "ok");
  ASSERT_EQ(host.ask("plug 3"), "ok");
  // Two adapters are plugged in back to back and may finish in either order, so results are kept
  // by serial number and not by arrival.
  std::map<std::string, json> bySerial;
  for (int i = 0; i < 2; ++i) {
    const json result = nextResult();
    bySerial[result.value("serialNumber", "?")] = result;
  }
  EXPECT_EQ(bySerial["LAB0003"].value("verdict", ""), "passed") << bySerial["LAB0003"].dump();
  // The silent switcher's unit fails with 4, and the station's own exit code below is 4 as well,
  // although the other two units passed.
  EXPECT_EQ(bySerial["LAB0002"].value("exitCode", 0), 4) << bySerial["LAB0002"].dump();
  for (const auto& [serial, result] : bySerial) {
    EXPECT_NE(result.value("report", "").find("-" + serial + ".pdf"), std::string::npos) << result.dump();
  }
  EXPECT_TRUE(std::filesystem::exists(first.value("report", "")));

  station.interrupt();
  // The three results were already taken by nextResult(), so what is left must be the summary
  // alone; another line beside it would not parse as one document.
  const json summary = json::parse(station.rest(), nullptr, false);
  EXPECT_EQ(station.exitCode(), 4);
  EXPECT_EQ(summary["summary"].value("units", 0), 3) << summary.dump();
  EXPECT_EQ(summary["summary"].value("passed", 0), 2) << summary.dump();
  // The size is asserted before the first failure is read. Three units are two passed and this one
  // failed.
  ASSERT_EQ(summary["summary"]["failures"].size(), 1u) << summary.dump();
  EXPECT_EQ(summary["summary"]["failures"][0].value("serialNumber", ""), "LAB0002");

  // The host keeps its state between tests and SetUp() only plugs in 1 and 2, so switcher 2 is
  // made to answer again and adapter 3, which the list test does not expect, is taken out.
  ASSERT_EQ(host.ask("sim 2"), "ok");
  ASSERT_EQ(host.ask("pull 3"), "ok");
}

}  // namespace
}  // namespace lumtor::lab
