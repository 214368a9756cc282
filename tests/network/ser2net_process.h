#pragma once
// Debian's ser2net, run by a test on 127.0.0.1 with a configuration of its own, serving one
// pseudo-terminal (lumtor-sim's) as an RFC 2217 port, as a Telnet port without RFC 2217, or as a
// plain TCP port.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "testing/temp_folder.h"

namespace lumtor::doubles {

// A TCP port on 127.0.0.1 that nothing listens on now.
inline int freeLocalPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// Debian installs ser2net in /usr/sbin, which an ordinary user's PATH leaves out: the PATH first,
// then the system's folders. Empty when it is nowhere.
inline std::string ser2netProgram() {
  std::string folders = ::getenv("PATH") ? ::getenv("PATH") : "";
  folders += ":/usr/sbin:/sbin:/usr/local/sbin";
  for (std::size_t at = 0; at <= folders.size();) {
    std::size_t end = folders.find(':', at);
    if (end == std::string::npos) end = folders.size();
    const std::string candidate = folders.substr(at, end - at) + "/ser2net";
    if (end > at && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return {};
}

// The slave device of a "lumtor-sim: COM7 -> /dev/pts/3 (...)" first line.
inline std::string simulatorDevice(const std::string& firstLine) {
  const std::size_t arrow = firstLine.find("-> ");
  if (arrow == std::string::npos) return {};
  const std::size_t end = firstLine.find(' ', arrow + 3);
  return firstLine.substr(arrow + 3, end == std::string::npos ? std::string::npos : end - arrow - 3);
}

class Ser2netProcess {
 public:
  enum class Kind { Rfc2217, TelnetOnly, PlainTcp };

  Ser2netProcess(std::string device, Kind kind = Kind::Rfc2217, int port = freeLocalPort())
      : device_(std::move(device)), kind_(kind), port_(port) {
    start();
  }
  Ser2netProcess(const Ser2netProcess&) = delete;
  Ser2netProcess& operator=(const Ser2netProcess&) = delete;
  ~Ser2netProcess() { stop(); }

  int port() const { return port_; }
  std::string address() const { return "rfc2217://127.0.0.1:" + std::to_string(port_); }
  // True once it accepts connections.
  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  void start() {
    const char* const accepters[] = {"telnet(rfc2217),tcp", "telnet,tcp", "tcp"};
    const std::string accepter = accepters[static_cast<int>(kind_)];
    folder_.write("ser2net.yaml", "connection: &switcher\n  accepter: " + accepter + ",127.0.0.1," +
                                      std::to_string(port_) + "\n  connector: serialdev," + device_ +
                                      ",115200n81,local\n");
    const std::string config = folder_ / "ser2net.yaml";
    const std::string pidFile = folder_ / "ser2net.pid";
    const std::string program = ser2netProgram();
    pid_ = ::fork();
    if (pid_ == 0) {
      // Its own chatter (mDNS, for one) is no part of the test's output.
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      ::execl(program.c_str(), "ser2net", "-n", "-u", "-c", config.c_str(), "-P", pidFile.c_str(), nullptr);
      ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!listening() && std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!listening()) stop();
  }

  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  // Without connecting: a look at the kernel's table of listening sockets.
  bool listening() const {
    char hex[8];
    std::snprintf(hex, sizeof hex, ":%04X ", port_);
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
      FILE* file = std::fopen(table, "r");
      if (!file) continue;
      char line[512];
      bool found = false;
      while (!found && std::fgets(line, sizeof line, file)) {
        // local address, then remote, then the state: 0A is LISTEN.
        std::string text(line);
        const std::size_t local = text.find(hex);
        found = local != std::string::npos && local < 40 && text.find(" 0A ") != std::string::npos;
      }
      std::fclose(file);
      if (found) return true;
    }
    return false;
  }

  TempFolder folder_;
  std::string device_;
  Kind kind_;
  int port_;
  pid_t pid_ = -1;
};

}  // namespace lumtor::doubles
