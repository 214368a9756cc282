#pragma once
// Starting programs and opening files with the desktop, each argument passed as one item (no
// shell ever parses them). The desktop's opener is watched until it ends, so that an opener
// that finds nothing to open the target with is told to the program.
#include <QString>
#include <QTimer>
#include <sys/types.h>

#include <functional>
#include <vector>

#include "core/platform/launcher.h"

namespace lumtor::qt_ui {

class QtLauncher : public Launcher {
 public:
  // `opener` is the desktop's "open this" program, handed the target as its only argument.
  explicit QtLauncher(QString opener = QStringLiteral("xdg-open"));

  bool startDetached(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& workingDir) override;
  void openWithDesktop(const std::string& target, const std::string& workingDir,
                       std::function<void()> whenFailed) override;

 private:
  struct Running {
    pid_t pid;
    std::function<void()> whenFailed;
  };
  void checkOpeners();

  QString opener_;
  // Openers still running. Each is a child of this process, not of Qt, so none is ended when
  // the program closes: a viewer that an opener keeps waiting for stays open.
  std::vector<Running> running_;
  QTimer check_;
};

}  // namespace lumtor::qt_ui
