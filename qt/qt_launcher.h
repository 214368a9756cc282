#pragma once
// Starting programs and opening files with the desktop, detached, each argument passed as one
// item (no shell ever parses them).
#include <QString>

#include "core/platform/launcher.h"

namespace lumtor::qt_ui {

class QtLauncher : public Launcher {
 public:
  // `opener` is the desktop's "open this" program, handed the target as its only argument.
  explicit QtLauncher(QString opener = QStringLiteral("xdg-open")) : opener_(std::move(opener)) {}

  bool startDetached(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& workingDir) override;
  bool openWithDesktop(const std::string& target, const std::string& workingDir) override;

 private:
  QString opener_;
};

}  // namespace lumtor::qt_ui
