/*
 * Remembers a number for each device identity seen so far and lays it over the numbering that
 * assignComNames gives at each look. Both resolve and the port list's assigner go through assign,
 * so either may add to the shared map.
 */
#include "linux/com_name_book.h"
#include "linux/sysfs_usb.h"

#include <algorithm>
#include <set>

namespace lumtor::linux_platform {

ComNameBook::ComNameBook(std::string prefix, DeviceRoots roots) : prefix_(std::move(prefix)), roots_(std::move(roots)) {}

std::string ComNameBook::identityOf(const ComAssignment& assignment) const {
  if (assignment.fromLink) return "link " + std::to_string(assignment.number);
  // The by-id name follows an adapter to whatever node it gets when plugged in again.
  if (std::string byId = byIdNameOf(assignment.devicePath, roots_.dev); !byId.empty()) return "by-id " + byId;
  return "node " + assignment.devicePath;
}

std::vector<ComAssignment> ComNameBook::assign() {
  std::vector<ComAssignment> present = assignComNames(prefix_, roots_);
  // Stays true while looks find no port, so the numbering is set by the first look that finds one.
  const bool firstLook = numbers_.empty();

  std::set<int> linked;
  for (const ComAssignment& assignment : present) {
    if (assignment.fromLink) linked.insert(assignment.number);
  }
  std::set<int> given = linked;  // numbers no newcomer may take
  for (const auto& [identity, number] : numbers_) given.insert(number);

  for (ComAssignment& assignment : present) {
    const std::string identity = identityOf(assignment);
    if (!assignment.fromLink) {
      auto known = numbers_.find(identity);
      if (firstLook) {
        // Wine's own numbering, as every run starts.
      } else if (known != numbers_.end() && !linked.count(known->second)) {
        assignment.number = known->second;
      } else {
        // New in this run, or its number was taken by a link made meanwhile.
        int next = 1;
        while (given.count(next)) ++next;
        // With 1 and 2 in the book and the device of 2 away, a newcomer gets 3, and 2 is kept for
        // the return.
        assignment.number = next;
      }
      given.insert(assignment.number);
    }
    // This also overwrites: a device that lost its number to a link keeps the new one afterwards,
    // even when the link is gone.
    numbers_[identity] = assignment.number;
  }
  std::stable_sort(present.begin(), present.end(),
                   [](const ComAssignment& a, const ComAssignment& b) { return a.number < b.number; });
  return present;
}

SysfsPortSource::Assigner ComNameBook::assigner() {
  // The lambda holds this, so the book must outlive its holder. The arguments are ignored in
  // favour of the book's own prefix and roots.
  return [this](const std::string&, const DeviceRoots&) { return assign(); };
}

std::string ComNameBook::linkTarget(const std::string& portName) const {
  int number = comNumberOfName(portName);
  return number == 0 ? std::string() : comLinkTarget(prefix_, number);
}

std::string ComNameBook::resolve(const std::string& portName) {
  int number = comNumberOfName(portName);
  if (number == 0) return {};
  for (const ComAssignment& assignment : assign()) {
    if (assignment.number == number) return assignment.devicePath;
  }
  return {};
}

}  // namespace lumtor::linux_platform
