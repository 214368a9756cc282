// lumtor-sim: the switcher on a pseudo-terminal, linked as a COM name in <prefix>/dosdevices.
// The program opens the link's slave like any serial port; the simulator keeps the master, reads
// the speed the program has set from the terminal's settings, and answers as the device model says.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "linux/line_speed.h"
#include "sim/model/prompt.h"
#include "sim/model/sim_options.h"
#include "sim/model/text_input.h"
#include "linux/record_file.h"
#include "sim/model/replay.h"
#include "sim/model/switcher_model.h"

namespace fs = std::filesystem;
using namespace lumtor;
using Clock = std::chrono::steady_clock;

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onStopSignal(int) { stopRequested = 1; }

// The speed the program has set on its end of the line (the master's settings are the slave's).
// 0 when it cannot be read.
int lineSpeed(int master) { return std::max(0, linux_platform::lineSpeedOf(master)); }

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The dosdevices entry named comN in any letter case, if there is one.
std::optional<fs::path> comEntry(const fs::path& dosdevices, int n) {
  std::string wanted = "com" + std::to_string(n);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dosdevices, ec)) {
    if (lower(entry.path().filename().string()) == wanted) return entry.path();
  }
  return std::nullopt;
}

// A link whose device is gone opens nothing, so its number may be taken again.
bool isDanglingLink(const fs::path& path) {
  std::error_code ec;
  return fs::is_symlink(fs::symlink_status(path, ec)) && !fs::exists(path, ec);
}

class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master_ < 0) fail("posix_openpt");
    if (grantpt(master_) != 0) fail("grantpt");
    if (unlockpt(master_) != 0) fail("unlockpt");
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) fail("ptsname");
    slavePath_ = name;
  }
  ~PseudoTerminal() {
    if (master_ >= 0) close(master_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(PseudoTerminal&& other) noexcept {
    std::swap(master_, other.master_);
    std::swap(slavePath_, other.slavePath_);
    return *this;
  }

  // A program that made the line exclusive and ended without undoing it leaves the slave
  // exclusive for as long as the master is open: the next program, unless it is root, could not
  // open it. Undone through a descriptor of our own; false when the flag keeps us out too (we are
  // not root), and only a fresh pseudo-terminal is free.
  bool clearExclusive() {
    int fd = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno != EBUSY;
    ioctl(fd, TIOCNXCL);
    close(fd);
    return true;
  }

  // Raw 8-bit line at `bitsPerSecond` until the program sets its own settings.
  void makeRaw(int bitsPerSecond) {
    termios t{};
    if (tcgetattr(master_, &t) != 0) fail("tcgetattr");
    cfmakeraw(&t);
    speed_t speed = bitsPerSecond == 57600 ? B57600 : bitsPerSecond == 38400 ? B38400
                  : bitsPerSecond == 230400 ? B230400 : B115200;
    cfsetspeed(&t, speed);
    if (tcsetattr(master_, TCSANOW, &t) != 0) fail("tcsetattr");
  }

  int fd() const { return master_; }
  const std::string& slavePath() const { return slavePath_; }

 private:
  [[noreturn]] static void fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }
  int master_ = -1;
  std::string slavePath_;
};

class ComLink {
 public:
  // Links `target` as comN in <prefix>/dosdevices; n = 0 takes the first free number from the
  // simulator's first number up.
  ComLink(const fs::path& prefix, int n, const std::string& target) : target_(target) {
    fs::path dosdevices = prefix / "dosdevices";
    fs::create_directories(dosdevices);
    int number = n;
    if (number == 0) {
      for (number = sim::kFirstSimulatedCom; number < 256; ++number) {
        auto entry = comEntry(dosdevices, number);
        if (!entry || isDanglingLink(*entry)) break;
      }
      if (number >= 256) throw std::runtime_error("no free COM number in " + dosdevices.string());
    }
    if (auto entry = comEntry(dosdevices, number)) {
      if (!isDanglingLink(*entry)) {
        throw std::runtime_error("COM" + std::to_string(number) + " is in use: " + entry->string());
      }
      fs::remove(*entry);
    }
    number_ = number;
    path_ = dosdevices / ("com" + std::to_string(number));
    fs::create_symlink(target, path_);
  }
  // The link points at `target` from now on, with no moment without a link.
  void retarget(const std::string& target) {
    fs::path fresh = path_;
    fresh += ".new";
    fs::remove(fresh);
    fs::create_symlink(target, fresh);
    fs::rename(fresh, path_);
    target_ = target;
  }
  ~ComLink() {
    // Only our own link: somebody may have replaced it meanwhile.
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path_, ec)) && fs::read_symlink(path_, ec) == target_) {
      fs::remove(path_, ec);
    }
  }
  ComLink(const ComLink&) = delete;
  ComLink& operator=(const ComLink&) = delete;

  int number() const { return number_; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  std::string target_;
  int number_ = 0;
};

