/*
 * Makes a uniquely named directory under the system's temporary path, reads and writes whole files
 * in it as raw bytes, and deletes the tree when the object goes.
 */
#include "testing/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace lumtor::doubles {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lumtor-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so pattern then holds the real path.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // Filesystem errors land here instead of being thrown, since an exception leaving a destructor
  // would end the program.
  std::error_code error;
  // Give back write rights that a test may have taken, so everything can go.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
  }
  std::filesystem::remove_all(path_, error);
}

void TempFolder::write(const std::string& relative, const std::string& bytes) const {
  std::filesystem::path target = std::filesystem::path(path_) / relative;
  // An ofstream creates the file but not its parent folders.
  std::filesystem::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempFolder::read(const std::string& relative) const {
  std::ifstream in(std::filesystem::path(path_) / relative, std::ios::binary);
  // A file that can't be opened reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace lumtor::doubles
