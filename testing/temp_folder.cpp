/*
 * Gives a test a directory with a random name under the system's temporary directory, moves whole
 * files in and out of it as raw bytes, and deletes the tree when the object ends.
 */
#include "testing/temp_folder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace lumtor::doubles {

TempFolder::TempFolder() {
  // A fresh name that no other test, here or in another process, has taken.
  std::random_device entropy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate =
        std::filesystem::temp_directory_path() / ("lumtor-test-" + std::to_string(entropy() % 1000000000u));
    std::error_code error;
    // False means the name was taken or creation failed; both lead to another random name, and
    // after 100 tries the constructor throws.
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate.generic_string();
      return;
    }
  }
  throw std::runtime_error("no temporary folder could be created");
}

TempFolder::~TempFolder() {
  std::error_code error;
  // Give back write rights that a test may have taken, so everything can go.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    // The iterator enters a folder on the next increment, so its rights must be back before that.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
  }
  std::filesystem::remove_all(path_, error);
}

void TempFolder::write(const std::string& relative, const std::string& bytes) const {
  std::filesystem::path target = std::filesystem::path(path_) / relative;
  std::filesystem::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempFolder::read(const std::string& relative) const {
  std::ifstream in(std::filesystem::path(path_) / relative, std::ios::binary);
  // A file that cannot be opened reads as an empty string, just like an empty file.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace lumtor::doubles
