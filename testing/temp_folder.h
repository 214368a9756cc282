#pragma once
// A folder of its own for one test, removed afterwards.
#include <string>

namespace lumtor::doubles {

class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();
  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }
  // Writes a file (creating its folders) with exactly these bytes.
  void write(const std::string& relative, const std::string& bytes) const;
  std::string read(const std::string& relative) const;

 private:
  std::string path_;
};

}  // namespace lumtor::doubles
