/*
 * Gathers process ids from three sources: the descriptor links under /proc, the kernel's lock
 * table and the UUCP lock files. Descriptor and lock owners meet in one set, which drops
 * duplicates and sorts them, and this process is then taken out. The lock file's holder is
 * appended last, and holderOf adds each process's name. What cannot be read counts as empty, so a
 * process that ends during the scan simply yields nothing.
 */
#include "linux/port_holders.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>

namespace lumtor::linux_platform {

namespace {

std::string baseName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string readSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  if (!in) return text;
  // At most 256 bytes are kept; gcount() then cuts the text to what was really read.
  text.resize(256);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

bool allDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::string trimmed(std::string text) {
  auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!text.empty() && blank(static_cast<unsigned char>(text.back()))) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && blank(static_cast<unsigned char>(text[start]))) ++start;
  return text.substr(start);
}

bool processExists(const HolderRoots& roots, int pid) {
  struct stat info {};
  return ::stat((roots.proc + "/" + std::to_string(pid)).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

PortHolder holderOf(const HolderRoots& roots, int pid, std::string lockFile = {}) {
  return {pid, trimmed(readSmallFile(roots.proc + "/" + std::to_string(pid) + "/comm")), std::move(lockFile)};
}

// A lock file holds the process id as text ("      1234\n"), or as four raw bytes in old ones.
int pidInLockFile(const std::string& content) {
  std::string text = trimmed(content);
  // Nine digits at most (999999999) fit an int, so atoi cannot overflow. Text is tried first: the
  // four bytes "1234" mean process 1234, not a raw integer.
  if (allDigits(text) && text.size() < 10) return std::atoi(text.c_str());
  if (content.size() == sizeof(int)) {
    int pid = 0;
    std::memcpy(&pid, content.data(), sizeof pid);
    return pid;
  }
  // 0 stands for no process: an empty or absent file ends here too.
  return 0;
}

std::vector<int> numberedEntries(const std::string& folder) {
  std::vector<int> numbers;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
  if (!dir) return numbers;
  while (dirent* entry = ::readdir(dir.get())) {
    std::string name = entry->d_name;
    // The names that are not numbers, such as "self" in /proc or "." and "..", drop out here.
    if (allDigits(name) && name.size() < 10) numbers.push_back(std::atoi(name.c_str()));
  }
  return numbers;
}

std::string linkTarget(const std::string& path) {
  char target[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
  return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

// Processes with an open descriptor on the device; only the user's own (or all, for root).
void addOpeners(const std::string& device, const HolderRoots& roots, std::set<int>& pids) {
  for (int pid : numberedEntries(roots.proc)) {
    const std::string fdFolder = roots.proc + "/" + std::to_string(pid) + "/fd";
    for (int fd : numberedEntries(fdFolder)) {
      // The link shows the resolved path of the open file, so `device` must come without symbolic
      // links, as realpath gives it.
      if (linkTarget(fdFolder + "/" + std::to_string(fd)) == device) {
        pids.insert(pid);
        break;
      }
    }
  }
}

// Whether `pid` holds the master side of the pseudo-terminal numbered `index`: the line's far end
// (a simulator, a terminal emulator, socat), not a program that keeps the port from opening.
bool holdsMasterOf(const HolderRoots& roots, int pid, const std::string& index) {
  const std::string process = roots.proc + "/" + std::to_string(pid);
  for (int fd : numberedEntries(process + "/fd")) {
    const std::string target = linkTarget(process + "/fd/" + std::to_string(fd));
    // Every master is opened through the same ptmx node, so the link alone cannot tell which
    // terminal it belongs to; the "tty-index:" line in fdinfo does.
    if (target != "/dev/ptmx" && target != "/dev/pts/ptmx") continue;
    std::ifstream info(process + "/fdinfo/" + std::to_string(fd));
    std::string line;
    while (std::getline(info, line)) {
      std::istringstream fields(line);
      std::string name, value;
      if (fields >> name >> value && name == "tty-index:" && value == index) return true;
    }
  }
  return false;
}

// Processes with a lock on the device's node: "1: FLOCK  ADVISORY  WRITE 1234 00:18:3 0 EOF",
// the node given as the hex major and minor of its file system and its inode number.
void addLockers(const struct stat& node, const HolderRoots& roots, std::set<int>& pids) {
  std::ifstream locks(roots.proc + "/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    // In the sample line words[4] is the process 1234 and words[5] the node 00:18:3, that is major
    // 0, minor 0x18 (24) and inode 3.
    std::vector<std::string> words{std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()};
    if (words.size() < 6 || words[1] == "->") continue;  // a waiter, not a holder
    unsigned major = 0, minor = 0;
    unsigned long inode = 0;
    if (std::sscanf(words[5].c_str(), "%x:%x:%lu", &major, &minor, &inode) != 3) continue;
    // st_dev, not st_rdev: the lock table names the file system that holds the node, not the
    // device the node stands for.
    if (major != ::major(node.st_dev) || minor != ::minor(node.st_dev) || inode != node.st_ino) continue;
    // An owner shown as -1, as for open file description locks, names no process and fails the
    // digit test.
    if (allDigits(words[4])) pids.insert(std::atoi(words[4].c_str()));
  }
}

}  // namespace

std::optional<PortHolder> lockFileHolder(const std::string& devicePath, const HolderRoots& roots) {
  const int self = static_cast<int>(::getpid());
  for (const std::string& folder : roots.lockFolders) {
    const std::string lockFile = folder + "/LCK.." + baseName(devicePath);
    // With several lock folders the first live holder wins; a missing, unreadable or stale file
    // just moves the search on.
    const int pid = pidInLockFile(readSmallFile(lockFile));
    // A lock left by a process that has ended holds nothing.
    if (pid > 0 && pid != self && processExists(roots, pid)) return holderOf(roots, pid, lockFile);
  }
  return std::nullopt;
}

std::vector<PortHolder> findPortHolders(const std::string& devicePath, const HolderRoots& roots) {
  std::vector<PortHolder> holders;
  std::set<int> pids;
  // Links such as those in serial/by-id are resolved first, because addOpeners compares final
  // paths. When this fails, the open descriptors are not searched.
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(devicePath.c_str(), nullptr), &std::free);
  if (real) {
    addOpeners(real.get(), roots, pids);
    const std::string path = real.get();
    if (path.rfind("/dev/pts/", 0) == 0) {
      // The prefix "/dev/pts/" has 9 characters, so "/dev/pts/3" leaves "3".
      const std::string index = path.substr(9);
      // This runs before addLockers, so a master's holder that also has a lock on the node is
      // still reported.
      std::erase_if(pids, [&](int pid) { return holdsMasterOf(roots, pid, index); });
    }
  }
  struct stat node {};
  if (::stat(devicePath.c_str(), &node) == 0) addLockers(node, roots, pids);
  // The caller may have the device open or locked itself and must not be named as the obstacle.
  pids.erase(static_cast<int>(::getpid()));
  for (int pid : pids) {
    if (pid > 0) holders.push_back(holderOf(roots, pid));
  }
  // A process already listed above can appear a second time here, now with the path of its lock
  // file.
  if (auto locked = lockFileHolder(devicePath, roots)) holders.push_back(std::move(*locked));
  return holders;
}

}  // namespace lumtor::linux_platform
