/*
 * Sorts a path into missing, file, folder or writable folder, and creates a folder together with
 * its missing parents.
 */
#include "linux/posix_folder_access.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lumtor::linux_platform {

EntryKind PosixFolderAccess::kind(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return EntryKind::Missing;
  if (!S_ISDIR(info.st_mode)) return EntryKind::File;
  // Adding an entry takes both write and search permission on the folder.
  return ::access(path.c_str(), W_OK | X_OK) == 0 ? EntryKind::WritableFolder : EntryKind::Folder;
}

bool PosixFolderAccess::makeFolders(const std::string& path) {
  // Parents first; a configuration folder is the user's alone.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    // For /a/b/c the loop makes /a and /a/b, and the call after it makes the last folder.
    if (::mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace lumtor::linux_platform
