/*
 * Keeps one non-blocking inotify descriptor on the folder that holds a device node and has the
 * event loop call readEvents() when its entries change. However many events are waiting, they are
 * drained first and lead to a single onChange_ call.
 */
#include "linux/node_folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <filesystem>

namespace lumtor::linux_platform {

namespace {

constexpr std::uint32_t kEntryEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

NodeFolderWatch::NodeFolderWatch(EventLoop& loop, const std::string& nodePath, std::function<void()> onChange)
    : loop_(loop), onChange_(std::move(onChange)) {
  events_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (events_ < 0) return;
  const std::string folder = std::filesystem::path(nodePath).parent_path().string();
  if (::inotify_add_watch(events_, folder.empty() ? "." : folder.c_str(), kEntryEvents) < 0) {
    ::close(events_);
    // active() and the destructor both judge by this value, so a closed descriptor must not stay
    // in it.
    events_ = -1;
    return;
  }
  loop_.watchReadable(events_, [this] { readEvents(); });
}

NodeFolderWatch::~NodeFolderWatch() {
  if (events_ < 0) return;
  loop_.unwatch(events_);
  ::close(events_);
}

void NodeFolderWatch::readEvents() {
  alignas(inotify_event) std::array<char, 4096> buffer;
  bool any = false;
  while (::read(events_, buffer.data(), buffer.size()) > 0) any = true;
  // Whatever changed, the owner looks at its node once: cheaper than telling the entries apart.
  if (any) onChange_();
}

}  // namespace lumtor::linux_platform