struct DueReply {
  Clock::time_point due;
  Bytes bytes;
};

class Simulator {
 public:
  Simulator(sim::SwitcherModel& model, PseudoTerminal& pty, ComLink& link, bool prompt, sim::Replay* replay)
      : model_(model), pty_(pty), link_(link), prompt_(prompt), replay_(replay) {}

  void run() {
    bool stdinOpen = true;
    showPrompt();
    while (!stopRequested && !quit_) {
      auto now = Clock::now();
      sendDue(now);
      if (!attached_ && now >= nextProbe_) probeAttached(now);

      int timeout = -1;
      if (!due_.empty()) timeout = msUntil(due_.front().due, now);
      if (!attached_) {
        int probe = msUntil(nextProbe_, now);
        timeout = timeout < 0 ? probe : std::min(timeout, probe);
      }

      pollfd fds[2];
      nfds_t count = 0;
      int stdinIndex = -1;
      int masterIndex = -1;
      if (stdinOpen) {
        stdinIndex = static_cast<int>(count);
        fds[count++] = {STDIN_FILENO, POLLIN, 0};
      }
      if (attached_) {
        masterIndex = static_cast<int>(count);
        fds[count++] = {pty_.fd(), POLLIN, 0};
      }
      int ready = poll(fds, count, timeout);
      if (ready < 0) {
        if (errno == EINTR) continue;
        throw std::system_error(errno, std::generic_category(), "poll");
      }
      if (masterIndex >= 0 && fds[masterIndex].revents) readLine();
      if (stdinIndex >= 0 && fds[stdinIndex].revents) stdinOpen = readPrompt();
    }
  }

 private:
  static int msUntil(Clock::time_point when, Clock::time_point now) {
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(when - now).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, 60000));
  }

  // With nobody on the slave the master reports a hang-up at once on every poll; looking again
  // every so often instead of polling it keeps the loop from spinning.
  void probeAttached(Clock::time_point now) {
    pollfd fd{pty_.fd(), POLLIN, 0};
    int ready = poll(&fd, 1, 0);
    if (ready == 0 || (ready > 0 && !(fd.revents & (POLLHUP | POLLERR)))) {
      attached_ = true;
      // A slave nobody has opened yet does not hang up; only a return after a hang-up is news.
      if (hungUp_) say("program back on the line");
      if (replay_) {
        for (const sim::ReplayAnswer& answer : replay_->opening()) queue(answer.bytes, answer.delayMs);
      }
    } else {
      nextProbe_ = now + std::chrono::milliseconds(100);
    }
  }

  void detach() {
    attached_ = false;
    hungUp_ = true;
    nextProbe_ = Clock::now() + std::chrono::milliseconds(100);
    due_.clear();
    model_.resetLine();
    say("program let go of the line");
    if (pty_.clearExclusive()) return;
    PseudoTerminal fresh;
    fresh.makeRaw(model_.bitsPerSecond());
    link_.retarget(fresh.slavePath());
    pty_ = std::move(fresh);  // the link never points at a node that is gone
    hungUp_ = false;  // a fresh slave that nobody has opened yet does not hang up
    say("the line was left exclusive: COM" + std::to_string(link_.number()) + " is now " + pty_.slavePath());
  }

  void readLine() {
    char buffer[4096];
    while (true) {
      ssize_t n = read(pty_.fd(), buffer, sizeof buffer);
      if (n > 0) {
        const Bytes bytes(buffer, static_cast<std::size_t>(n));
        // The speed they came at, taken before the echo lets the program go on and change it.
        const int speed = lineSpeed(pty_.fd());
        // The adapter's own echo comes back at once, ahead of any answer.
        if (model_.echo) writeAll(bytes);
        heard(bytes, speed);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      detach();  // EIO: the last holder of the slave closed it
      return;
    }
  }

  void heard(const Bytes& bytes, int speed) {
    if (replay_) {
      sim::ReplayOutcome outcome = replay_->receive(bytes, speed);
      for (const std::string& note : outcome.notes) say("replay: " + note);
      for (const sim::ReplayAnswer& answer : outcome.answers) queue(answer.bytes, static_cast<int>(answer.delayMs));
      return;
    }
    std::vector<Bytes> before = displays();
    Bytes reply = model_.receive(bytes, speed);
    model_.clearCommands();  // nobody reads them back here, and a day of polling adds up
    showChangedDisplays(before);
    queue(reply, model_.replyDelayMs);
  }

  std::vector<Bytes> displays() const {
    std::vector<Bytes> texts;
    for (int t = 0; t < sim::kTerminalCount; ++t) texts.push_back(model_.display(t).text);
    return texts;
  }

  // What the program wrote on the terminals is what a person at the switcher would look at.
  void showChangedDisplays(const std::vector<Bytes>& before) {
    for (int t = 0; t < sim::kTerminalCount; ++t) {
      const Bytes& now = model_.display(t).text;
      if (now == before[static_cast<std::size_t>(t)]) continue;
      say(std::string(t < 10 ? "0" : "") + std::to_string(t) + " shows \"" + sim::showBytes(now) + "\"");
    }
  }

  void queue(const Bytes& bytes, int delayMs) {
    if (bytes.empty()) return;
    due_.push_back({Clock::now() + std::chrono::milliseconds(delayMs), bytes});
    std::stable_sort(due_.begin(), due_.end(), [](const DueReply& a, const DueReply& b) { return a.due < b.due; });
    sendDue(Clock::now());
  }

  void sendDue(Clock::time_point now) {
    while (!due_.empty() && due_.front().due <= now) {
      // A record holds what the program heard: it is played as it is.
      Bytes heard = replay_ ? due_.front().bytes : model_.hostReads(due_.front().bytes, lineSpeed(pty_.fd()));
      due_.pop_front();
      if (attached_) writeAll(heard);
    }
  }

  void writeAll(const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(pty_.fd(), bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        // The program does not read and the line is full: the rest is lost, as on a wire.
        say("line full, " + std::to_string(bytes.size() - done) + " bytes lost");
        return;
      }
    }
  }

  bool readPrompt() {
    char buffer[1024];
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) return false;  // end of input: the simulator goes on without its prompt
    typed_.append(buffer, static_cast<std::size_t>(n));
    std::size_t end;
    while ((end = typed_.find('\n')) != std::string::npos) {
      std::string line = typed_.substr(0, end);
      typed_.erase(0, end + 1);
      sim::PromptOutcome outcome = sim::runPromptCommand(line, model_);
      if (!outcome.message.empty()) say(outcome.message);
      if (!outcome.send.empty()) {
        if (attached_) {
          queue(outcome.send, 0);  // keys and noise are not answers: no reply delay
        } else {
          say("nobody on the line: bytes dropped");
        }
      }
      if (outcome.quit) quit_ = true;
      showPrompt();
    }
    return true;
  }

  void say(const std::string& text) {
    std::string out = text;
    if (!out.empty() && out.back() != '\n') out += '\n';
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
  }

  void showPrompt() {
    if (!prompt_) return;
    std::fputs("> ", stdout);
    std::fflush(stdout);
  }

  sim::SwitcherModel& model_;
  PseudoTerminal& pty_;
  ComLink& link_;
  bool prompt_;
  sim::Replay* replay_;
  bool attached_ = false;
  bool hungUp_ = false;
  bool quit_ = false;
  Clock::time_point nextProbe_ = Clock::now();
  std::deque<DueReply> due_;
  std::string typed_;
};

}  // namespace

