#include "linux/port_folder_watch.h"

#include <cerrno>

#include <cstring>

#include <cstdio>

#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>

namespace lumtor::linux_platform {

namespace {

namespace fs = std::filesystem;

// Events come in bursts (a node, its rights, its links): the list is told once they settle.
constexpr int kSettleMs = 30;
// udev names a plugged adapter in serial/by-id a moment after the kernel makes its node; that
// name is what gives it back its COM number, so the notice waits for it, but not forever (a
// machine without udev never names it).
constexpr int kByIdWaitMs = 250;

constexpr std::uint32_t kFolderEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

bool isComLinkName(const std::string& name) {
  return name.size() > 3 && std::tolower(static_cast<unsigned char>(name[0])) == 'c' &&
         std::tolower(static_cast<unsigned char>(name[1])) == 'o' &&
         std::tolower(static_cast<unsigned char>(name[2])) == 'm';
}

bool isUsbTtyName(const std::string& name) { return name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0; }

}  // namespace

PortFolderWatch::PortFolderWatch(EventLoop& loop, std::string prefix, DeviceRoots roots, std::function<void()> onChanged)
    : loop_(loop), prefix_(std::move(prefix)), roots_(std::move(roots)), onChanged_(std::move(onChanged)) {
  events_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  settle_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (!active()) return;
  placeWatches();
  loop_.watchReadable(events_, [this] { readEvents(); });
  loop_.watchReadable(settle_, [this] { settled(); });
}

PortFolderWatch::~PortFolderWatch() {
  for (int fd : {events_, settle_}) {
    if (fd < 0) continue;
    loop_.unwatch(fd);
    ::close(fd);
  }
}

std::set<std::string> PortFolderWatch::foldersToWatch() const {
  const std::string links = prefix_ + "/dosdevices";
  std::set<std::string> folders = {roots_.dev, roots_.dev + "/serial", roots_.dev + "/serial/by-id", prefix_, links};
  // A COM link may lead anywhere (a pseudo-terminal, a link of socat's): its target's folder and
  // the folder of what that finally is tell when it goes.
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(links, error)) {
    if (!isComLinkName(entry.path().filename().string()) || !entry.is_symlink(error)) continue;
    fs::path target = fs::read_symlink(entry.path(), error);
    if (error) continue;
    if (target.is_relative()) target = fs::path(links) / target;
    folders.insert(target.lexically_normal().parent_path().string());
    fs::path final = fs::canonical(entry.path(), error);
    if (!error) folders.insert(final.parent_path().string());
  }
  return folders;
}

void PortFolderWatch::placeWatches() {
  const std::set<std::string> wanted = foldersToWatch();
  std::set<int> kept;
  for (const std::string& folder : wanted) {
    int watch = ::inotify_add_watch(events_, folder.c_str(), kFolderEvents);
    if (watch >= 0) {
      watches_[folder] = watch;
      kept.insert(watch);
    } else {
      watches_.erase(folder);  // not there (yet): its parent is watched and tells when it comes
    }
  }
  for (auto it = watches_.begin(); it != watches_.end();) {
    if (wanted.count(it->first)) {
      ++it;
      continue;
    }
    // Two names of one folder share a watch descriptor.
    if (!kept.count(it->second)) ::inotify_rm_watch(events_, it->second);
    it = watches_.erase(it);
  }
}

void PortFolderWatch::readEvents() {
  alignas(inotify_event) std::array<char, 4096> buffer;
  bool any = false;
  for (;;) {
    ssize_t got = ::read(events_, buffer.data(), buffer.size());
    if (got <= 0) break;
    any = true;
  }
  if (!any) return;
  if (firstEventMs_ < 0) firstEventMs_ = loop_.nowMs();
  armSettle(kSettleMs);
}

void PortFolderWatch::armSettle(int ms) {
  itimerspec when{};
  when.it_value.tv_sec = ms / 1000;
  when.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  if (::timerfd_settime(settle_, 0, &when, nullptr) == 0) return;
  // Without its settling time the change is told at once: a list read early beats one never read.
  std::fprintf(stderr, "lumtor: the port list's settling timer failed (%s); the list is read at once\n",
               std::strerror(errno));
  firstEventMs_ = -1;
  placeWatches();
  onChanged_();
}

bool PortFolderWatch::awaitingById() const {
  std::set<std::string> named;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(roots_.dev + "/serial/by-id", error)) {
    fs::path node = fs::canonical(entry.path(), error);
    if (!error) named.insert(node.filename().string());
  }
  for (const auto& entry : fs::directory_iterator(roots_.dev, error)) {
    const std::string name = entry.path().filename().string();
    if (isUsbTtyName(name) && entry.is_character_file(error) && !named.count(name)) return true;
  }
  return false;
}

void PortFolderWatch::settled() {
  std::uint64_t expirations = 0;
  if (::read(settle_, &expirations, sizeof expirations) != sizeof expirations) return;
  // Folders made or removed since (dev/serial, a link's new target) are watched before the list is read.
  placeWatches();
  if (awaitingById() && loop_.nowMs() - firstEventMs_ < kByIdWaitMs) {
    armSettle(kSettleMs);
    return;
  }
  firstEventMs_ = -1;
  onChanged_();
}

}  // namespace lumtor::linux_platform
