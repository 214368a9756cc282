#pragma once
// Tells when the folder of a device node gains, loses or renames an entry (inotify), so that an
// open port learns that its node went or leads elsewhere without looking at it again and again.
#include <functional>
#include <string>

#include "core/platform/event_loop.h"

namespace lumtor::linux_platform {

class NodeFolderWatch {
 public:
  NodeFolderWatch(EventLoop& loop, const std::string& nodePath, std::function<void()> onChange);
  NodeFolderWatch(const NodeFolderWatch&) = delete;
  NodeFolderWatch& operator=(const NodeFolderWatch&) = delete;
  ~NodeFolderWatch();

  // False when the kernel refused the watch: changes then go untold.
  bool active() const { return events_ >= 0; }

 private:
  void readEvents();

  EventLoop& loop_;
  std::function<void()> onChange_;
  int events_ = -1;
};

}  // namespace lumtor::linux_platform
