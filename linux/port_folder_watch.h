#pragma once
// Tells when serial ports may have come or gone: inotify on the device folder, its serial/ and
// serial/by-id/, the prefix's dosdevices/ and the folders its COM links lead to. Nothing is read
// while these folders are quiet.
#include <functional>
#include <map>
#include <set>
#include <string>

#include "core/platform/event_loop.h"
#include "linux/com_names.h"

namespace lumtor::linux_platform {

class PortFolderWatch {
 public:
  PortFolderWatch(EventLoop& loop, std::string prefix, DeviceRoots roots, std::function<void()> onChanged);
  PortFolderWatch(const PortFolderWatch&) = delete;
  PortFolderWatch& operator=(const PortFolderWatch&) = delete;
  ~PortFolderWatch();

  // False when the kernel refused the watch: changes then go unannounced.
  bool active() const { return events_ >= 0 && settle_ >= 0; }

 private:
  void readEvents();
  void settled();
  // Watches the folders named above, as they are now.
  void placeWatches();
  std::set<std::string> foldersToWatch() const;
  // A USB adapter's node that udev has not yet given its by-id name.
  bool awaitingById() const;
  void armSettle(int ms);

  EventLoop& loop_;
  std::string prefix_;
  DeviceRoots roots_;
  std::function<void()> onChanged_;
  int events_ = -1;  // inotify
  int settle_ = -1;  // timerfd: the folders have been quiet long enough
  std::int64_t firstEventMs_ = -1;
  std::map<std::string, int> watches_;  // folder -> watch descriptor
};

}  // namespace lumtor::linux_platform
