#include "portable/record_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "portable/gzip_text.h"

namespace lumtor::portable {

std::string readRecordFile(const std::string& path, const std::string& consequence) {
  namespace fs = std::filesystem;
  auto refuse = [&](const std::string& why) { return std::runtime_error(path + " " + why + "; " + consequence); };
  // Read as UTF-8 on every system (Windows would take the narrow path in its own code page).
  const fs::path file(std::u8string(path.begin(), path.end()));
  std::error_code error;
  fs::file_status status = fs::status(file, error);
  if (error) throw refuse("cannot be read: " + error.message());
  if (fs::is_directory(status)) throw refuse("is a folder, not a session record");
  if (!fs::is_regular_file(status)) throw refuse("is a device or a pipe, not a session record");
  std::uintmax_t size = fs::file_size(file, error);
  if (error) throw refuse("cannot be read: " + error.message());
  if (size > kMaxRecordBytes) {
    throw refuse("holds " + std::to_string(size / (1024 * 1024)) + " MB, more than the " +
                 std::to_string(kMaxRecordBytes / (1024 * 1024)) + " MB a session record can have");
  }
  std::ifstream in(file, std::ios::binary);
  std::string content(static_cast<std::size_t>(size), '\0');
  // A file that grows while it is read is read as far as its size said.
  if (!in || !in.read(content.data(), static_cast<std::streamsize>(size))) {
    throw refuse(std::string("cannot be read: ") + std::strerror(errno));
  }
  if (!isGzip(content)) return content;
  try {
    return gunzip(content, kMaxRecordBytes);
  } catch (const std::runtime_error& damage) {
    throw refuse(std::string("is a compressed record that ") + damage.what());
  }
}

}  // namespace lumtor::portable
