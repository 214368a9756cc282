#include "qt/qt_launcher.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace lumtor::qt_ui {

namespace {
QString local(const std::string& bytes) { return QFile::decodeName(bytes.c_str()); }

// How often a running opener is asked whether it has ended.
constexpr int kCheckMs = 200;

}  // namespace

QtLauncher::QtLauncher(OpenerProcesses processes, QString opener)
    : processes_(std::move(processes)), opener_(std::move(opener)) {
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
  const int id = processes_.start(QFile::encodeName(opener_).toStdString(), QFile::encodeName(item).toStdString(),
                                  workingDir);
  if (id == 0) {
    whenFailed();
    return;
  }
  running_.push_back({id, std::move(whenFailed)});
  check_.start();
}

void QtLauncher::checkOpeners() {
  std::vector<std::function<void()>> failed;
  for (auto it = running_.begin(); it != running_.end();) {
    const std::optional<bool> endedWell = processes_.ended(it->id);
    if (!endedWell) {
      ++it;
      continue;
    }
    if (!*endedWell) failed.push_back(std::move(it->whenFailed));
    it = running_.erase(it);
  }
  if (running_.empty()) check_.stop();
  // Told after the list is settled: a box that opens now lets the timer tick again meanwhile.
  for (auto& tell : failed) tell();
}

}  // namespace lumtor::qt_ui
