#pragma once
// The built lumtor-sim run as a child process, with its output on a pipe and no input.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace lumtor::doubles {

inline constexpr auto kPatience = std::chrono::seconds(5);  // only a broken simulator makes a test wait this long

using Clock = std::chrono::steady_clock;

class SimProcess {
 public:
  // With `errorsToo` what it says on its error output comes on the same pipe.
  explicit SimProcess(std::vector<std::string> args, bool errorsToo = false) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      int null = open("/dev/null", O_RDONLY);
      dup2(null, STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      if (errorsToo) dup2(out[1], STDERR_FILENO);
      close(out[0]);
      std::vector<char*> argv;
      std::string path = LUMTOR_SIM_PATH;
      argv.push_back(path.data());
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(path.c_str(), argv.data());
      _exit(127);
    }
    close(out[1]);
    stdout_ = out[0];
  }
  ~SimProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (stdout_ >= 0) close(stdout_);
  }

  // The first line the simulator prints, or "" when none comes in time.
  std::string firstLine() {
    std::string text;
    auto deadline = Clock::now() + kPatience;
    while (text.find('\n') == std::string::npos && Clock::now() < deadline) {
      pollfd fd{stdout_, POLLIN, 0};
      if (poll(&fd, 1, 100) <= 0) continue;
      char buffer[256];
      ssize_t n = read(stdout_, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text.substr(0, text.find('\n'));
  }

  // Asks it to end; its exit status, or -1 when it does not end in time.
  int terminate() {
    kill(pid_, SIGTERM);
    return exitStatus();
  }

  // Its exit status once it has ended by itself, or -1 when it does not end in time.
  int exitStatus() {
    auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      poll(nullptr, 0, 10);
    }
    return -1;
  }

  // Everything it has printed so far (after the first line, once that was read), without waiting.
  const std::string& output() {
    pollfd fd{stdout_, POLLIN, 0};
    char buffer[4096];
    while (poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN)) {
      ssize_t n = read(stdout_, buffer, sizeof buffer);
      if (n <= 0) break;
      output_.append(buffer, static_cast<std::size_t>(n));
    }
    return output_;
  }

 private:
  std::string output_;
  pid_t pid_ = -1;
  int stdout_ = -1;
};

}  // namespace lumtor::doubles
