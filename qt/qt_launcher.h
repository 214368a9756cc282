#pragma once
// Starting programs and opening files with the desktop, each argument passed as one item (no
// shell ever parses them). The desktop's opener is watched until it ends, so that an opener
// that finds nothing to open the target with is told to the program; the platform starts it and
// says when it has ended (on Linux linux/opener_processes.h).
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/launcher.h"

namespace lumtor::qt_ui {

// How the platform starts the desktop's opener and tells of its end.
struct OpenerProcesses {
  // The opener's id, 0 when it could not start: (program, its one argument, working folder).
  std::function<int(const std::string&, const std::string&, const std::string&)> start;
  // Nothing while it runs; whether it ended well once it has ended.
  std::function<std::optional<bool>(int)> ended;
};

class QtLauncher : public Launcher {
 public:
  // `opener` is the desktop's "open this" program, handed the target as its only argument.
  explicit QtLauncher(OpenerProcesses processes, QString opener = QStringLiteral("xdg-open"));

  bool startDetached(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& workingDir) override;
  void openWithDesktop(const std::string& target, const std::string& workingDir,
                       std::function<void()> whenFailed) override;

 private:
  struct Running {
    int id;
    std::function<void()> whenFailed;
  };
  void checkOpeners();

  OpenerProcesses processes_;
  QString opener_;
  // Openers still running.
  std::vector<Running> running_;
  QTimer check_;
};

}  // namespace lumtor::qt_ui
