#include "qt/qt_launcher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

extern char** environ;

namespace lumtor::qt_ui {

namespace {
QString local(const std::string& bytes) { return QFile::decodeName(bytes.c_str()); }

// How often a running opener is asked whether it has ended.
constexpr int kCheckMs = 200;

// Starts `program` with one argument in `workingDir` ("" = this one); 0 when it could not start.
pid_t spawn(const QByteArray& program, const QByteArray& argument, const QByteArray& workingDir) {
  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0) return 0;
  if (!workingDir.isEmpty()) ::posix_spawn_file_actions_addchdir_np(&actions, workingDir.constData());
  char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(argument.constData()), nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, program.constData(), &actions, nullptr, argv, environ) != 0) pid = 0;
  ::posix_spawn_file_actions_destroy(&actions);
  return pid;
}
}  // namespace

QtLauncher::QtLauncher(QString opener) : opener_(std::move(opener)) {
  check_.setInterval(kCheckMs);
  QObject::connect(&check_, &QTimer::timeout, [this] { checkOpeners(); });
}

bool QtLauncher::startDetached(const std::string& program, const std::vector<std::string>& arguments,
                               const std::string& workingDir) {
  QProcess process;
  process.setProgram(local(program));
  QStringList list;
  for (const std::string& argument : arguments) list << local(argument);
  process.setArguments(list);
  if (!workingDir.empty()) process.setWorkingDirectory(local(workingDir));
  return process.startDetached();
}

void QtLauncher::openWithDesktop(const std::string& target, const std::string& workingDir,
                                 std::function<void()> whenFailed) {
  QString item = local(target);
  // A relative file name is meant inside the working folder; addresses pass unchanged.
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
  if (!workingDir.empty() && !scheme.match(item).hasMatch() && QDir::isRelativePath(item)) {
    item = QDir(local(workingDir)).filePath(item);
  }
  const pid_t pid = spawn(QFile::encodeName(opener_), QFile::encodeName(item), QByteArray(workingDir.c_str()));
  if (pid == 0) {
    whenFailed();
    return;
  }
  running_.push_back({pid, std::move(whenFailed)});
  check_.start();
}

void QtLauncher::checkOpeners() {
  std::vector<std::function<void()>> failed;
  for (auto it = running_.begin(); it != running_.end();) {
    int status = 0;
    const pid_t ended = ::waitpid(it->pid, &status, WNOHANG);
    if (ended == 0) {
      ++it;
      continue;
    }
    // An opener reaped elsewhere (ended < 0) has an outcome nobody can know; it is let go.
    if (ended > 0 && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) failed.push_back(std::move(it->whenFailed));
    it = running_.erase(it);
  }
  if (running_.empty()) check_.stop();
  // Told after the list is settled: a box that opens now lets the timer tick again meanwhile.
  for (auto& tell : failed) tell();
}

}  // namespace lumtor::qt_ui
