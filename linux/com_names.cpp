#include "linux/com_names.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

namespace lumtor::linux_platform {

namespace {

using portable::comNumberOf;
using portable::parsePortNumber;

bool isCharacterDevice(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// The device's own path with every link followed, to tell when two names reach one device.
std::string identityOf(const std::string& path) {
  std::error_code error;
  auto canonical = std::filesystem::canonical(path, error);
  return error ? path : canonical.string();
}

std::vector<std::string> sortedEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// Where a dosdevices entry leads, as an absolute path ("" when it is not a link).
std::string linkTarget(const std::string& folder, const std::string& name) {
  std::string linkPath = folder + "/" + name;
  std::error_code error;
  auto target = std::filesystem::read_symlink(linkPath, error);
  if (error) {
    // A device node placed there directly is as good as a link to it.
    return isCharacterDevice(linkPath) ? linkPath : std::string();
  }
  if (target.is_relative()) target = std::filesystem::path(folder) / target;
  return target.lexically_normal().string();
}

// The serial device nodes: ttyS0, ttyS1, ... then ttyUSB..., then ttyACM..., each family in the
// order of its numbers, whatever numbers are missing.
std::vector<std::string> familyNodes(const std::string& devFolder) {
  static const char* const kFamilies[] = {"ttyS", "ttyUSB", "ttyACM"};
  std::vector<std::tuple<int, int, std::string>> found;  // family, number, path
  for (const std::string& name : sortedEntries(devFolder)) {
    for (int family = 0; family < 3; ++family) {
      const std::string prefix = kFamilies[family];
      if (name.compare(0, prefix.size(), prefix) != 0) continue;
      const std::string digits = name.substr(prefix.size());
      const int number = digits == "0" ? 0 : parsePortNumber(digits);
      if (number == 0 && digits != "0") continue;
      const std::string node = devFolder + "/" + name;
      if (isCharacterDevice(node)) found.emplace_back(family, number, node);
    }
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> nodes;
  nodes.reserve(found.size());
  for (auto& [family, number, node] : found) nodes.push_back(std::move(node));
  return nodes;
}

}  // namespace

std::string winePrefix() {
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix && *prefix) return prefix;
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.wine";
  if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) return std::string(user->pw_dir) + "/.wine";
  return ".wine";
}

std::vector<ComAssignment> assignComNames(const std::string& prefix, const DeviceRoots& roots) {
  std::map<int, ComAssignment> byNumber;
  std::set<std::string> linkedDevices;

  // Links fix their numbers. A link that leads nowhere, or to something that is no device, is
  // ignored: its number stays free. With two spellings of one number the first in byte order wins.
  std::string dosdevices = prefix + "/dosdevices";
  for (const std::string& name : sortedEntries(dosdevices)) {
    int number = comNumberOf(name);
    if (number == 0 || byNumber.count(number)) continue;
    std::string target = linkTarget(dosdevices, name);
    if (target.empty() || !isCharacterDevice(target)) continue;
    byNumber[number] = ComAssignment{number, target, true};
    linkedDevices.insert(identityOf(target));
  }

  // Every other device node, family by family and by number, takes the next free number; a
  // missing number hides none of the nodes after it.
  int next = 1;
  for (const std::string& node : familyNodes(roots.dev)) {
    if (linkedDevices.count(identityOf(node))) continue;
    while (byNumber.count(next)) ++next;
    byNumber[next] = ComAssignment{next, node, false};
  }

  std::vector<ComAssignment> result;
  result.reserve(byNumber.size());
  for (auto& [number, assignment] : byNumber) result.push_back(std::move(assignment));
  return result;
}

std::string comLinkTarget(const std::string& prefix, int number) {
  std::string dosdevices = prefix + "/dosdevices";
  for (const std::string& name : sortedEntries(dosdevices)) {
    if (comNumberOf(name) == number) return linkTarget(dosdevices, name);
  }
  return {};
}

}  // namespace lumtor::linux_platform