int main(int argc, char** argv) {
  sim::SimOptions options;
  try {
    options = sim::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "lumtor-sim: %s\n", e.what());
    return 2;
  }
  if (options.help || options.version) {
    std::fputs((options.help ? sim::helpText() : sim::versionText()).c_str(), stdout);
    return 0;
  }

  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: poll returns with EINTR and the loop sees the request
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::optional<sim::Replay> replay;
  if (!options.replay.empty()) {
    std::string content;
    try {
      content = linux_platform::readRecordFile(options.replay, "nothing is replayed");
    } catch (const std::runtime_error& e) {
      std::fprintf(stderr, "lumtor-sim: %s\n", e.what());
      return 1;
    }
    record::Reading reading = record::readRecord(content);
    if (reading.failedLine) {
      std::fprintf(stderr, "lumtor-sim: %s\n", record::refusalOf(options.replay, reading, "nothing is replayed").c_str());
      return 1;
    }
    replay.emplace(reading.events);
  }

  sim::SwitcherModel model;
  sim::applyOptions(options, model);
  if (options.trace) {
    model.onCommand = [](const sim::ReadCommand& c) {
      std::puts(("< " + sim::showBytes(c.text)).c_str());
      std::fflush(stdout);
    };
  }

  try {
    PseudoTerminal pty;
    pty.makeRaw(model.bitsPerSecond());
    ComLink link(sim::resolvePrefix(options), options.com, pty.slavePath());
    std::printf("lumtor-sim: COM%d -> %s (%s)\n", link.number(), pty.slavePath().c_str(), link.path().c_str());
    if (replay) {
      std::printf("replaying %s: %zu commands\n", options.replay.c_str(), replay->commandCount());
    } else {
      std::fputs(sim::describe(model).c_str(), stdout);
    }
    bool interactive = isatty(STDIN_FILENO);
    if (interactive) std::puts("Type help for the commands, quit to end.");
    std::fflush(stdout);
    Simulator(model, pty, link, interactive, replay ? &*replay : nullptr).run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lumtor-sim: %s\n", e.what());
    return 1;
  }
  return 0;
}
